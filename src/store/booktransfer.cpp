/*
 * Copies a book from a source SQLite file or PostgreSQL database into a new target. openSource
 * pins the source in one read-only snapshot. copy or replace then opens the target, lays out its
 * schema inside target.transaction, and calls copyTables. copyTables creates the tables the schema
 * lacks, streams rows over for the columns both sides share, and finally raises each auto key to
 * the highest value the source handed out. A DbError rolls the whole target back, and a failed
 * SQLite target has its new files removed. afterTable, when set, is called inside the transaction
 * after each table.
 */
#include "store/booktransfer.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include "store/bookcheck.h"
#include "store/bookfactory.h"
#include "store/database.h"
#include "store/files.h"

namespace {
// SQLite's own bookkeeping, not the book's.
bool internal(const QString &table)
{
    // Such tables (sqlite_sequence among them) are skipped by copyTables; sequence values come
    // over separately through keysHandedOut.
    return table.startsWith(u"sqlite_");
}

// A table's name as SQL takes it: a month-end close names its archives
// with '#' ("customer_yjxsybb_2026#12#1_2026#12#31").
QString quotedName(const QString &table)
{
    // Embedded quotes are doubled: a"b becomes "a""b".
    return u'"' + QString(table).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A CREATE TABLE for a table the delivered schema does not have (archives a
// close leaves, the undo stash), in the target's dialect.
QString createOf(const Database &from, const QString &table)
{
    // A SQLite source yields its stored CREATE text as it is; a PostgreSQL source is rebuilt
    // column by column from information_schema.
    if (!from.isPostgres()) {
        return from
            .selectOne(QStringLiteral("select sql from sqlite_master where type='table' and name=?"), {table})
            .text(QStringLiteral("sql"));
    }
    QStringList columns;
    for (const Row &r :
         from.select(QStringLiteral("select column_name as n, data_type as t, column_default as d"
                                    " from information_schema.columns where table_schema=current_schema()"
                                    " and table_name=? order by ordinal_position"),
                     {table})) {
        const QString name = r.text(QStringLiteral("n"));
        const QString type = r.text(QStringLiteral("t"));
        // A serial column's default reads like nextval('t_id_seq'::regclass).
        const bool serial = r.text(QStringLiteral("d")).startsWith(u"nextval(");
        // A serial column named rowid is dropped from the definition; a SQLite table has an
        // implicit rowid of its own.
        if (name == u"rowid" && serial)
            continue;
        // Any other type not matched below, such as varchar or date, falls through to TEXT;
        // numeric becomes REAL.
        if (serial)
            columns << name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        else if (type == u"bigint" || type == u"integer" || type == u"smallint")
            columns << name + QStringLiteral(" INTEGER");
        else if (type == u"double precision" || type == u"real" || type == u"numeric")
            columns << name + QStringLiteral(" REAL");
        else
            columns << name + QStringLiteral(" TEXT");
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedName(table), columns.join(QStringLiteral(", ")));
}

// The largest key each auto key has handed out, by table.
QHash<QString, qint64> keysHandedOut(const Database &db)
{
    // SQLite names are lowercased here so the lower(name) match in copyTables finds them;
    // PostgreSQL names are kept as the catalogue gives them.
    QHash<QString, qint64> out;
    if (!db.isPostgres()) {
        if (db.hasTable(QStringLiteral("sqlite_sequence")))
            for (const Row &r : db.select(QStringLiteral("select name, seq from sqlite_sequence")))
                out.insert(r.text(QStringLiteral("name")).toLower(), r.integer(QStringLiteral("seq")));
        return out;
    }
    for (const Row &r : db.select(QStringLiteral(
             "select table_name as t, pg_get_serial_sequence(quote_ident(table_name), column_name) as s"
             " from information_schema.columns where table_schema=current_schema()"
             " and column_default like 'nextval(%' and column_name<>'rowid'"))) {
        // The sequence's name comes quoted from the catalogue.
        const Row v = db.selectOne(
            QStringLiteral("select case when is_called then last_value else last_value-1 end as v from ")
            + r.text(QStringLiteral("s")));
        // When is_called is false, last_value has not been handed out yet, so one less is used. A
        // fresh sequence with last_value 1 gives 0 and is left out.
        if (v.integer(QStringLiteral("v")) > 0)
            out.insert(r.text(QStringLiteral("t")), v.integer(QStringLiteral("v")));
    }
    return out;
}

void copyTables(Database &from, Database &to)
{
    const QStringList targetTables = to.tables();
    // Names are compared lowercased, so Customer in the source finds customer in the target.
    QSet<QString> present;
    for (const QString &t : targetTables)
        present.insert(t.toLower());
    for (const QString &table : from.tables()) {
        if (internal(table))
            continue;
        // execScript goes through the target's own execution path, including any adaptation it
        // applies for PostgreSQL.
        if (!present.contains(table.toLower()))
            to.execScript(createOf(from, table));
        const QStringList source = from.columns(table);
        const QStringList target = to.columns(table);
        QStringList columns;
        // Only columns both sides have are copied; a column the target lacks is dropped.
        for (const QString &c : source)
            if (target.contains(c, Qt::CaseInsensitive))
                columns << c;
        // A table with no shared column is skipped whole, and afterTable is not called for it.
        if (columns.isEmpty())
            continue;
        const QString list = columns.join(u',');
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // rowid on SQLite and the serial key on PostgreSQL; with neither, the rows come in
        // whatever order the engine gives.
        const QString order = from.rowOrder(table);
        const QString select = QStringLiteral("select %1 from %2%3")
                                   .arg(list, quotedName(table),
                                        order.isEmpty() ? QString() : QStringLiteral(" order by ") + order);
        const QString insert =
            QStringLiteral("insert into %1(%2) values(%3)").arg(quotedName(table), list, marks.join(u','));
        // forEach streams one source row at a time instead of loading the table. Each insert runs
        // inside the target's transaction, so exec does not retry it alone.
        from.forEach(select, {}, [&](const QSqlQuery &q) {
            QVariantList values;
            values.reserve(columns.size());
            for (int i = 0; i < columns.size(); ++i)
                values << q.value(i);
            to.exec(insert, values);
        });
        if (BookTransfer::afterTable)
            BookTransfer::afterTable(table);
    }
    // Applied after the rows, because rows inserted with explicit keys do not move a PostgreSQL
    // sequence forward.
    const QHash<QString, qint64> handed = keysHandedOut(from);
    if (to.isPostgres()) {
        for (auto it = handed.constBegin(); it != handed.constEnd(); ++it) {
            const Row key =
                to.selectOne(QStringLiteral("select column_name as c from information_schema.columns"
                                            " where table_schema=current_schema() and table_name=?"
                                            " and column_default like 'nextval(%' and column_name<>'rowid'"),
                             {it.key()});
            // A table without a serial column in the target has nothing to set.
            if (key.isNull())
                continue;
            to.selectOne(QStringLiteral(
                             "select setval(cast(pg_get_serial_sequence(quote_ident(?), ?) as regclass), ?)"),
                         {it.key(), key.text(QStringLiteral("c")), it.value()});
        }
        to.execScript(Dialect::resyncKeys());
        // Statistics for the planner at once: until autovacuum comes round, a
        // freshly loaded table is planned as an empty one (whole scans).
        to.exec(QStringLiteral("analyze"));
    } else {
        for (auto it = handed.constBegin(); it != handed.constEnd(); ++it)
            to.exec(QStringLiteral("update sqlite_sequence set seq=max(seq, ?) where lower(name)=?"),
                    {it.value(), it.key()});
    }
}

// The source in one read-only snapshot, held until the connection closes.
bool openSource(Database &db, const BookTransfer::Place &p, QString *error)
{
    // A folder source opens its main book file; a PostgreSQL source uses the connection.
    if (!(p.pg ? db.openPostgres(*p.pg, error) : db.open(QDir(p.folder).filePath(Files::MainBook), error)))
        return false;
    try {
        if (p.pg) {
            // Repeatable read keeps one snapshot for the whole transaction, and read only refuses
            // any write through it.
            db.exec(QStringLiteral("begin transaction isolation level repeatable read read only"));
        } else {
            // A read transaction in SQLite takes its snapshot at the first read.
            db.exec(QStringLiteral("begin"));
            // This first read fixes the snapshot now, so everything read afterwards sees the book
            // as it stood at this point.
            db.selectOne(QStringLiteral("select count(*) from sqlite_master"));
        }
    } catch (const DbError &e) {
        // The connection is left open on failure; the Database destructor closes it.
        if (error)
            *error = QStringLiteral("无法读取来源帐本：") + e.message();
        return false;
    }
    return true;
}

// Ends the snapshot; nothing was written through it.
void closeSource(Database &db)
{
    try {
        // A rollback error is swallowed so that close still runs.
        if (db.isOpen())
            db.exec(QStringLiteral("rollback"));
    } catch (const DbError &) {
    }
    db.close();
}
} // namespace

// Empty unless a test sets it; copyTables checks it before each call.
std::function<void(const QString &table)> BookTransfer::afterTable;

QString BookTransfer::Place::describe() const
{
    return pg ? QStringLiteral("PostgreSQL ") + pg->describe() : QDir::toNativeSeparators(folder);
}

std::optional<BookTransfer::Place> BookTransfer::place(const QString &text, QString *error)
{
    Place p;
    // Any '=' makes the text a connection string, even a folder path that contains one.
    if (text.contains(u'=')) {
        p.pg = PgConnection::parse(text, error);
        if (!p.pg)
            return std::nullopt;
        return p;
    }
    if (text.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("没有给出数据文件夹或数据库连接。");
        return std::nullopt;
    }
    // A relative path is resolved against the current directory.
    p.folder = QDir(text).absolutePath();
    PgConnection pg;
    switch (BookLocation::of(p.folder, &pg, error)) {
    case BookLocation::Kind::Invalid: return std::nullopt;
    // The folder names a PostgreSQL book, and its connection is taken in place of the folder.
    case BookLocation::Kind::Postgres: p.pg = pg; break;
    case BookLocation::Kind::Sqlite: break;
    }
    return p;
}

bool BookTransfer::copy(const Place &from, const Place &to, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    Database source(QStringLiteral("transfer_from"));
    // The source is opened first, so a bad source fails before anything at the target is touched.
    if (!openSource(source, from, error))
        return false;
    Database target(QStringLiteral("transfer_to"));
    const QString mainPath = to.pg ? QString() : QDir(to.folder).filePath(Files::MainBook);
    const QString serverPath = to.pg ? QString() : QDir(to.folder).filePath(Files::ServerBook);
    if (to.pg) {
        if (!target.openPostgres(*to.pg, error))
            return false;
        // An existing table here means refusal before the transaction starts, so nothing is
        // written.
        if (!BookFactory::isEmpty(target)) {
            closeSource(source);
            return fail(QStringLiteral("目标数据库 %1 不是空的，没有复制。").arg(to.pg->describe()));
        }
    } else {
        // Returns before the cleanup below, so existing files in the folder are never removed.
        if (QFile::exists(mainPath) || QFile::exists(serverPath))
            return fail(QStringLiteral("目标文件夹 %1 中已有帐本，没有复制。").arg(to.describe()));
        // Its result is not checked; a folder that cannot be made shows up as the open failing.
        QDir().mkpath(to.folder);
        // create lets open make a new, empty file without the header check.
        if (!target.open(mainPath, error, true))
            return false;
    }
    bool ok = false;
    try {
        // Schema and rows go in one transaction: a DbError from either rolls everything back, and
        // the target has no tables.
        target.transaction([&] {
            if (to.pg) {
                BookFactory::layOutPostgres(target, false);
            } else {
                target.execScript(BookFactory::schemaScript());
                // Stamps the identifiers BookCheck expects on a book.
                target.exec(QStringLiteral("PRAGMA application_id=%1").arg(BookCheck::ApplicationId));
                target.exec(QStringLiteral("PRAGMA user_version=%1").arg(BookCheck::UserVersion));
            }
            copyTables(source, target);
        });
        // The server book is made only after the commit and only for a folder target; if that
        // fails, ok stays false and createServerBook's error remains.
        ok = to.pg || BookFactory::createServerBook(serverPath, error);
    } catch (const DbError &e) {
        if (error)
            *error = QStringLiteral("复制没有完成，目标没有改变：%1").arg(e.message());
    }
    // The target is closed before its files are removed below.
    target.close();
    closeSource(source);
    if (!ok && !to.pg) {
        // The folder that mkpath made is left in place.
        for (const QString &f :
             {mainPath, serverPath, mainPath + QStringLiteral("-wal"), mainPath + QStringLiteral("-shm")})
            QFile::remove(f);
    }
    return ok;
}

bool BookTransfer::replace(const Place &from, const PgConnection &to, QString *error)
{
    Database source(QStringLiteral("transfer_from"));
    if (!openSource(source, from, error))
        return false;
    Database target(QStringLiteral("transfer_to"));
    // Unlike in copy, the source is closed here explicitly before returning.
    if (!target.openPostgres(to, error)) {
        closeSource(source);
        return false;
    }
    bool ok = false;
    try {
        // PostgreSQL drops and makes tables inside a transaction: a failure
        // anywhere leaves the old book as it was.
        target.transaction([&] {
            for (const QString &table : target.tables()) {
                QString quoted = table;
                quoted.replace(u'"', QStringLiteral("\"\""));
                // cascade also drops objects that depend on the table, so the drops succeed in any
                // order.
                target.execScript(QStringLiteral("drop table \"%1\" cascade").arg(quoted));
            }
            BookFactory::layOutPostgres(target, false);
            copyTables(source, target);
        });
        // Set only once the transaction has committed.
        ok = true;
    } catch (const DbError &e) {
        if (error)
            *error = QStringLiteral("恢复没有完成，数据库中的帐本没有改变：%1").arg(e.message());
    }
    target.close();
    closeSource(source);
    return ok;
}
