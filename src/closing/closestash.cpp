#include "closing/closestash.h"

#include <QStringList>

#include "store/database.h"

namespace {
const QString Table = QStringLiteral("customer_yjundo");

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
const char *const KeptSettings = "setname in ('lastjc','jccount')";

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
    db.exec(QStringLiteral("delete from %1 where yjid is null").arg(Table));
    for (const Kept &k : KeptTables) {
        const QString table = QString::fromUtf8(k.table);
        const QString columns = QString::fromUtf8(k.columns);
        const QString where =
            table == u"setting" ? QStringLiteral(" where ") + QLatin1String(KeptSettings) : QString();
        db.exec(QStringLiteral("insert into %1(yjid,tablename,rowsjson) select ?, ?, json_group_array(j) "
                               "from (select %2 as j from %3%4 order by rowid)")
                    .arg(Table, QStringLiteral("json_array(") + columns + u')', table, where),
                {QVariant(QMetaType::fromType<qint64>()), table});
    }
}

void CloseStash::attach(Database &db, qint64 closeKey)
{
    db.exec(QStringLiteral("delete from %1 where yjid=?").arg(Table), {closeKey});
    db.exec(QStringLiteral("update %1 set yjid=? where yjid is null").arg(Table), {closeKey});
}

bool CloseStash::restore(Database &db, qint64 closeKey)
{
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
        for (const Row &r : kept) {
            if (r.text(QStringLiteral("tablename")) == table)
                json = r.text(QStringLiteral("rowsjson"));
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
        db.exec(QStringLiteral("delete from ") + table);
        db.exec(QStringLiteral("insert into %1(%2) select %3 from json_each(?) order by key")
                    .arg(table, columns, extractColumns(columns)),
                {json});
    }
    db.exec(QStringLiteral("delete from %1 where yjid=?").arg(Table), {closeKey});
    if (db.selectOne(QStringLiteral("select 1 from %1 limit 1").arg(Table)).isNull())
        db.execScript(QStringLiteral("drop table %1").arg(Table));
    return true;
}

void CloseStash::clear(Database &db)
{
    db.execScript(QStringLiteral("drop table if exists %1").arg(Table));
}
