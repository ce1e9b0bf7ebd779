/*
 * Wraps one named Qt SQL connection, to a SQLite file or a PostgreSQL server, behind a single set
 * of calls: select, selectValues, selectOne and forEach read; exec and execScript write;
 * transaction groups writes. Prepared queries are cached by their SQL text in cache_, raw SQLite
 * statements in raw_, and both live until close. depth_ counts nested transactions: only the
 * outermost call issues BEGIN and COMMIT, and it retries once after a checkpoint when the disk is
 * full. On PostgreSQL, statements are passed through Dialect, and an insert into a serial-key
 * table gains a returning clause so that lastInsertId_ is filled. Failures come out as DbError and
 * are written to DbLog.
 */
#include "store/database.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include "store/booklocation.h"
#include "store/bookprobe.h"
#include "store/datevalue.h"
#include "store/dblog.h"
#include "store/openbooks.h"

namespace {
// A small log: checkpointed every 256 pages and cut back to 1 MB after.
constexpr int AutoCheckpointPages = 256;
// In bytes: 1024 * 1024 = 1048576.
constexpr qint64 JournalSizeLimit = 1024 * 1024;
// Besides the automatic ones, a passive checkpoint every so many commits.
constexpr int CommitsPerCheckpoint = 64;

// Whether an existing file may be opened as a database at all. SQLite would
// turn an empty file into a new database and write into a foreign one; the
// header is read through SQLite, as the file may be open here already.
bool looksLikeDatabase(const QString &path, QString *error)
{
    // Database opens; Missing and Unreadable report that the file cannot be read; Empty and
    // Foreign break out to the not-a-database message below.
    const BookProbe::Result probe = BookProbe::probe(path);
    switch (probe.kind) {
    case BookProbe::Kind::Database: return true;
    case BookProbe::Kind::Missing:
    case BookProbe::Kind::Unreadable:
        if (error)
            *error = QStringLiteral("无法读取文件：%1").arg(path);
        return false;
    case BookProbe::Kind::Empty:
    case BookProbe::Kind::Foreign: break;
    }
    if (error)
        *error = QStringLiteral("文件不是数据库：%1").arg(path);
    return false;
}
} // namespace

QVariant Row::value(const QString &column) const
{
    return record_.value(column);
}

QString Row::text(const QString &column) const
{
    const QVariant v = record_.value(column);
    // A null becomes an empty QString rather than going through toString.
    return v.isNull() ? QString() : v.toString();
}

double Row::number(const QString &column) const
{
    const QVariant v = record_.value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

Money Row::money(const QString &column) const
{
    const QVariant v = record_.value(column);
    if (v.isNull())
        return Money();
    // Text is parsed exactly with Money::parse first. A number, or text that fails to parse, goes
    // through a double: "12.30" is parsed, and a REAL 12.3 goes through fromDouble.
    if (v.typeId() == QMetaType::QString) {
        if (auto m = Money::parse(v.toString()))
            return *m;
    }
    return Money::fromDouble(v.toDouble());
}

qint64 Row::integer(const QString &column) const
{
    const QVariant v = record_.value(column);
    return v.isNull() ? 0 : v.toLongLong();
}

bool Row::flag(const QString &column) const
{
    const QVariant v = record_.value(column);
    if (v.isNull())
        return false;
    // Trimmed and case-folded, so " TRUE ", "1" and "-1" are true, while "0", "yes" and "" are
    // false.
    const QString s = v.toString().trimmed().toLower();
    return s == u"1" || s == u"true" || s == u"-1";
}

Database::Database(QString connectionName) : name_(std::move(connectionName)) {}

Database::~Database()
{
    close();
}

bool Database::open(const QString &path, QString *error, bool create)
{
    // The previous connection under this name must be gone before addDatabase reuses the name.
    close();
    if (!create && !QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("文件不存在：%1").arg(path);
        return false;
    }
    // Every existing non-empty file is probed. An empty file passes only with create, and SQLite
    // then turns it into a new database; without create it is refused as not a database.
    if (QFileInfo(path).size() > 0 || !create) {
        if (!looksLikeDatabase(path, error))
            return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            // No copy of the QSqlDatabase may be alive when removeDatabase runs, hence the reset
            // first.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            return false;
        }
        // The QSQLITE driver handle is a QVariant that holds the sqlite3 pointer.
        auto *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().data());
        registerDateValue(handle);
        // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(handle, 5000);
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(AutoCheckpointPages));
        q.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(JournalSizeLimit));
    }
    // Set only after success, so a failed open leaves path_ empty after the close above.
    path_ = path;
    OpenBooks::add(name_, path);
    commitsSinceCheckpoint_ = 0;
    return true;
}

