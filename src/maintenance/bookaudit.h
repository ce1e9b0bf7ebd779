#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

#include "maintenance/integritypieces.h"

// The book's own health check: SQLite's integrity check on both books, then
// the rules posting keeps (vouchers and their journal rows, each voucher's
// stored lines against those rows, balances and the journals, partner
// totals and their ledger, settings that must read as amounts or dates).
// Opens the books read-only and changes nothing.
namespace BookAudit {

struct Finding {
    QString book;  // "data.dat" or "sdata.dat"
    QString what;  // what does not hold
    QString where; // what to look at
    QString line() const;
};

struct Report {
    bool opened = true; // false: a book could not be opened at all
    QString error;      // why, when not opened
    QList<Finding> findings;
    // What the check could not look at on this book, for the user: the
    // file checks on a book on a PostgreSQL server.
    QString note;
    bool ok() const { return opened && findings.isEmpty(); }
};

// Both books of the data folder; progress in percent, on the calling thread.
// A folder that names a PostgreSQL book gets the rules only, in one
// read-only snapshot: the server keeps its own files.
// The pieces run side by side on connections of their own; the findings come
// in the same order every time: the main book's structure, its rules (only
// when the structure is sound), then the server book.
Report run(const QString &dataFolder, const std::function<void(int)> &progress = {});

// The pieces one by one, on a connection opened by the caller.
QList<Finding> integrity(QSqlDatabase db, const QString &book);
QList<Finding> invariants(QSqlDatabase db);

// The rules cut for running beside each other: the steps (settings,
// vouchers, balances, partners) each job runs, and its weight in the
// measure of the plan's pieces.
struct RuleJob {
    QList<int> steps;
    qint64 weight = 1;
};
QList<RuleJob> ruleJobs(const IntegrityPieces::Plan &plan);

// A read-only connection named name; false with error filled.
bool openReadOnly(const QString &name, const QString &path, QString *error);
} // namespace BookAudit
