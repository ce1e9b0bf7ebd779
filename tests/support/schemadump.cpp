/*
 * Reads the engine's catalog and formats each matching entry as "kind|name|table|definition",
 * dropping any name listed in except. Each engine gets its own SQL text, but both return the same
 * four columns, so the loop needs no branch.
 */
#include "support/schemadump.h"

#include "store/database.h"

QStringList schemaDump(const Database &db, const QString &namePattern, const QStringList &except)
{
    // On PostgreSQL a table's definition is built from its columns (name, type, default) in
    // ordinal order, alongside indexes and non-internal triggers. On SQLite the stored CREATE text
    // is used. Both queries order by name and then kind, so two equal schemas give equal lists.
    const QString sql =
        db.isPostgres()
            ? QStringLiteral(
                "select * from ("
                " select 'table' as kind, c.table_name as name, c.table_name as tbl,"
                "  string_agg(c.column_name || ' ' || c.data_type || ' ' || coalesce(c.column_default, ''),"
                "   ', ' order by c.ordinal_position) as def"
                " from information_schema.columns c where c.table_schema=current_schema()"
                " group by c.table_name"
                " union all select 'index', indexname, tablename, indexdef from pg_indexes"
                "  where schemaname=current_schema()"
                " union all select 'trigger', t.tgname, cast(cast(t.tgrelid as regclass) as text),"
                "  pg_get_triggerdef(t.oid) from pg_trigger t where not t.tgisinternal) s"
                " where (name like ? or tbl like ?) order by name, kind")
            : QStringLiteral("select type as kind, name, tbl_name as tbl, sql as def from sqlite_master"
                             " where (name like ? or tbl_name like ?) order by name, kind");
    QStringList out;
    // The pattern is bound twice, once for the object's name and once for its table, so an index
    // or trigger also matches through its table.
    for (const Row &r : db.select(sql, {namePattern, namePattern})) {
        const QString name = r.text(QStringLiteral("name"));
        if (except.contains(name))
            continue;
        out << r.text(QStringLiteral("kind")) + u'|' + name + u'|' + r.text(QStringLiteral("tbl")) + u'|'
                   + r.text(QStringLiteral("def"));
    }
    return out;
}
