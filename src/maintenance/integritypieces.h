#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// SQLite's integrity check of one book, cut into pieces that can run at the
// same time on connections of their own:
//  - the quick check of the whole file: every b-tree's pages and cells, each
//    page used exactly once, the free list, NOT NULL and CHECK;
//  - the integrity check of each table (sqlite_schema too) with its indexes:
//    its b-trees and rows as above, each record decoded, every index entry
//    against its row, the index sizes and UNIQUE. Limited to one table it
//    leaves out only the accounting of the whole file's pages, which the
//    quick check does.
// Together they do all that the integrity check of the whole file does.
namespace IntegrityPieces {

struct Piece {
    enum Kind { Whole, Quick, Table } kind = Whole;
    QString table;     // for Table
    qint64 weight = 1; // a guess at the work: rows times b-trees read
};

struct Plan {
    QList<Piece> pieces;         // the report's order
    QHash<QString, qint64> rows; // a guess per table (its largest rowid)
    qint64 total = 0;            // the pieces' weight
    qint64 rowsOf(const QString &table) const { return rows.value(table); }
    // The pieces by job: a heavy one alone, the many small ones together to
    // spare a connection each.
    QList<QList<int>> jobs() const;
};

// The tables and their size; a book whose list cannot be read is one
// whole-file check (that reports why).
Plan plan(QSqlDatabase db);

struct Verdict {
    QStringList problems; // SQLite's lines other than "ok"
    QString error;        // the check itself could not run
};
Verdict check(QSqlDatabase db, const Piece &piece);
} // namespace IntegrityPieces