namespace {
// What a user can do about libpq's reason, in Chinese; empty when unknown.
QString connectionAdvice(const QString &reason, const PgConnection &c)
{
    // A case-insensitive substring match on libpq's message; the first rule that matches wins.
    const auto has = [&](const char *text) {
        return reason.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    // An empty host makes libpq use the local socket, where peer authentication applies.
    if (has("Peer authentication failed"))
        return c.host.isEmpty()
                   ? QStringLiteral("服务器一栏留空时经本机套接字连接，服务器只允许同名的系统用户登录。"
                                    "请在服务器一栏填写 localhost 或服务器的名字。")
                   : QStringLiteral("服务器只允许同名的系统用户登录。");
    if (has("password authentication failed"))
        return QStringLiteral("用户名或密码不对。请检查 ~/.pgpass 中这个用户的密码。");
    if (has("no password supplied"))
        return QStringLiteral("服务器要求密码。请把这个用户的密码写在 ~/.pgpass 或服务文件中。");
    if (has("database") && has("does not exist"))
        return QStringLiteral("服务器上没有这个数据库。");
    if (has("role") && has("does not exist"))
        return QStringLiteral("服务器上没有这个用户。");
    if (has("Connection refused") || has("could not translate host name") || has("timeout expired")
        || has("No such file or directory"))
        return QStringLiteral("找不到服务器或服务器没有运行。请检查服务器名、端口和网络。");
    // Empty makes the caller show libpq's reason alone.
    return {};
}
} // namespace

bool Database::openPostgres(const PgConnection &c, QString *error)
{
    close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        // Invalid when the QPSQL driver plugin cannot be loaded.
        if (!db.isValid()) {
            if (error)
                *error = QStringLiteral("本机没有安装 PostgreSQL 的数据库驱动（libqt6sql6-psql）。");
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            return false;
        }
        // Empty parts are left to libpq's PG* variables and service file.
        if (!c.host.isEmpty())
            db.setHostName(c.host);
        // A port of 0 or less is left to libpq.
        if (c.port > 0)
            db.setPort(c.port);
        db.setDatabaseName(c.dbname);
        if (!c.user.isEmpty())
            db.setUserName(c.user);
        // connect_timeout is in seconds; QPSQL takes its options separated by ';'.
        QStringList options{QStringLiteral("application_name=dunvell"), QStringLiteral("connect_timeout=10")};
        if (!c.sslmode.isEmpty())
            options << QStringLiteral("sslmode=") + c.sslmode;
        db.setConnectOptions(options.join(u';'));
        if (!db.open()) {
            if (error) {
                const QString reason = db.lastError().text();
                const QString advice = connectionAdvice(reason, c);
                *error = advice.isEmpty()
                             ? QStringLiteral("无法连接数据库服务器（%1）：%2").arg(c.describe(), reason)
                             : QStringLiteral("无法连接数据库服务器（%1）：%2\n（%3）")
                                   .arg(c.describe(), advice, reason.trimmed());
            }
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            return false;
        }
        QSqlQuery q(db);
        // Keeps PostgreSQL notices below warning out of the driver.
        q.exec(QStringLiteral("SET client_min_messages = warning"));
    }
    // Set only after a successful open; until then close has left the engine at Sqlite.
    engine_ = Engine::Postgres;
    server_ = c.describe();
    path_ = QStringLiteral("postgresql:") + server_;
    serialKeys_.clear();
    // The serial-key map is read again on the first insert that needs it.
    serialKeysRead_ = false;
    return true;
}

