/*
 * Names the rights flags and moves them between the `customer_qx` table and a Rights set. allFlags
 * lists the columns every book has and addedFlags those that ensureAddedColumns adds to a book
 * that lacks them. setAdded changes one added flag for one user inside a transaction and writes an
 * audit entry only when the value really changes. load reads a user's row into a Rights set with
 * its own statement; all builds a set with every flag on, without touching the database.
 */
#include "users/rights.h"

#include <QSqlError>

#include "audit/audit.h"
#include "store/database.h"

// Built once on first call and returned by reference; load tests the flags in this order.
const QStringList &Rights::allFlags()
{
    static const QStringList flags = {
        QStringLiteral("ckkxxx"), QStringLiteral("wdkh"), QStringLiteral("khgltjbb"),
        QStringLiteral("jhd"), QStringLiteral("jhth"), QStringLiteral("fkd"),
        QStringLiteral("xsd"), QStringLiteral("xsth"), QStringLiteral("skd"),
        QStringLiteral("byd"), QStringLiteral("xjfy"), QStringLiteral("ybfy"),
        QStringLiteral("qtsr"), QStringLiteral("gztzcl"), QStringLiteral("yjs"),
        QStringLiteral("njs"), QStringLiteral("kjkm"), QStringLiteral("syb"),
        QStringLiteral("zczj"), QStringLiteral("sjbf"), QStringLiteral("sjhf"),
        QStringLiteral("xtsz"), QStringLiteral("sjwh"), QStringLiteral("bsd"),
        QStringLiteral("sczz"), QStringLiteral("sptj"), QStringLiteral("txzz"),
        QStringLiteral("gdzc"), QStringLiteral("zmgztjbb"), QStringLiteral("mjsr"),
        QStringLiteral("ksdhjl"), QStringLiteral("qcjz"), QStringLiteral("cgcz")};
    return flags;
}

// Only these names may be built into SQL as column names by ensureAddedColumns and setAdded.
const QStringList &Rights::addedFlags()
{
    static const QStringList flags = {
        QStringLiteral("yhdz"), // 银行对帐
        QStringLiteral("hczx"), // 红字冲销
        QStringLiteral("czrz"), // 操作日志
    };
    return flags;
}

// A flag outside the added list comes back unchanged, so an audit text then shows the bare column
// name.
QString Rights::labelOf(const QString &flag)
{
    if (flag == u"yhdz")
        return QStringLiteral("银行对帐");
    if (flag == u"hczx")
        return QStringLiteral("红字冲销");
    if (flag == u"czrz")
        return QStringLiteral("操作日志");
    return flag;
}

void Rights::ensureAddedColumns(Database &db)
{
    QStringList present;
    for (const Row &r : db.select(QStringLiteral("pragma table_info(customer_qx)")))
        present << r.text(QStringLiteral("name"));
    // Each missing column gets its own transaction: the column is added with default 0, then set
    // to 1 for rights rows whose number belongs to a member with pro 'sys'.
    for (const QString &f : addedFlags()) {
        if (present.contains(f))
            continue;
        // The name comes from the list above, never from input.
        db.transaction([&] {
            db.exec(QStringLiteral("alter table customer_qx add column %1 INTEGER DEFAULT 0").arg(f));
            db.exec(QStringLiteral("update customer_qx set %1=1 where xh in "
                                   "(select 职员编号 from customer_members where pro='sys')").arg(f));
        });
    }
}

void Rights::setAdded(Database &db, const QString &staffNo, const QString &flag, bool on)
{
    // Any other flag is ignored without a message, which also keeps arbitrary text out of the SQL
    // below.
    if (!addedFlags().contains(flag))
        return;
    db.transaction([&] {
        // Run first so the column named by flag exists before it is read and written.
        ensureAddedColumns(db);
        // A user with no rights row gets one, so the update below has a row to change.
        if (db.selectOne(QStringLiteral("select xh from customer_qx where xh=?"), {staffNo}).isNull())
            db.exec(QStringLiteral("insert into customer_qx(xh) values(?)"), {staffNo});
        // Read before the update so the audit compares old with new; coalesce turns a NULL into 0.
        const int was = db.selectOne(QStringLiteral("select coalesce(%1,0) as v from customer_qx where xh=?").arg(flag),
                                     {staffNo}).integer(QStringLiteral("v"));
        db.exec(QStringLiteral("update customer_qx set %1=? where xh=?").arg(flag), {on ? 1 : 0, staffNo});
        // Example: was 0 and on true gives false != true, so "：无 → 有" is recorded; setting a flag
        // to the value it already has records nothing.
        if ((was != 0) != on)
            Audit::record(db, Audit::Kind::RightsChange, staffNo,
                          labelOf(flag) + (on ? QStringLiteral("：无 → 有") : QStringLiteral("：有 → 无")));
    });
}

Rights Rights::load(const Database &db, const QString &staffNo)
{
    Rights r;
    // A statement of its own: a cached "select *" keeps the columns it was
    // prepared with, and an added flag's column may have come since.
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select * from customer_qx where xh=?"));
    q.addBindValue(staffNo);
    // A failed query throws DbError instead of returning empty rights.
    if (!q.exec())
        throw DbError(q.lastError().text());
    // No row for the user leaves every flag off.
    if (!q.next())
        return r;
    const Row row(q.record());
    for (const QString &f : allFlags() + addedFlags())
        if (row.flag(f))
            r.set_.insert(f);
    return r;
}

Rights Rights::all()
{
    Rights r;
    // Every flag of both lists is on.
    for (const QString &f : allFlags() + addedFlags())
        r.set_.insert(f);
    return r;
}
