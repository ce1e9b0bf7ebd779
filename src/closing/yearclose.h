#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class DataModule;
class Dialogs;

// The year-end close: the year's rows go into archive tables
// backup_<key>_<table>, the partner ledger keeps only partners that still owe
// or are owed money, the month-end records are emptied and jccount reset. All
// of it is one transaction; the compaction follows the commit.
class YearClose {
public:
    // Archived in this order; customer_lsz_wlfx is archived whole and then
    // loses only the rows of partners whose balance is zero.
    static const QStringList &archivedTables();
    // The seven step lines the window shows, in order.
    static const QStringList &stepLines();

    struct Input {
        QString yearName;
        QString endText;
        QDate periodStart;
        QDate today;
    };
    struct Result {
        bool done = false;
        QString key;
        QDate newPeriodStart;
        bool compacted = false;
    };

    YearClose(DataModule &dm, Dialogs &dialogs) : dm_(dm), dialogs_(dialogs) {}

    // The year offered: that of the last posted voucher, else this year, + "年".
    static QString suggestedName(const Database &db, const QDate &today);
    // A ten-digit key of digits 0 to 8, not yet in customer_backupyearlist.
    static QString newKey(const Database &db);

    // The statements that archive one table under a key and empty it, or
    // with dropWhere, delete only the rows that match it.
    static QStringList archiveStatements(const Database &db, const QString &key, const QString &table,
                                         const QString &dropWhere = QString());
    // Those of every archived table, in order (benchmarks).
    static QStringList statements(const Database &db, const QString &key);

    // Checks, confirmation, the close, the compaction and the reconnection.
    Result run(const Input &input);
    // The writes alone, in one transaction; returns the archive key.
    QString close(const QString &name, const QDate &end, const QDate &today);

    // How long the last compaction took.
    double compactionMs() const { return compactionMs_; }

    // Called once the checks have passed, before anything is written.
    std::function<void()> onBegin;
    // Reports the window's steps 1 to 6 once their writes are committed,
    // then 7 before the compaction. Never called inside the transaction: a
    // window may wait and process events here without holding the book's
    // write lock, and what it writes meanwhile is no part of the close.
    std::function<void(int step)> onStep;
    // Test hook: runs inside the transaction after each archived table.
    std::function<void(const QString &table)> afterTable;

private:
    bool check(const Input &input, QDate &end);
    void step(int n)
    {
        if (onStep)
            onStep(n);
    }

    DataModule &dm_;
    Dialogs &dialogs_;
    double compactionMs_ = 0;
};