QString Database::describe() const
{
    return engine_ == Engine::Postgres ? QStringLiteral("PostgreSQL ") + server_ : path_;
}

void Database::close()
{
    // Nothing is registered under this name, which makes repeated close calls and the destructor
    // after close harmless.
    if (!QSqlDatabase::contains(name_))
        return;
    // Cached queries hold the connection open, so they go before removeDatabase.
    cache_.clear();
    seenTables_.clear();
    // The connection cannot close over statements still prepared.
    for (sqlite3_stmt *s : std::as_const(raw_))
        sqlite3_finalize(s);
    raw_.clear();
    // Any transaction still open ends with the connection.
    depth_ = 0;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen() && engine_ == Engine::Sqlite) {
            QSqlQuery q(db);
            // TRUNCATE copies the whole WAL into the book and cuts the log to zero bytes; the
            // query is dropped before the connection closes.
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            q.finish();
            q = QSqlQuery();
        }
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    if (engine_ == Engine::Sqlite)
        OpenBooks::remove(name_);
    // Back to the default, so a PostgreSQL connection is not assumed by the next open.
    engine_ = Engine::Sqlite;
    path_.clear();
    server_.clear();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(name_, false);
}

sqlite3 *Database::rawHandle() const
{
    // Only SQLite has a native handle; a PostgreSQL connection throws.
    if (engine_ != Engine::Sqlite)
        throw DbError(QStringLiteral("no SQLite handle on ") + describe());
    return *static_cast<sqlite3 *const *>(handle().driver()->handle().data());
}

sqlite3_stmt *Database::rawStatement(const QString &sql)
{
    // Statements are cached by their SQL text and finalized only by close.
    if (auto it = raw_.constFind(sql); it != raw_.constEnd())
        return *it;
    if (!isOpen())
        throw DbError(QStringLiteral("not connected: ") + sql, DbError::Kind::NotConnected);
    sqlite3_stmt *s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times.
    if (sqlite3_prepare_v3(rawHandle(), utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s,
                           nullptr)
        != SQLITE_OK) {
        // Finalizing a null statement does nothing, so this is correct whether or not prepare
        // produced one.
        sqlite3_finalize(s);
        throw rawFailure(sql);
    }
    raw_.insert(sql, s);
    return s;
}

DbError Database::rawFailure(const QString &sql) const
{
    sqlite3 *h = rawHandle();
    const int code = sqlite3_errcode(h);
    // The message reads "message [code]" with the SQL on the next line, and is logged before being
    // thrown.
    const QString text = QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral(" [") + QString::number(code)
                         + QStringLiteral("]\n") + sql;
    DbLog::write(logFolder(), QFileInfo(path_).fileName() + QStringLiteral(": ") + text);
    return DbError(text, DbError::kindOfCode(code));
}

QSqlQuery &Database::prepared(const QString &sql) const
{
    // The key is the caller's SQL text, not the adapted PostgreSQL text.
    auto it = cache_.find(sql);
    if (it != cache_.end())
        return *it;
    if (!isOpen())
        throw DbError(QStringLiteral("not connected: ") + sql, DbError::Kind::NotConnected);
    QSqlQuery q(handle());
    // Forward-only, so rows are not buffered for scrolling back.
    q.setForwardOnly(true);
    if (!q.prepare(engine_ == Engine::Sqlite ? sql : pgStatement(sql)))
        throw failure(q.lastError(), sql);
    return *cache_.insert(sql, q);
}

DbError Database::failure(const QSqlError &error, const QString &sql) const
{
    bool ok = false;
    // PostgreSQL's native code is a five-character SQLSTATE, such as 23505, and goes to
    // kindOfState. A numeric SQLite code goes to kindOfCode; anything else becomes Engine.
    const int code = error.nativeErrorCode().toInt(&ok);
    const DbError::Kind kind = engine_ == Engine::Postgres ? DbError::kindOfState(error.nativeErrorCode())
                               : ok                        ? DbError::kindOfCode(code)
                                                           : DbError::Kind::Engine;
    const QString text =
        error.text() + QStringLiteral(" [") + error.nativeErrorCode() + QStringLiteral("]\n") + sql;
    DbLog::write(logFolder(), (engine_ == Engine::Sqlite ? QFileInfo(path_).fileName() : describe())
                                  + QStringLiteral(": ") + text);
    return DbError(text, kind);
}

