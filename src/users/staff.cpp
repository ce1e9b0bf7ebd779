/*
 * Reads and writes staff members and departments over three tables: `customer_members` (members,
 * with pro 'member' or 'sys'), `customer_qx` (rights rows keyed by xh, the staff number) and
 * `customer_bm` (department names). The check methods return a refusal message or empty text and
 * are meant to run before the matching write. Writes that touch more than one table run in one
 * transaction, and each keeps exactly one rights row tied to a member's current number. Adding,
 * editing and deleting a member also record audit entries.
 */
#include "users/staff.h"

#include "audit/audit.h"

#include <QRandomGenerator>

#include "store/database.h"
#include "users/password.h"
#include "common/randomdigits.h"

namespace {
StaffMember memberOf(const Row &r)
{
    StaffMember m;
    m.name = r.text(QStringLiteral("职员姓名"));
    m.number = r.text(QStringLiteral("职员编号"));
    m.phone = r.text(QStringLiteral("联系电话"));
    m.department = r.text(QStringLiteral("部门"));
    m.address = r.text(QStringLiteral("联系地址"));
    m.bankAccount = r.text(QStringLiteral("银行帐号"));
    m.remark = r.text(QStringLiteral("备注"));
    return m;
}
} // namespace

// Only pro 'member' rows are listed, so the super user never appears; rows come in rowid order.
QList<StaffMember> StaffStore::members() const
{
    QList<StaffMember> out;
    for (const Row &r :
         db_.select(QStringLiteral("select * from customer_members where pro='member' order by rowid")))
        out << memberOf(r);
    return out;
}

StaffMember StaffStore::member(const QString &number) const
{
    return memberOf(
        db_.selectOne(QStringLiteral("select * from customer_members where 职员编号=?"), {number}));
}

// Letters compare without case, as the original checks did; the member's
// own number (exactly as stored) does not count against it.
bool StaffStore::numberTaken(const QString &number, const QString &except) const
{
    // Dialect::sameText builds the case-insensitive comparison. An empty except is bound as NULL,
    // and "is distinct from NULL" is true for every number, so then no row is excluded.
    return !db_.selectOne(QStringLiteral("select 职员编号 from customer_members where ")
                              + Dialect::sameText(db_.engine(), QStringLiteral("职员编号"))
                              + QStringLiteral(" and 职员编号 is distinct from ? limit 1"),
                          {number, except.isEmpty() ? QVariant() : QVariant(except)})
                .isNull();
}

QString StaffStore::checkMember(const StaffMember &m, const QString &originalNumber) const
{
    // Text made only of blanks counts as empty.
    if (m.name.trimmed().isEmpty() || m.number.trimmed().isEmpty())
        return QStringLiteral("职员姓名和职员编号不能为空");
    const bool editing = !originalNumber.isEmpty();
    // An edit that keeps the number skips the lookup. Example: editing "A01" to "a01" asks
    // numberTaken("a01", "A01"); the stored "A01" matches without case but is the excepted number,
    // so it is not taken.
    if ((!editing || m.number != originalNumber) && numberTaken(m.number, originalNumber))
        return QStringLiteral("职员编号 ") + m.number + QStringLiteral(" 已存在");
    return {};
}

QString StaffStore::randomNumber(QRandomGenerator &random) const
{
    // The loop has no limit and returns only when numberTaken finds the number free.
    for (;;) {
        const QString n = randomDigitsWithoutNine(random, NumberLength);
        if (!numberTaken(n))
            return n;
    }
}

QString StaffStore::randomNumber() const
{
    // Uses Qt's shared global generator.
    return randomNumber(*QRandomGenerator::global());
}

void StaffStore::add(const StaffMember &m)
{
    db_.transaction([&] {
        // The role text and the digest of the default password are fixed here, not taken from the
        // form.
        db_.exec(QStringLiteral("insert into customer_members(职员姓名,职员编号,联系电话,部门,联系地址,"
                                "银行帐号,备注,权限,pro,pw) values(?,?,?,?,?,?,?,?,'member',?)"),
                 {m.name, m.number, m.phone, m.department, m.address, m.bankAccount, m.remark,
                  QStringLiteral("进销存(普通用户)"), Password::digest(Password::DefaultStaffPassword)});
        // A rights row left behind by an earlier member of that number must not
        // hand its rights to the newcomer.
        db_.exec(QStringLiteral("delete from customer_qx where xh=?"), {m.number});
        // A fresh row gets the table's column defaults for every right.
        db_.exec(QStringLiteral("insert into customer_qx(xh) values(?)"), {m.number});
        // departmentExists compares without case, so a name differing only in case is not added
        // again.
        if (!m.department.isEmpty() && !departmentExists(m.department))
            addDepartment(m.department);
        Audit::record(db_, Audit::Kind::Staff, m.number,
                      QStringLiteral("新增 ") + m.name + u'/' + m.department);
    });
}

