#pragma once

#include <QString>

class Database;

// The checks behind the change-password, verification and lock windows.
// Each returns what the window shows and does next.
namespace PasswordChange {
enum class Step {
    Refused,  // message shown, stay
    ClearAll, // wrong old password: clear the three fields, focus the first
    UserLost, // the current user's row is gone: the program ends
    Changed,  // "密码修改完成", close
};
struct Outcome {
    Step step = Step::Refused;
    QString message;
};
Outcome submit(Database &db, const QString &staffNo, const QString &oldPassword, const QString &newPassword,
               const QString &confirmation);
} // namespace PasswordChange

// The password check that guards system rebuild; three failures cancel.
class PasswordCheck {
public:
    static constexpr int MaxFailures = 3;
    enum class Result { Accepted, Refused, Cancelled };
    struct Attempt {
        Result result = Result::Refused;
        QString message;
        bool clearField = false;
    };
    Attempt submit(const Database &db, const QString &staffNo, const QString &password);
    int failures() const { return failures_; }

private:
    int failures_ = 0;
};

namespace LockCheck {
// Any staff member's password unlocks; empty text never does.
bool unlocks(const Database &db, const QString &password);
inline const QString Refused = QStringLiteral("密码不正确");
} // namespace LockCheck