QString Database::logFolder() const
{
    // An explicit folder wins; PostgreSQL has no file, so without one the folder stays empty.
    if (!logFolder_.isEmpty() || engine_ == Engine::Postgres)
        return logFolder_;
    return path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
}

void Database::bindAndRun(QSqlQuery &q, const QString &sql, const QVariantList &params) const
{
    // The hook sees the statement and its parameters before binding and running.
    if (onStatement)
        onStatement(q.lastQuery(), params);
    // Parameters bind by position: the first ? gets params[0].
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        // finish resets the cached query before throwing, so the same SQL can run again.
        q.finish();
        throw failure(error, sql);
    }
}

Rows Database::select(const QString &sql, const QVariantList &params) const
{
    QSqlQuery &q = prepared(sql);
    bindAndRun(q, sql, params);
    Rows rows;
    // Collects every row; for large tables forEach streams instead.
    while (q.next())
        rows.append(Row(q.record()));
    // Releases the cached query's result so the same SQL can be run again at once.
    q.finish();
    return rows;
}

QList<QVariantList> Database::selectValues(const QString &sql, const QVariantList &params) const
{
    QSqlQuery &q = prepared(sql);
    bindAndRun(q, sql, params);
    QList<QVariantList> rows;
    // The column count is taken once, before the first next.
    const int n = q.record().count();
    while (q.next()) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values << q.value(i);
        rows << values;
    }
    q.finish();
    return rows;
}

Row Database::selectOne(const QString &sql, const QVariantList &params) const
{
    QSqlQuery &q = prepared(sql);
    bindAndRun(q, sql, params);
    Row row;
    // Only the first row is kept and the rest are discarded; with no row, a default Row comes
    // back.
    if (q.next())
        row = Row(q.record());
    q.finish();
    return row;
}

void Database::forEach(const QString &sql, const QVariantList &params,
                       const std::function<void(const QSqlQuery &)> &fn) const
{
    if (!isOpen())
        throw DbError(QStringLiteral("not connected: ") + sql, DbError::Kind::NotConnected);
    // A fresh, uncached query, so fn may run other statements, even with the same SQL, while this
    // one is still being read.
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(engine_ == Engine::Sqlite ? sql : pgStatement(sql)))
        throw failure(q.lastError(), sql);
    bindAndRun(q, sql, params);
    while (q.next())
        fn(q);
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    // Inside a transaction there is no retry here; the outermost transaction call handles a full
    // disk for the whole unit.
    if (depth_ > 0)
        return execOnce(sql, params);
    try {
        return execOnce(sql, params);
    } catch (const DbError &e) {
        // A statement of its own is its own transaction: nothing was written,
        // so it may run again once the log has made room.
        if (e.kind() != DbError::Kind::DiskFull || sql.startsWith(u"COMMIT") || sql.startsWith(u"ROLLBACK")
            || sql.startsWith(u"BEGIN"))
            throw;
        checkpoint();
        if (afterCheckpoint)
            afterCheckpoint();
        // A second failure propagates.
        return execOnce(sql, params);
    }
}

