#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

#include "store/dberror.h"
#include "store/dialect.h"

struct sqlite3;
struct sqlite3_stmt;
#include "store/money.h"

// One row of a result. Reading a column that is missing, or reading from the
// empty row that an empty result gives, yields empty text or 0.
class Row {
public:
    Row() = default;
    explicit Row(QSqlRecord record) : record_(std::move(record)) {}
    bool isNull() const { return record_.isEmpty(); }
    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    double number(const QString &column) const;
    Money money(const QString &column) const;
    qint64 integer(const QString &column) const;
    bool flag(const QString &column) const;
    const QSqlRecord &record() const { return record_; }

private:
    QSqlRecord record_;
};

using Rows = QList<Row>;

struct PgConnection;

// One connection to a book: an SQLite file or a PostgreSQL database. Every
// value goes in as a bound parameter ("?" or an ASCII ":name"); statements
// are prepared once and reused.
class Database {
public:
    explicit Database(QString connectionName);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when asked) the file in WAL mode with synchronous=FULL and
    // registers datevalue(). An existing file that is empty or no SQLite
    // database is refused before anything is written to it. Returns false and
    // fills error on failure.
    bool open(const QString &path, QString *error = nullptr, bool create = false);
    // Connects to a PostgreSQL database; the password comes from libpq's own
    // sources (~/.pgpass, PGPASSWORD, a service file).
    bool openPostgres(const PgConnection &connection, QString *error = nullptr);
    Engine engine() const { return engine_; }
    bool isPostgres() const { return engine_ == Engine::Postgres; }
    // The file, or the database and server, for the log.
    QString describe() const;
    void setLogFolder(const QString &folder) { logFolder_ = folder; }
    // Checkpoints the write-ahead log into the file and closes the connection.
    void close();
    bool isOpen() const;
    QString path() const { return path_; }
    QSqlDatabase handle() const;

    Rows select(const QString &sql, const QVariantList &params = {}) const;
    Row selectOne(const QString &sql, const QVariantList &params = {}) const;
    // The rows' values by position: cheaper than rows by name on hot paths.
    QList<QVariantList> selectValues(const QString &sql, const QVariantList &params = {}) const;
    // Calls fn for every row without materialising the result.
    void forEach(const QString &sql, const QVariantList &params,
                 const std::function<void(const QSqlQuery &)> &fn) const;
    // Runs a statement that returns no rows; returns the rows it affected.
    int exec(const QString &sql, const QVariantList &params = {});
    // The key of the last row an INSERT wrote (PostgreSQL: its serial key,
    // or the hidden rowid of a table without one).
    qint64 lastInsertId() const { return lastInsertId_; }
    // Runs a script of ";"-separated statements (schema files).
    void execScript(const QString &script);
    QStringList tables() const;
    // The columns of a table in their order.
    QStringList columns(const QString &table) const;
    // The column whose order is the order rows were written in: SQLite's
    // rowid; on PostgreSQL the auto key or the hidden rowid. Empty for a
    // table without one (made by "create table ... as select").
    QString rowOrder(const QString &table) const;
    // Whether the table is there; once seen, taken to stay for as long as
    // the connection is open, so that hot paths ask the schema once.
    bool hasTable(const QString &name) const;

    // Runs fn in one transaction: all of it is committed, or nothing when fn
    // throws. Nested calls join the outer transaction. When the disk is full
    // the log is checkpointed and fn runs once more; a second failure throws.
    void transaction(const std::function<void()> &fn);
    bool inTransaction() const { return depth_ > 0; }

    // Moves the write-ahead log into the book and shrinks it; false when a
    // reader or the disk prevented it. A passive one never waits for readers.
    // PostgreSQL keeps its own log: always true there.
    bool checkpoint(bool passive = false);
    // The folder whose dunvell.log receives the technical text of errors.
    QString logFolder() const;

    // A statement prepared once for SQLite's own interface, for the few hot
    // paths that pass values through as SQLite holds them; finalized when
    // the connection closes. SQLite only.
    sqlite3_stmt *rawStatement(const QString &sql);
    sqlite3 *rawHandle() const;
    // The error of a failed raw statement, its text written to the log.
    DbError rawFailure(const QString &sql) const;
    // Test hook: runs after the checkpoint that precedes a retry.
    std::function<void()> afterCheckpoint;
    // Benchmark hook: every prepared statement as the engine got it, with its
    // values, so that the engine alone can be timed on the same work.
    std::function<void(const QString &sql, const QVariantList &params)> onStatement;

private:
    QSqlQuery &prepared(const QString &sql) const;
    void bindAndRun(QSqlQuery &q, const QString &sql, const QVariantList &params) const;
    int execOnce(const QString &sql, const QVariantList &params);
    // The error of a failed statement, its text written to the log.
    DbError failure(const QSqlError &error, const QString &sql) const;
    void afterCommit();
    void rollback();
    // PostgreSQL: the statement as run, with "RETURNING key" on an insert
    // into a table with a serial key.
    QString pgStatement(const QString &sql) const;
    // Runs a statement that cannot be prepared (DDL, transaction control).
    void execDirect(const QString &sql);

    QString name_;
    QString path_;
    QString logFolder_;
    QString server_;
    Engine engine_ = Engine::Sqlite;
    mutable QHash<QString, QString> serialKeys_;
    mutable bool serialKeysRead_ = false;
    int depth_ = 0;
    int commitsSinceCheckpoint_ = 0;
    qint64 lastInsertId_ = 0;
    mutable QHash<QString, QSqlQuery> cache_;
    mutable QSet<QString> seenTables_;
    QHash<QString, sqlite3_stmt *> raw_;
};
