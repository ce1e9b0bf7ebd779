#pragma once

#include <QString>
#include <optional>

// Where a book lives: the SQLite files in the data folder, or a PostgreSQL
// database the folder names in pgbook.conf. That file holds "key=value"
// lines (host, port, dbname, user, sslmode) and never a password: libpq
// takes one from ~/.pgpass, PGPASSWORD or a service file.
class Database;

struct PgConnection {
    QString host;
    int port = 0;
    QString dbname;
    QString user;
    QString sslmode;

    // Reads "key=value" pairs separated by blanks or lines; "#" starts a
    // comment line. Unknown keys and a password are refused with a Chinese
    // reason in error.
    static std::optional<PgConnection> parse(const QString &text, QString *error = nullptr);
    // The same pairs, one a line: what pgbook.conf holds.
    QString toText() const;
    // "dbname @ host:port" for the log and the about box.
    QString describe() const;
};

namespace BookLocation {
inline const QString PgFile = QStringLiteral("pgbook.conf");

enum class Kind { Sqlite, Postgres, Invalid };

// What the data folder names; for Postgres, connection is filled; for
// Invalid, error says why.
Kind of(const QString &folder, PgConnection *connection = nullptr, QString *error = nullptr);
// Opens the book's main connection, whichever engine the folder names.
bool openMain(Database &db, const QString &folder, QString *error = nullptr);
// Writes pgbook.conf into the folder (through a temporary file).
bool write(const QString &folder, const PgConnection &connection, QString *error = nullptr);
} // namespace BookLocation
