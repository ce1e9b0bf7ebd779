#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "store/booklocation.h"

// Moves a whole book between engines: from a data folder (SQLite files, or
// the PostgreSQL database its pgbook.conf names) or a connection, to a new
// folder or an empty database. The target is written in one transaction;
// every table and every row comes over, keys and the order of keyless rows
// included.
namespace BookTransfer {

struct Place {
    QString folder;                 // a data folder
    std::optional<PgConnection> pg; // or a database on a server
    bool isPostgres() const { return pg.has_value(); }
    QString describe() const;
};

// "--from"/"--to" text: a connection when it holds "=" ("host=... dbname=..."),
// else a data folder, which may itself name a PostgreSQL book.
std::optional<Place> place(const QString &text, QString *error = nullptr);

// False with a Chinese reason in error. A target that holds a book, or a
// database that holds any table, is refused before anything is written.
// The source is read in one snapshot: work at other desks meanwhile is in
// the copy whole or not at all.
bool copy(const Place &from, const Place &to, QString *error = nullptr);

// Replaces the book in a database by the one at from, in one transaction:
// every table of the database goes and the book comes in its place, or
// nothing changes. For a restore; the caller has settled that it may.
bool replace(const Place &from, const PgConnection &to, QString *error = nullptr);

// Test hook: runs inside the target's transaction after each table copied.
extern std::function<void(const QString &table)> afterTable;
} // namespace BookTransfer
