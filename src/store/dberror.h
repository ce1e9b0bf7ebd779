#pragma once

#include <QString>
#include <stdexcept>

// An error raised by the database engine, or a stored value the program cannot
// read. message() is the technical text for the log; userText() the Chinese
// sentence a user sees.
class DbError : public std::runtime_error {
public:
    enum class Kind { Engine, DiskFull, Busy, Corrupt, ReadOnly, Constraint, Range, NotConnected };

    explicit DbError(const QString &message, Kind kind = Kind::Engine);
    QString message() const { return QString::fromStdString(what()); }
    Kind kind() const { return kind_; }
    QString userText() const { return userText(kind_); }
    static QString userText(Kind kind);
    // The kind of an SQLite result code (primary or extended); systemErrno
    // is sqlite3_system_errno() where known, so that a write refused for
    // lack of room counts as a full disk whatever code SQLite gave it.
    static Kind kindOfCode(int sqliteCode, int systemErrno = 0);
    // The kind of a PostgreSQL SQLSTATE ("23505", "53100", ...).
    static Kind kindOfState(const QString &sqlState);

private:
    Kind kind_;
};
