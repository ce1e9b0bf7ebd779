#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "context/session.h"

class Dialogs;

// Switching user: ask, log in anew, or end the program.
namespace UserSwitch {
QString question(const CurrentUser &user); // "确定要注销：qorvu-超级管理员  吗？"

enum class Result { Kept, Switched, Ended };

// login runs the whole login and gives the new user, or nothing when it was
// cancelled or failed; endProgram is called then.
Result run(Dialogs &dialogs, CurrentUser &current, const std::function<std::optional<CurrentUser>()> &login,
           const std::function<void()> &endProgram);
} // namespace UserSwitch
