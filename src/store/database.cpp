#include "store/database.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include "store/datevalue.h"

QVariant Row::value(const QString &column) const
{
    return record_.value(column);
}

QString Row::text(const QString &column) const
{
    const QVariant v = record_.value(column);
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
    close();
    if (!create && !QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("文件不存在：%1").arg(path);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            return false;
        }
        auto *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().data());
        registerDateValue(handle);
        sqlite3_busy_timeout(handle, 5000);
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    path_ = path;
    return true;
}

void Database::close()
{
    if (!QSqlDatabase::contains(name_))
        return;
    cache_.clear();
    depth_ = 0;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            q.finish();
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name_);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(name_, false);
}

QSqlQuery &Database::prepared(const QString &sql) const
{
    auto it = cache_.find(sql);
    if (it != cache_.end())
        return *it;
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text() + u'\n' + sql);
    return *cache_.insert(sql, q);
}

void Database::bindAndRun(QSqlQuery &q, const QString &sql, const QVariantList &params) const
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec())
        throw DbError(q.lastError().text() + u'\n' + sql);
}

Rows Database::select(const QString &sql, const QVariantList &params) const
{
    QSqlQuery &q = prepared(sql);
    bindAndRun(q, sql, params);
    Rows rows;
    while (q.next())
        rows.append(Row(q.record()));
    q.finish();
    return rows;
}

Row Database::selectOne(const QString &sql, const QVariantList &params) const
{
    QSqlQuery &q = prepared(sql);
    bindAndRun(q, sql, params);
    Row row;
    if (q.next())
        row = Row(q.record());
    q.finish();
    return row;
}

void Database::forEach(const QString &sql, const QVariantList &params,
                       const std::function<void(const QSqlQuery &)> &fn) const
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text() + u'\n' + sql);
    bindAndRun(q, sql, params);
    while (q.next())
        fn(q);
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery &q = prepared(sql);
    bindAndRun(q, sql, params);
    const int affected = q.numRowsAffected();
    lastInsertId_ = q.lastInsertId().toLongLong();
    q.finish();
    return affected;
}

void Database::execScript(const QString &script)
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    auto *handle = *static_cast<sqlite3 *const *>(this->handle().driver()->handle().data());
    char *err = nullptr;
    const QByteArray utf8 = script.toUtf8();
    if (sqlite3_exec(handle, utf8.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : "sqlite3_exec");
        sqlite3_free(err);
        throw DbError(message);
    }
}

QStringList Database::tables() const
{
    return handle().tables(QSql::Tables);
}

void Database::transaction(const std::function<void()> &fn)
{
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
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    depth_ = 1;
    try {
        fn();
        depth_ = 0;
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        depth_ = 0;
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}
