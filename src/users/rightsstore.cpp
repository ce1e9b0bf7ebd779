/*
 * Keeps the rights flags in `customer_qx`. ensureAddedColumns gives an older book the columns of
 * the added flags, set on only for the super user's rows. setAdded calls it inside its transaction
 * before writing one flag, then audits real changes; load reads one user's row into a Rights set
 * through a statement of its own.
 */
#include "users/rightsstore.h"

#include <QSqlError>
#include <QSqlQuery>

#include "audit/audit.h"
#include "store/database.h"

void RightsStore::ensureAddedColumns(Database &db)
{
    // Column names are read once, before any column is added.
    const QStringList present = db.columns(QStringLiteral("customer_qx"));
    for (const QString &f : Rights::addedFlags()) {
        if (present.contains(f))
            continue;
        // The name comes from the list above, never from input.
        db.transaction([&] {
            // The column name is substituted as text, then super-user members' rows are set to 1
            // while others keep the default 0.
            db.exec(QStringLiteral("alter table customer_qx add column %1 INTEGER DEFAULT 0").arg(f));
            db.exec(QStringLiteral("update customer_qx set %1=1 where xh in "
                                   "(select 职员编号 from customer_members where pro='sys')")
                        .arg(f));
        });
    }
}

void RightsStore::setAdded(Database &db, const QString &staffNo, const QString &flag, bool on)
{
    // Flags outside the added list are ignored, so only listed names become column names.
    if (!Rights::addedFlags().contains(flag))
        return;
    db.transaction([&] {
        ensureAddedColumns(db);
        if (db.selectOne(QStringLiteral("select xh from customer_qx where xh=?"), {staffNo}).isNull())
            db.exec(QStringLiteral("insert into customer_qx(xh) values(?)"), {staffNo});
        // The old value is read before the write so the audit can compare; coalesce makes NULL
        // count as 0.
        const int was =
            db.selectOne(QStringLiteral("select coalesce(%1,0) as v from customer_qx where xh=?").arg(flag),
                         {staffNo})
                .integer(QStringLiteral("v"));
        db.exec(QStringLiteral("update customer_qx set %1=? where xh=?").arg(flag), {on ? 1 : 0, staffNo});
        // Example: was 1 and on false gives true != false, so "：有 → 无" is recorded; an unchanged
        // value records nothing.
        if ((was != 0) != on)
            Audit::record(db, Audit::Kind::RightsChange, staffNo,
                          Rights::labelOf(flag)
                              + (on ? QStringLiteral("：无 → 有") : QStringLiteral("：有 → 无")));
    });
}

Rights RightsStore::load(const Database &db, const QString &staffNo)
{
    Rights r;
    // A statement of its own: a cached "select *" keeps the columns it was
    // prepared with, and an added flag's column may have come since.
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select * from customer_qx where xh=?"));
    q.addBindValue(staffNo);
    // A failed query throws DbError.
    if (!q.exec())
        throw DbError(q.lastError().text());
    // A user without a row keeps every right off.
    if (!q.next())
        return r;
    const Row row(q.record());
    for (const QString &f : Rights::allFlags() + Rights::addedFlags())
        if (row.flag(f))
            r.grant(f);
    return r;
}
