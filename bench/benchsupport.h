#pragma once

#include <QDataStream>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/dialogs.h"
#include "store/bookfactory.h"
#include "store/booklocation.h"
#include "store/datamodule.h"

// What the benchmarks share: a dialog interface that says yes to every
// question, and the median of a run's timings.
class YesDialogs : public Dialogs {
public:
    void message(const QString &text) override { lastMessage = text; }
    bool confirm(const QStringList &) override { return true; }
    int threeAsk(const ThreeAskPrompt &) override { return First; }
    bool nameAndRemark(QString &, QString &, const QString &) override { return false; }
    QString lastMessage;
};

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A fresh book in a folder of its own, connected; the run stops with the
// reason when it cannot be made.
struct BenchBook {
    QTemporaryDir dir;
    DataModule dm{dir.path()};
    BenchBook()
    {
        QString error;
        if (!BookFactory::createDataFolder(dir.path(), &error) || !dm.connect(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
    }
};

// One statement a program sent, with its values: recorded through
// Database::onStatement and replayed on a plain connection as the engine alone.
struct SentStatement {
    QString sql;
    QVariantList params;
};

// Recorded statements pass between processes as a file.
inline QDataStream &operator<<(QDataStream &s, const SentStatement &st)
{
    return s << st.sql << st.params;
}
inline QDataStream &operator>>(QDataStream &s, SentStatement &st)
{
    return s >> st.sql >> st.params;
}

// Ends the run with the reason.
[[noreturn]] inline void stopBench(const char *bench, const QString &why)
{
    std::fprintf(stderr, "%s: %s\n", bench, qPrintable(why));
    std::exit(1);
}

// A database of the server libpq's PG* variables name.
inline PgConnection pgDatabase(const QString &name)
{
    PgConnection c;
    c.dbname = name;
    return c;
}