void StaffStore::update(const QString &originalNumber, const StaffMember &m)
{
    db_.transaction([&] {
        // The old values are read before the update so the audit reads "old
        // number/name/department/phone → new ones".
        const Row was =
            db_.selectOne(QStringLiteral("select 职员姓名,职员编号,部门,联系电话 from customer_members"
                                         " where 职员编号=?"),
                          {originalNumber});
        Audit::record(db_, Audit::Kind::Staff, originalNumber,
                      QStringList{was.text(QStringLiteral("职员编号")), was.text(QStringLiteral("职员姓名")),
                                  was.text(QStringLiteral("部门")), was.text(QStringLiteral("联系电话"))}
                              .join(u'/')
                          + QStringLiteral(" → ")
                          + QStringList{m.number, m.name, m.department, m.phone}.join(u'/'));
        // Matched by the number the window was opened with; the department list is not touched.
        db_.exec(
            QStringLiteral("update customer_members set 职员姓名=?,职员编号=?,联系电话=?,部门=?,"
                           "联系地址=?,银行帐号=?,备注=? where 职员编号=?"),
            {m.name, m.number, m.phone, m.department, m.address, m.bankAccount, m.remark, originalNumber});
        // The rights follow the member to the new number.
        if (m.number != originalNumber) {
            // Any row already at the new number is dropped first, so after the move exactly one
            // rights row carries it.
            db_.exec(QStringLiteral("delete from customer_qx where xh=?"), {m.number});
            db_.exec(QStringLiteral("update customer_qx set xh=? where xh=?"), {m.number, originalNumber});
        }
    });
}

void StaffStore::remove(const QString &number)
{
    db_.transaction([&] {
        // The pro 'member' condition keeps the super user's row from ever being deleted; gone is
        // the count of deleted rows.
        const int gone = db_.exec(
            QStringLiteral("delete from customer_members where 职员编号=? and pro='member'"), {number});
        // Rights of a member who is gone would pass to the next one given the number.
        if (gone > 0) {
            // Only when a member was really deleted are the rights row and the audit entry
            // touched.
            db_.exec(QStringLiteral("delete from customer_qx where xh=?"), {number});
            Audit::record(db_, Audit::Kind::Staff, number, QStringLiteral("已删除"));
        }
    });
}

QStringList StaffStore::departments() const
{
    QStringList out;
    // Names come in rowid order.
    for (const Row &r : db_.select(QStringLiteral("select * from customer_bm order by rowid")))
        out << r.text(QStringLiteral("部门"));
    return out;
}

bool StaffStore::departmentExists(const QString &name) const
{
    return !db_.selectOne(QStringLiteral("select 部门 from customer_bm where ")
                              + Dialect::sameText(db_.engine(), QStringLiteral("部门")),
                          {name})
                .isNull();
}

QString StaffStore::checkNewDepartment(const QString &name) const
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("部门名称不能为空");
    if (departmentExists(name))
        return QStringLiteral("部门名称已存在");
    return {};
}

QString StaffStore::checkRenamedDepartment(const QString &oldName, const QString &newName) const
{
    if (newName.trimmed().isEmpty())
        return QStringLiteral("部门名称不能为空");
    // The row with exactly the old name is excluded, so renaming a department to a different
    // letter case of itself passes.
    if (!db_.selectOne(QStringLiteral("select 部门 from customer_bm where ")
                           + Dialect::sameText(db_.engine(), QStringLiteral("部门"))
                           + QStringLiteral(" and 部门<>?"),
                       {newName, oldName})
             .isNull())
        return QStringLiteral("部门名称已存在");
    return {};
}

void StaffStore::addDepartment(const QString &name)
{
    // No check here; checkNewDepartment is the caller's step.
    db_.exec(QStringLiteral("insert into customer_bm(部门) values(?)"), {name});
}

void StaffStore::renameDepartment(const QString &oldName, const QString &newName)
{
    db_.transaction([&] {
        db_.exec(QStringLiteral("update customer_bm set 部门=? where 部门=?"), {newName, oldName});
        // Members' department text is matched exactly, in the same transaction as the list.
        db_.exec(QStringLiteral("update customer_members set 部门=? where 部门=?"), {newName, oldName});
    });
}

void StaffStore::deleteDepartment(const QString &name)
{
    db_.transaction([&] {
        db_.exec(QStringLiteral("delete from customer_bm where 部门=?"), {name});
        // Members of the deleted department keep an empty department text.
        db_.exec(QStringLiteral("update customer_members set 部门='' where 部门=?"), {name});
    });
}
