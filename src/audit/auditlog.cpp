/*
 * Reads the operation log for its window: a filtered list, the distinct users and a table shape
 * for export. It also phrases the chain check as a message. When the book has no log table, the
 * read functions return empty lists instead of querying. Filters become extra "and" clauses with
 * bound values.
 */
#include "audit/auditlog.h"

#include "audit/audit.h"
#include "store/database.h"

QList<AuditLog::Entry> AuditLog::list(const Database &db, const Filter &f)
{
    QList<Entry> out;
    if (!db.hasTable(QStringLiteral("customer_czrz")))
        return out;
    // "where 1=1" lets every filter below simply add " and …".
    QString sql = QStringLiteral("select 编号,itime,czy,kind,object,detail from customer_czrz where 1=1");
    QVariantList params;
    // Stamps are "yyyy-MM-dd HH:mm:ss", so text order is time order.
    if (f.from.isValid()) {
        sql += QStringLiteral(" and itime>=?");
        // The start day is bound as "yyyy-MM-dd", which sorts at or before every stamp of that day
        // because each stamp starts with it.
        params << f.from.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (f.to.isValid()) {
        sql += QStringLiteral(" and itime<?");
        // The upper bound is the day after the end date and is exclusive, so every stamp of the
        // end day itself still compares lower and is included.
        params << f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (!f.user.isEmpty()) {
        sql += QStringLiteral(" and czy=?");
        params << f.user;
    }
    if (!f.kind.isEmpty()) {
        sql += QStringLiteral(" and kind=?");
        params << f.kind;
    }
    if (!f.text.isEmpty()) {
        sql += QStringLiteral(" and (instr(object,?)>0 or instr(detail,?)>0)");
        // The search text is bound twice, once for each placeholder.
        params << f.text << f.text;
    }
    // Key order is the order in which the chain was written.
    sql += QStringLiteral(" order by 编号");
    db.forEach(sql, params, [&](const QSqlQuery &q) {
        out << Entry{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(),   q.value(4).toString(), q.value(5).toString()};
    });
    return out;
}

QStringList AuditLog::users(const Database &db)
{
    QStringList out;
    if (!db.hasTable(QStringLiteral("customer_czrz")))
        return out;
    // Each user appears once, sorted, and can be matched exactly by the czy filter.
    for (const Row &r : db.select(QStringLiteral("select distinct czy from customer_czrz order by czy")))
        out << r.text(QStringLiteral("czy"));
    return out;
}

TableShape AuditLog::shape(const QList<Entry> &entries)
{
    TableShape t;
    t.title = QStringLiteral("操作日志");
    t.headings = {QStringLiteral("序号"),     QStringLiteral("时间"), QStringLiteral("操作员"),
                  QStringLiteral("操作类型"), QStringLiteral("对象"), QStringLiteral("内容")};
    for (const Entry &e : entries)
        t.rows << QStringList{QString::number(e.key), e.time, e.user, e.kind, e.object, e.detail};
    return t;
}

QString AuditLog::checkText(const Database &db)
{
    return checkText(Audit::check(db));
}

QString AuditLog::checkText(const Audit::ChainCheck &c)
{
    // Order matters: whole first, then deletion at the end, then a break inside the chain.
    if (c.whole())
        return QStringLiteral("日志完整，共 ") + QString::number(c.entries) + QStringLiteral(" 条记录。");
    if (c.newestMissing)
        return QStringLiteral("日志已被改动：第 ") + QString::number(c.firstBroken)
               + QStringLiteral(" 号及以后的最新记录已被删除。");
    return QStringLiteral("日志已被改动：第 ") + QString::number(c.firstBroken)
           + QStringLiteral(" 号记录或其前一条记录被修改或删除，链条从此处断开。");
}