int Database::execOnce(const QString &sql, const QVariantList &params)
{
    if (engine_ == Engine::Postgres) {
        // PostgreSQL prepares only queries; the rest runs as it is.
        static const QRegularExpression query(
            QStringLiteral("^\\s*(select|insert|update|delete|with|values)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        // Statements without parameters that are not queries, such as DDL, SET or BEGIN, bypass
        // the prepared-query cache.
        if (params.isEmpty() && !query.match(sql).hasMatch()) {
            execDirect(sql);
            return 0;
        }
        QSqlQuery &q = prepared(sql);
        bindAndRun(q, sql, params);
        int affected = q.numRowsAffected();
        // An insert into a table with a serial key returns the keys it wrote,
        // one row each; the rows come one at a time, so they are the count.
        if (q.isSelect()) {
            affected = 0;
            while (q.next()) {
                lastInsertId_ = q.value(0).toLongLong();
                ++affected;
            }
        }
        q.finish();
        return affected;
    }
    QSqlQuery &q = prepared(sql);
    bindAndRun(q, sql, params);
    const int affected = q.numRowsAffected();
    // SQLite reports the rowid of the last insert on this connection.
    lastInsertId_ = q.lastInsertId().toLongLong();
    q.finish();
    return affected;
}

void Database::execDirect(const QString &sql)
{
    if (!isOpen())
        throw DbError(QStringLiteral("not connected: ") + sql, DbError::Kind::NotConnected);
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|alter|drop)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // A schema change may add or remove serial keys and tables, so both caches are rebuilt when
    // next needed.
    if (ddl.match(sql).hasMatch()) {
        serialKeysRead_ = false;
        seenTables_.clear();
    }
    QSqlQuery q(handle());
    if (!q.exec(Dialect::adapt(engine_, sql)))
        throw failure(q.lastError(), sql);
}

QString Database::pgStatement(const QString &sql) const
{
    // Captures the table name after insert into, with or without double quotes.
    static const QRegularExpression insert(QStringLiteral("^\\s*insert\\s+into\\s+\"?(\\w+)\"?"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression returning(QStringLiteral("\\breturning\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString adapted = Dialect::adapt(engine_, sql);
    const QRegularExpressionMatch m = insert.match(adapted);
    // Anything that is not an insert, or that already has returning, passes through adapted but
    // otherwise unchanged.
    if (!m.hasMatch() || adapted.contains(returning))
        return adapted;
    if (!serialKeysRead_) {
        serialKeys_.clear();
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        // If this query fails, the map stays empty but still counts as read, so no returning
        // clauses are added until the next DDL or rollback.
        if (q.exec(
                QStringLiteral("select table_name, column_name from information_schema.columns"
                               " where table_schema=current_schema() and column_default like 'nextval(%'"))) {
            while (q.next())
                serialKeys_.insert(q.value(0).toString(), q.value(1).toString());
        }
        serialKeysRead_ = true;
    }
    // The name is lowercased to match the catalogue's names.
    const auto key = serialKeys_.constFind(m.captured(1).toLower());
    if (key == serialKeys_.constEnd())
        return adapted;
    QString s = adapted.trimmed();
    // Trailing semicolons are removed so that returning stays inside the statement: "insert into
    // t(a) values(?);" becomes "insert into t(a) values(?) returning id".
    while (s.endsWith(u';'))
        s.chop(1);
    return s + QStringLiteral(" returning ") + *key;
}

void Database::execScript(const QString &script)
{
    if (!isOpen())
        throw DbError(QStringLiteral("not connected: script"), DbError::Kind::NotConnected);
    if (engine_ == Engine::Postgres) {
        // Each statement runs alone through execOnce, without exec's full-disk retry.
        for (const QString &statement : Dialect::statements(script))
            execOnce(statement, {});
        return;
    }
    auto *handle = *static_cast<sqlite3 *const *>(this->handle().driver()->handle().data());
    char *err = nullptr;
    const QByteArray utf8 = script.toUtf8();
    // sqlite3_exec runs every statement in the text in turn; outside a transaction, those before a
    // failing one stay done.
    const int rc = sqlite3_exec(handle, utf8.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : "sqlite3_exec");
        // SQLite allocated the message, so it is freed here; sqlite3_free on null does nothing.
        sqlite3_free(err);
        DbLog::write(logFolder(), QFileInfo(path_).fileName() + QStringLiteral(": script: ") + message);
        // The extended code gives a finer kind than the primary one.
        throw DbError(message, DbError::kindOfCode(sqlite3_extended_errcode(handle)));
    }
}

QStringList Database::tables() const
{
    if (engine_ == Engine::Sqlite)
        return handle().tables(QSql::Tables);
    QStringList names;
    for (const QVariantList &r : selectValues(Dialect::tablesQuery(engine_)))
        names << r.value(0).toString();
    return names;
}

QStringList Database::columns(const QString &table) const
{
    QStringList names;
    for (const QVariantList &r : selectValues(Dialect::columnsQuery(engine_), {table}))
        names << r.value(0).toString();
    return names;
}

QString Database::rowOrder(const QString &table) const
{
    if (engine_ == Engine::Sqlite)
        return QStringLiteral("rowid");
    // lower(?) lets a mixed-case name find PostgreSQL's lowercase catalogue entry.
    const QList<QVariantList> r =
        selectValues(QStringLiteral("select column_name from information_schema.columns"
                                    " where table_schema=current_schema() and table_name=lower(?)"
                                    " and column_default like 'nextval(%'"),
                     {table});
    // Empty when the table has no serial column; copyTables then adds no order by.
    return r.isEmpty() ? QString() : r.first().value(0).toString();
}

bool Database::hasTable(const QString &name) const
{
    // Only positive answers are cached; a missing table is looked up again each time.
    if (seenTables_.contains(name))
        return true;
    const Row r = selectOne(Dialect::hasTableQuery(engine_), {name});
    if (r.isNull())
        return false;
    seenTables_.insert(name);
    return true;
}

bool Database::checkpoint(bool passive)
{
    // PostgreSQL has no log to fold; it reports success when open and outside a transaction.
    if (engine_ == Engine::Postgres)
        return isOpen() && depth_ == 0;
    // A checkpoint inside this connection's own write transaction is refused.
    if (!isOpen() || depth_ > 0)
        return false;
    QSqlQuery q(handle());
    const bool ok = q.exec(passive ? QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")
                                   : QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))
                    && q.next() && q.value(0).toInt() == 0;
    q.finish();
    // Reset even when the checkpoint was blocked, so the next passive attempt waits another 64
    // commits.
    commitsSinceCheckpoint_ = 0;
    return ok;
}

void Database::afterCommit()
{
    if (engine_ == Engine::Postgres)
        return;
    // Passive: the user never waits on another reader for it.
    if (++commitsSinceCheckpoint_ >= CommitsPerCheckpoint)
        checkpoint(true);
}

void Database::transaction(const std::function<void()> &fn)
{
    // A nested call only runs fn; its errors propagate to the outermost call, which rolls back
    // everything.
    if (depth_ > 0) {
        ++depth_;
        try {
            fn();
        } catch (...) {
            --depth_;
            throw;
        }
        --depth_;
        return;
    }
    // At most two passes: the second failure is rethrown because attempt is then above 1.
    for (int attempt = 1;; ++attempt) {
        // Issued at depth 0, but BEGIN is excluded from exec's own retry.
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        // One writer at a time on the book, as SQLite's immediate transaction
        // gives: what a write reads (balances, the next number, the log's last
        // link) stays true until it commits, whichever desk writes.
        if (engine_ == Engine::Postgres)
            exec(Dialect::writeLock());
        // From here on, statements inside fn skip exec's single-statement retry.
        depth_ = 1;
        try {
            fn();
            // Depth goes to 0 before COMMIT so that afterCommit's checkpoint, which refuses inside
            // a transaction, can run.
            depth_ = 0;
            exec(QStringLiteral("COMMIT"));
            afterCommit();
            return;
        } catch (const DbError &e) {
            // Reached by a DbError from fn or from COMMIT. On the retry, fn runs again from the
            // start, so anything it does outside the database happens twice.
            depth_ = 0;
            rollback();
            if (e.kind() != DbError::Kind::DiskFull || attempt > 1)
                throw;
            // The log may hold what filled the disk: fold it into the book,
            // shrink it and try once more.
            checkpoint();
            if (afterCheckpoint)
                afterCheckpoint();
        } catch (...) {
            // Any other exception rolls back and propagates without a retry.
            depth_ = 0;
            rollback();
            throw;
        }
    }
}

void Database::rollback()
{
    // The engine may have rolled back already (a full disk does); an error
    // here says only that.
    // A table made in the transaction is gone with it.
    seenTables_.clear();
    // Serial keys made in the transaction are gone too, so the map is read again.
    serialKeysRead_ = false;
    if (!isOpen())
        return;
    QSqlQuery q(handle());
    // The ROLLBACK result is ignored, for the reason given above.
    q.exec(QStringLiteral("ROLLBACK"));
}
