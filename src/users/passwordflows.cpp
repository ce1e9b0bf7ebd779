/*
 * Holds the checks behind the change-password, rebuild-verification and lock windows; each returns
 * what the window shows and does next and leaves showing it to the caller. PasswordChange::submit
 * checks in a fixed order (old password present, user row found, old password right, new password
 * present, confirmed, not too long) and writes through Accounts::setPassword only when all pass.
 * PasswordCheck keeps its failure count across calls on one object, so a window must keep one
 * instance for its whole life. LockCheck accepts any staff member's password.
 */
#include "users/passwordflows.h"

#include "store/database.h"
#include "users/accounts.h"
#include "users/password.h"

PasswordChange::Outcome PasswordChange::submit(Database &db, const QString &staffNo,
                                               const QString &oldPassword, const QString &newPassword,
                                               const QString &confirmation)
{
    // Tested before any query, so empty text never reaches the database.
    if (oldPassword.isEmpty())
        return {Step::Refused, QStringLiteral("旧密码不能为空")};
    const Row row =
        db.selectOne(QStringLiteral("select pw from customer_members where 职员编号=? limit 1"), {staffNo});
    if (row.isNull())
        return {Step::UserLost, QStringLiteral("找不到当前用户资料，用户丢失")};
    // Only this outcome clears all three fields; since it comes before the new-password checks, a
    // wrong old password is reported even when the new fields are also bad.
    if (!Password::matches(oldPassword, row.text(QStringLiteral("pw"))))
        return {Step::ClearAll, QStringLiteral("旧密码不正确")};
    if (newPassword.isEmpty())
        return {Step::Refused, QStringLiteral("新密码不能为空")};
    if (newPassword != confirmation)
        return {Step::Refused, QStringLiteral("新密码校对不正确，请检查")};
    // The window caps the fields; text set from elsewhere is checked here too.
    if (newPassword.size() > Password::MaxLength)
        return {Step::Refused, QStringLiteral("密码最长为12位")};
    // Reached only after every check above has passed.
    Accounts::setPassword(db, staffNo, newPassword);
    return {Step::Changed, QStringLiteral("密码修改完成")};
}

PasswordCheck::Attempt PasswordCheck::submit(const Database &db, const QString &staffNo,
                                             const QString &password)
{
    Attempt a;
    // The empty test comes first, so authenticate is never asked about empty text.
    if (!password.isEmpty() && Accounts::authenticate(db, staffNo, password)) {
        a.result = Result::Accepted;
        return a;
    }
    if (password.isEmpty()) {
        a.message = QStringLiteral("密码不能为空");
    } else {
        a.message = QStringLiteral("密码不正确 (请检查是否区分字母大小写或数字小键盘是否已开启)");
        a.clearField = true;
    }
    // Empty and wrong both count, and nothing here resets the count: with failures_ at 2, the next
    // failure makes it 3, 3 >= 3, and the result is Cancelled.
    ++failures_;
    a.result = failures_ >= MaxFailures ? Result::Cancelled : Result::Refused;
    return a;
}

bool LockCheck::unlocks(const Database &db, const QString &password)
{
    return !password.isEmpty() && Accounts::anyUserHasPassword(db, password);
}
