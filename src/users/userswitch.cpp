/*
 * Switches user in three steps: the user confirms, login runs anew, and the new user replaces
 * current, or the program is ended when login gives no user.
 */
#include "users/userswitch.h"

#include "common/dialogs.h"

QString UserSwitch::question(const CurrentUser &user)
{
    return QStringLiteral("确定要注销：") + user.staffNo + u'-' + user.staffName + QStringLiteral("  吗？");
}

UserSwitch::Result UserSwitch::run(Dialogs &dialogs, CurrentUser &current,
                                   const std::function<std::optional<CurrentUser>()> &login,
                                   const std::function<void()> &endProgram)
{
    if (!dialogs.confirm(question(current)))
        return Result::Kept;
    // A missing login function is treated like a cancelled login.
    const std::optional<CurrentUser> user = login ? login() : std::nullopt;
    if (!user) {
        if (endProgram)
            endProgram();
        return Result::Ended;
    }
    // current changes only here; the Kept and Ended paths leave it untouched.
    current = *user;
    return Result::Switched;
}
