#pragma once

#include <QString>

class Database;
struct PgConnection;

// Creates the delivered book: data.dat with every table and its first rows,
// and sdata.dat. Existing files are never overwritten.
namespace BookFactory {
// Returns false with error filled on failure; true when the file exists already.
bool createMainBook(const QString &path, QString *error = nullptr);
bool createServerBook(const QString &path, QString *error = nullptr);
// Both files in a folder (created when missing).
bool createDataFolder(const QString &folder, QString *error = nullptr);
// Lays the delivered book out on an empty PostgreSQL database, with the
// functions the queries use, in one transaction. A database that holds any
// table is refused.
bool createPostgresBook(const PgConnection &connection, QString *error = nullptr);
// The same on a connection already open; throws DbError.
void layOutPostgres(Database &db, bool delivered = true);
// Makes the functions the queries use on a PostgreSQL book that lacks any
// of them (a book made by an earlier version); throws DbError.
void ensureServerFunctions(Database &db);
// The delivered schema's tables, without rows (SQLite's dialect).
QString schemaScript();
// Whether the database holds no table yet.
bool isEmpty(const Database &db);
} // namespace BookFactory
