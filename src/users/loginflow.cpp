#include "users/loginflow.h"

#include "users/accounts.h"

#include <QDebug>

#include "audit/audit.h"
#include "store/database.h"

namespace {
// A log-in changes nothing in the book; its entry is the one write it makes,
// and a book that cannot take it (read-only, locked) must not lock the user out.
void note(const Database &db, const QString &user, const QString &kind, const QString &detail)
{
    try {
        // Guards dropped outside the program come back at the next log-in.
        Audit::ensureTable(const_cast<Database &>(db));
        Audit::record(const_cast<Database &>(db), user, kind, user, detail);
    } catch (const DbError &e) {
        qWarning() << "operation log:" << e.message();
    }
}
} // namespace

LoginFlow::Attempt LoginFlow::submit(const Database &db, const QString &staffNo, const QString &password)
{
    if (staffNo.isEmpty())
        return fail(QStringLiteral("职员编号不能为空"), false);
    if (password.isEmpty())
        return fail(QStringLiteral("密码不能为空"), false);
    const auto user = Accounts::authenticate(db, staffNo, password);
    if (!user) {
        note(db, staffNo, Audit::Kind::LoginFailed,
             QStringLiteral("第") + QString::number(failures_ + 1) + QStringLiteral("次失败"));
        return fail(QStringLiteral("职员编号或密码不正确 (请检查是否区分字母大小写或数字小键盘是否已开启)"),
                    true);
    }
    Audit::setCurrentUser(user->staffNo + u'-' + user->staffName);
    note(db, Audit::currentUser(), Audit::Kind::Login,
         user->superUser ? QStringLiteral("超级用户") : QString());
    Attempt a;
    a.result = Result::LoggedIn;
    a.user = user;
    return a;
}

LoginFlow::Attempt LoginFlow::fail(QString message, bool clear)
{
    ++failures_;
    Attempt a;
    a.result = failures_ >= MaxFailures ? Result::Ended : Result::Refused;
    a.message = std::move(message);
    a.clearFields = clear;
    return a;
}
