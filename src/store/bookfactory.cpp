/*
 * Creates new books from the SQL scripts compiled into the schema resource. createFrom builds each
 * SQLite file by running its scripts in one transaction on a temporary file, then renames that
 * file into place only on success. The main book also gets the application_id and user_version
 * mark that BookCheck looks for. For PostgreSQL, layOutPostgres runs the server functions, the
 * schema, the optional delivered rows and the key resync in one transaction. ensureServerFunctions
 * reruns the function script only when fewer of its functions are found than the script defines.
 */
#include "store/bookfactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "store/bookcheck.h"
#include "store/booklocation.h"
#include "store/database.h"

static void initSchemaResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper sits outside it. The
    // wrapper registers the schema resource so that ":/schema/" paths resolve.
    Q_INIT_RESOURCE(schema);
}

namespace {

QString resourceText(const QString &name)
{
    initSchemaResources();
    QFile f(QStringLiteral(":/schema/") + name);
    // A resource that is missing yields an empty script rather than an error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool createFrom(const QString &path, const QStringList &scripts, QString *error)
{
    // An existing file counts as success and is left untouched.
    if (QFileInfo::exists(path))
        return true;
    // Build under a temporary name so that a failure never leaves half a book.
    const QString tmp = path + QStringLiteral(".new");
    // Clears a leftover temporary file from an earlier failed attempt, so the build starts from an
    // empty file.
    QFile::remove(tmp);
    bool ok = false;
    {
        // The path is part of the connection name, so two books being built at once use different
        // connections.
        Database db(QStringLiteral("bookfactory_") + path);
        if (!db.open(tmp, error, true))
            return false;
        try {
            db.transaction([&] {
                for (const QString &s : scripts)
                    db.execScript(s);
            });
            ok = true;
        } catch (const DbError &e) {
            if (error)
                *error = e.message();
        }
        db.close();
    }
    // Removes any -wal and -shm side files of the temporary name, which would otherwise be left
    // beside it after the rename.
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    if (!ok || !QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        // The "cannot write" text is set only when the scripts succeeded and the rename failed; a
        // script failure keeps the DbError message.
        if (ok && error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool BookFactory::createMainBook(const QString &path, QString *error)
{
    // The mark is the last script, so a file carries it only once the schema and the delivered
    // rows are in.
    const QString mark = QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2;")
                             .arg(BookCheck::ApplicationId)
                             .arg(BookCheck::UserVersion);
    return createFrom(
        path,
        {resourceText(QStringLiteral("schema.sql")), resourceText(QStringLiteral("delivered.sql")), mark},
        error);
}

bool BookFactory::createServerBook(const QString &path, QString *error)
{
    return createFrom(path, {resourceText(QStringLiteral("sdata.sql"))}, error);
}

bool BookFactory::createDataFolder(const QString &folder, QString *error)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    // sdata.dat is created only after data.dat succeeds. A failed mkpath shows up as a failed open
    // of the first file.
    return createMainBook(dir.filePath(QStringLiteral("data.dat")), error)
           && createServerBook(dir.filePath(QStringLiteral("sdata.dat")), error);
}

QString BookFactory::schemaScript()
{
    return resourceText(QStringLiteral("schema.sql"));
}

bool BookFactory::isEmpty(const Database &db)
{
    return db.tables().isEmpty();
}

void BookFactory::layOutPostgres(Database &db, bool delivered)
{
    db.transaction([&] {
        db.execScript(Dialect::serverFunctions());
        db.execScript(resourceText(QStringLiteral("schema.sql")));
        if (delivered)
            db.execScript(resourceText(QStringLiteral("delivered.sql")));
        db.execScript(Dialect::resyncKeys());
    });
}

void BookFactory::ensureServerFunctions(Database &db)
{
    const QString script = Dialect::serverFunctions();
    static const QRegularExpression made(
        QStringLiteral("CREATE OR REPLACE (?:FUNCTION|AGGREGATE) (\\w+)\\("));
    QStringList names;
    int count = 0;
    // count counts every match, repeats included, while names is de-duplicated before the query.
    // The names are bound as one compact JSON array.
    for (auto it = made.globalMatch(script); it.hasNext(); ++count)
        names << it.next().captured(1);
    names.removeDuplicates();
    const Row present = db.selectOne(
        QStringLiteral("select count(*) as n from pg_proc p join pg_namespace s on s.oid=p.pronamespace"
                       " where s.nspname=current_schema() and p.proname in (")
            + Dialect::boundTexts(db.engine()) + u')',
        {QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact))});
    // When at least count matching functions exist, nothing runs. Otherwise the whole script runs
    // again; its CREATE OR REPLACE statements let functions that already exist be replaced.
    if (present.integer(QStringLiteral("n")) >= count)
        return;
    db.transaction([&] { db.execScript(script); });
}

bool BookFactory::createPostgresBook(const PgConnection &connection, QString *error)
{
    Database db(QStringLiteral("bookfactory_pg_") + connection.describe());
    if (!db.openPostgres(connection, error))
        return false;
    try {
        // A database that already holds tables is refused, so the delivered rows never mix with
        // existing tables.
        if (!isEmpty(db)) {
            if (error)
                *error = QStringLiteral("数据库 %1 中已有数据表，不能在其中建立新帐本。")
                             .arg(connection.describe());
            return false;
        }
        layOutPostgres(db);
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}
