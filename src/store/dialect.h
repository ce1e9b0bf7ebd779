#pragma once

#include <QString>
#include <QStringList>

// The SQL engine a connection speaks to.
enum class Engine { Sqlite, Postgres };

// Everything the two engines do differently, decided in one place. The
// schema scripts are written for SQLite and translated for PostgreSQL on the
// way in; statements the stores write are meant to run unchanged on both.
namespace Dialect {

// A statement as the engine takes it. For PostgreSQL: CREATE TABLE and
// ALTER TABLE ... ADD get its types (64-bit integers, double precision,
// byte-ordered text as SQLite compares it) and auto keys; a table without
// an integer key gets a hidden "rowid" column so that insertion order is
// kept; "BEGIN IMMEDIATE" becomes "BEGIN"; casts to integer widen to 64 bits;
// round() rounds halves away from zero, as SQLite's does;
// SQLite's planner hints (NOT INDEXED, INDEXED BY) go; a subquery in FROM
// gets a name.
QString adapt(Engine engine, const QString &sql);
// The statements of a script, split at the semicolons outside quotes.
QStringList statements(const QString &script);

// The functions SQLite has registered by the program, made on a PostgreSQL
// server with the schema: datevalue(text), the fensum() aggregate, instr(),
// and round_away(), SQLite's round().
QString serverFunctions();
// Brings every auto key's sequence past the largest key stored, as SQLite
// does for rows inserted with an explicit key; PostgreSQL only.
QString resyncKeys();

// The tables of the book, by name (PostgreSQL folds unquoted names to lower
// case, so its names are lower case).
QString tablesQuery(Engine engine);
// One table by name, bound to its name: yields a row when it is there.
QString hasTableQuery(Engine engine);
// The columns of one table, bound to its name, as "name" in their order;
// a hidden rowid is not among them.
QString columnsQuery(Engine engine);

// expr as compared with ASCII letters folded to one case: SQLite's NOCASE.
QString noCase(Engine engine, const QString &expr);
// A condition "column equals the bound value", ASCII letters folded.
QString sameText(Engine engine, const QString &column);
// PostgreSQL: the statement that makes a write transaction the book's only
// writer until it ends (an advisory lock of the book's database).
QString writeLock();
// A condition true when expr holds only the digits 0-9 (or nothing).
QString onlyDigits(Engine engine, const QString &expr);
// A subquery of the texts in a JSON array of texts bound as one value: a
// list of any length in one parameter ("x in (<this>)").
QString boundTexts(Engine engine);
} // namespace Dialect
