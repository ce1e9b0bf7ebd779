/*
 * Decides where a book lives and opens it there. of looks for pgbook.conf in the data folder: when
 * it is absent the book is SQLite's data.dat, when it parses the book is PostgreSQL with that
 * PgConnection, and otherwise the folder is Invalid. parse and toText handle the same key=value
 * text. parse refuses passwords, unknown keys and values that contain characters outside
 * plainValue's set. write saves toText through QSaveFile, and openMain calls the matching Database
 * open.
 */
#include "store/booklocation.h"

#include "store/database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
// A value libpq reads from a conninfo text may not hold blanks or quotes here.
bool plainValue(const QString &v)
{
    // The pattern allows ASCII letters, digits, _ . : - / and any non-ASCII character. Blanks,
    // quotes and '=' are rejected, and an empty value matches.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.:\\-/\\x{80}-\\x{10FFFF}]*$"));
    return plain.match(v).hasMatch();
}
} // namespace

std::optional<PgConnection> PgConnection::parse(const QString &text, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<PgConnection> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    PgConnection c;
    const QStringList lines = text.split(u'\n');
    // A line may hold several pairs separated by whitespace; for example, "host=db1 port=5433"
    // yields two pairs.
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        for (const QString &pair :
             line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            // eq is -1 when the pair has no '=' and 0 when the pair starts with '=', and both
            // cases are refused.
            if (eq <= 0)
                return fail(QStringLiteral("连接设置“%1”不是“名称=值”的形式。").arg(pair));
            // Keys are lowercased, so "Host=" is accepted; values keep their case. A second '='
            // stays in the value and then fails plainValue.
            const QString key = pair.left(eq).trimmed().toLower();
            const QString value = pair.mid(eq + 1).trimmed();
            if (key == u"password")
                return fail(QStringLiteral("连接设置中不能写密码。请把密码放在 ~/.pgpass 或服务文件中。"));
            if (!plainValue(value))
                return fail(QStringLiteral("连接设置“%1”的值含有不允许的字符。").arg(key));
            if (key == u"host") {
                c.host = value;
            } else if (key == u"port") {
                bool ok = false;
                const int port = value.toInt(&ok);
                // For example, "port=0", "port=70000" and "port=abc" are all refused.
                if (!ok || port <= 0 || port > 65535)
                    return fail(QStringLiteral("端口“%1”不是有效的端口号。").arg(value));
                c.port = port;
            } else if (key == u"dbname") {
                c.dbname = value;
            } else if (key == u"user") {
                c.user = value;
            } else if (key == u"sslmode") {
                static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                               QStringLiteral("prefer"),    QStringLiteral("require"),
                                               QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
                // sslmode is matched case-sensitively against the six listed modes.
                if (!modes.contains(value))
                    return fail(QStringLiteral("sslmode“%1”无效。").arg(value));
                c.sslmode = value;
            } else {
                // When a key repeats, its later value overwrites the earlier one.
                return fail(QStringLiteral("不认识的连接设置“%1”。").arg(key));
            }
        }
    }
    // dbname is the only required key; the other fields stay empty or 0, and toText and describe
    // skip them.
    if (c.dbname.isEmpty())
        return fail(QStringLiteral("连接设置中缺少数据库名（dbname）。"));
    return c;
}

QString PgConnection::toText() const
{
    QString s;
    if (!host.isEmpty())
        s += QStringLiteral("host=") + host + u'\n';
    // A port of 0 means none was given, so no port line is written.
    if (port > 0)
        s += QStringLiteral("port=") + QString::number(port) + u'\n';
    s += QStringLiteral("dbname=") + dbname + u'\n';
    if (!user.isEmpty())
        s += QStringLiteral("user=") + user + u'\n';
    if (!sslmode.isEmpty())
        s += QStringLiteral("sslmode=") + sslmode + u'\n';
    return s;
}

QString PgConnection::describe() const
{
    QString s = dbname;
    // For example, dbname "ledger" with host "db1" and no port gives "ledger @ db1", while with
    // neither a host nor a port the result is just "ledger".
    if (!host.isEmpty() || port > 0)
        // No host: libpq's local socket, not a network connection to localhost.
        s += QStringLiteral(" @ ") + (host.isEmpty() ? QStringLiteral("本机") : host)
             + (port > 0 ? u':' + QString::number(port) : QString());
    return s;
}

BookLocation::Kind BookLocation::of(const QString &folder, PgConnection *connection, QString *error)
{
    QFile f(QDir(folder).filePath(PgFile));
    // When the file is absent, the result is Sqlite and error is left untouched.
    if (!f.exists())
        return Kind::Sqlite;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取 %1。").arg(f.fileName());
        return Kind::Invalid;
    }
    // A few lines; anything longer is not ours.
    const QByteArray bytes = f.read(64 * 1024);
    const auto c = PgConnection::parse(QString::fromUtf8(bytes), error);
    if (!c)
        return Kind::Invalid;
    if (connection)
        *connection = *c;
    return Kind::Postgres;
}

bool BookLocation::openMain(Database &db, const QString &folder, QString *error)
{
    PgConnection pg;
    switch (of(folder, &pg, error)) {
    // For Invalid, of has already filled error, so the result here is simply false.
    case Kind::Postgres: return db.openPostgres(pg, error);
    case Kind::Sqlite: return db.open(QDir(folder).filePath(QStringLiteral("data.dat")), error);
    case Kind::Invalid: break;
    }
    return false;
}

bool BookLocation::write(const QString &folder, const PgConnection &connection, QString *error)
{
    QDir().mkpath(folder);
    // QSaveFile writes to a temporary file and replaces pgbook.conf only on commit, so a failed
    // write leaves the old file intact.
    QSaveFile f(QDir(folder).filePath(PgFile));
    if (!f.open(QIODevice::WriteOnly) || f.write(connection.toText().toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入 %1。").arg(f.fileName());
        return false;
    }
    return true;
}
