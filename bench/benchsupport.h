#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/dialogs.h"
#include "store/bookfactory.h"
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
