/*
 * Reads and updates staff log-in data in customer_members through Database queries, with Password
 * giving the digest and match rules. authenticate builds the session's CurrentUser. setPassword
 * writes the new digest together with an audit entry.
 */
#include "users/accounts.h"

#include "audit/audit.h"
#include "store/database.h"
#include "users/password.h"

std::optional<CurrentUser> Accounts::authenticate(const Database &db, const QString &staffNo,
                                                  const QString &password)
{
    const Row row =
        db.selectOne(QStringLiteral("select * from customer_members where 职员编号=? limit 1"), {staffNo});
    // An unknown staff number and a wrong password both give the same nullopt.
    if (row.isNull() || !Password::matches(password, row.text(QStringLiteral("pw"))))
        return std::nullopt;
    CurrentUser user;
    user.staffNo = staffNo;
    user.staffName = row.text(QStringLiteral("职员姓名"));
    // The user is a superuser only when the pro column is exactly "sys".
    user.superUser = row.text(QStringLiteral("pro")) == u"sys";
    return user;
}

bool Accounts::exists(const Database &db, const QString &staffNo)
{
    return !db.selectOne(QStringLiteral("select 职员编号 from customer_members where 职员编号=?"), {staffNo})
                .isNull();
}

bool Accounts::anyUserHasPassword(const Database &db, const QString &password)
{
    // The password is digested and compared with the trimmed stored value, so spaces around the
    // stored digest do not matter.
    return !db.selectOne(QStringLiteral("select 职员编号 from customer_members where trim(pw)=?"),
                         {Password::digest(password)})
                .isNull();
}

void Accounts::setPassword(Database &db, const QString &staffNo, const QString &newPassword)
{
    // The update and its audit record are issued within one transaction.
    db.transaction([&] {
        db.exec(QStringLiteral("update customer_members set pw=? where 职员编号=?"),
                {Password::digest(newPassword), staffNo});
        Audit::record(db, Audit::Kind::Staff, staffNo, QStringLiteral("修改密码"));
    });
}

QStringList Accounts::staffNumbers(const Database &db)
{
    QStringList list;
    // Numbers come in rowid order. An empty table gives an empty list.
    for (const Row &r : db.select(QStringLiteral("select 职员编号 from customer_members order by rowid")))
        list << r.text(QStringLiteral("职员编号"));
    return list;
}
