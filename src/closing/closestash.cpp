/*
 * Saves and puts back the rows a month-end close overwrites, storing each table's rows as one JSON
 * array in customer_yjundo. keep() writes one row per kept table with yjid NULL, and attach() then
 * files those rows under the close's key. restore() rewrites the tables from the rows filed under
 * a key and drops the stash table once nothing is left in it, while clear() drops it outright.
 * Each statement is built in a PostgreSQL or an SQLite form, chosen by db.isPostgres().
 */
#include "closing/closestash.h"

#include <QStringList>

#include "store/database.h"

namespace {
const QString Table = QStringLiteral("customer_yjundo");

// A table and its columns, in the order their values sit in each stored JSON array. keep and
// restore both read this one list, and restore takes the values back by position.
struct Kept {
    const char *table;
    const char *columns;
};
// Values pass through JSON inside SQLite, so texts, numbers and NULLs come
// back as the engine held them.
const Kept KeptTables[] = {
    {"customer_wlz", "单位全名,应收款,应付款,wldwid"},
    {"customer_stats_xsybb", "spname,selfid,parentid,cs,xscount,xsjj,xsje,lr,xscounthj,xsjjhj,xsjehj,lrhj"},
    {"setting", "setname,restr"},
};
// Only these two setting rows are kept and put back; every other setting is left alone.
const char *const KeptSettings = "setname in ('lastjc','jccount')";

// PostgreSQL: each value of a JSON array row typed as the column it goes to.
QString pgRecord(const QString &table, const QString &columns)
{
    QStringList pairs, out;
    const QStringList list = columns.split(u',');
    for (int i = 0; i < list.size(); ++i) {
        pairs << QStringLiteral("'%1', e.v->%2").arg(list[i]).arg(i);
        out << QStringLiteral("r.") + list[i];
    }
    return QStringLiteral("select %1 from json_array_elements(cast(? as json)) with ordinality e(v, k),"
                          " json_populate_record(null::%2, json_build_object(%3)) r order by e.k")
        .arg(out.join(u','), table, pairs.join(u','));
}

// For "a,b" this yields json_extract(value,'$[0]'),json_extract(value,'$[1]').
QString extractColumns(const QString &columns)
{
    QStringList out;
    const QStringList list = columns.split(u',');
    for (int i = 0; i < list.size(); ++i)
        out << QStringLiteral("json_extract(value,'$[%1]')").arg(i);
    return out.join(u',');
}
} // namespace

void CloseStash::keep(Database &db)
{
    db.execScript(
        QStringLiteral("create table if not exists %1 (yjid INTEGER, tablename TEXT, rowsjson TEXT)")
            .arg(Table));
    // Rows left unfiled by an earlier keep with no attach are dropped, so only this call's rows
    // have a NULL yjid.
    db.exec(QStringLiteral("delete from %1 where yjid is null").arg(Table));
    for (const Kept &k : KeptTables) {
        const QString table = QString::fromUtf8(k.table);
        const QString columns = QString::fromUtf8(k.columns);
        const QString where =
            table == u"setting" ? QStringLiteral(" where ") + QLatin1String(KeptSettings) : QString();
        // Rows are aggregated in rowid order. On PostgreSQL, coalesce turns an empty table's NULL
        // json_agg into '[]'.
        const QString sql =
            db.isPostgres()
                ? QStringLiteral("insert into %1(yjid,tablename,rowsjson) select ?, ?, "
                                 "coalesce(json_agg(json_build_array(%2) order by rowid), '[]') from %3%4")
                : QStringLiteral("insert into %1(yjid,tablename,rowsjson) select ?, ?, json_group_array(j) "
                                 "from (select json_array(%2) as j from %3%4 order by rowid)");
        // The first bound value is a typed NULL, so the new rows stay unfiled until attach() gives
        // them a key.
        db.exec(sql.arg(Table, columns, table, where), {QVariant(QMetaType::fromType<qint64>()), table});
    }
}

void CloseStash::attach(Database &db, qint64 closeKey)
{
    // Rows already filed under this key are removed first, so each key holds one set of kept
    // tables.
    db.exec(QStringLiteral("delete from %1 where yjid=?").arg(Table), {closeKey});
    db.exec(QStringLiteral("update %1 set yjid=? where yjid is null").arg(Table), {closeKey});
}

bool CloseStash::restore(Database &db, qint64 closeKey)
{
    // A book without the stash table has nothing to restore, and nothing is changed.
    if (!db.tables().contains(Table))
        return false;
    const Rows kept =
        db.select(QStringLiteral("select tablename, rowsjson from %1 where yjid=?").arg(Table), {closeKey});
    if (kept.isEmpty())
        return false;
    for (const Kept &k : KeptTables) {
        const QString table = QString::fromUtf8(k.table);
        const QString columns = QString::fromUtf8(k.columns);
        QString json;
        // The row whose tablename matches supplies the JSON; if several match, the last one read
        // is used.
        for (const Row &r : kept) {
            if (r.text(QStringLiteral("tablename")) == table)
                json = r.text(QStringLiteral("rowsjson"));
        }
        if (table == u"setting" && db.isPostgres()) {
            db.exec(QStringLiteral(
                        "update setting set restr=(select e->>1 from json_array_elements(cast(? as json)) e "
                        "where e->>0=setting.setname) where ")
                        + QLatin1String(KeptSettings)
                        + QStringLiteral(
                            " and setname in (select e->>0 from json_array_elements(cast(? as json)) e)"),
                    {json, json});
            continue;
        }
        if (table == u"setting") {
            // The keys stay where they are; only their values go back.
            db.exec(
                QStringLiteral(
                    "update setting set restr=(select json_extract(value,'$[1]') from json_each(?) "
                    "where json_extract(value,'$[0]')=setting.setname) where ")
                    + QLatin1String(KeptSettings)
                    + QStringLiteral(" and setname in (select json_extract(value,'$[0]') from json_each(?))"),
                {json, json});
            continue;
        }
        // These tables are replaced wholesale: emptied, then refilled in the stored order.
        db.exec(QStringLiteral("delete from ") + table);
        db.exec(db.isPostgres()
                    ? QStringLiteral("insert into %1(%2) ").arg(table, columns) + pgRecord(table, columns)
                    : QStringLiteral("insert into %1(%2) select %3 from json_each(?) order by key")
                          .arg(table, columns, extractColumns(columns)),
                {json});
    }
    // Once this close's rows are gone, the table is dropped if no other close has anything kept,
    // so it exists only while something is kept.
    db.exec(QStringLiteral("delete from %1 where yjid=?").arg(Table), {closeKey});
    if (db.selectOne(QStringLiteral("select 1 from %1 limit 1").arg(Table)).isNull())
        db.execScript(QStringLiteral("drop table %1").arg(Table));
    return true;
}

void CloseStash::clear(Database &db)
{
    db.execScript(QStringLiteral("drop table if exists %1").arg(Table));
}
