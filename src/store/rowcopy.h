#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "store/money.h"

class Database;
struct sqlite3_stmt;

// Copies the rows one statement reads into another statement's parameters
// inside SQLite, the values passed through as SQLite holds them. Taking a
// row of texts out into Qt's types and binding it back costs more than the
// insert itself; a red reversal copies every row of a voucher this way.
// PostgreSQL has no such interface: there the rows go through Qt's values.
namespace RowCopy {

// The row being copied, as SQLite holds it.
class Source {
public:
    explicit Source(sqlite3_stmt *statement) : s_(statement) {}
    explicit Source(const QVariantList *values) : values_(values) {}
    // An amount column: a number, or a text that reads as one; else 0.
    Money money(int column) const;

private:
    sqlite3_stmt *s_ = nullptr;
    const QVariantList *values_ = nullptr;
};

// What a parameter that does not come from a column is bound to.
using Fill = std::function<QVariant(int parameter, const Source &row)>;

// For each row `select` reads (bound to selectParams), runs `insert` once:
// its parameter i (0-based) takes the row's column columns[i], or, where
// columns[i] is negative, fill(i, row). Both statements are the database's
// own, prepared once. Returns the rows copied; throws DbError.
int copy(Database &db, const QString &select, const QVariantList &selectParams, const QString &insert,
         const QList<int> &columns, const Fill &fill);
// The key of the last row a copy wrote.
qint64 lastInsertId(const Database &db);
} // namespace RowCopy
