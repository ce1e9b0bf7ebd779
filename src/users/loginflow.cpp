#include "users/loginflow.h"

#include "users/accounts.h"

LoginFlow::Attempt LoginFlow::submit(const Database &db, const QString &staffNo,
                                     const QString &password)
{
    if (staffNo.isEmpty())
        return fail(QStringLiteral("职员编号不能为空"), false);
    if (password.isEmpty())
        return fail(QStringLiteral("密码不能为空"), false);
    const auto user = Accounts::authenticate(db, staffNo, password);
    if (!user)
        return fail(QStringLiteral("职员编号或密码不正确 (请检查是否区分字母大小写或数字小键盘是否已开启)"),
                    true);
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
