#pragma once

#include <QString>
#include <optional>

#include "context/session.h"

class Database;

// The checks of the login dialog ("确定"), with its failure count.
class LoginFlow {
public:
    static constexpr int MaxFailures = 3;
    // The hidden outcome label: built with the full stop, a login (or the
    // no-data mode) drops it, a cancel puts it back.
    static inline const QString CancelledText = QStringLiteral("提示：请输入您的用户名和密码.");
    static inline const QString SucceededText = QStringLiteral("提示：请输入您的用户名和密码");

    enum class Result {
        LoggedIn, // user is set
        Refused,  // message shown, stay
        Ended,    // message shown, the third failure: close as a cancel
    };

    struct Attempt {
        Result result = Result::Refused;
        QString message;          // to show first, empty on success
        bool clearFields = false; // wrong number or password
        std::optional<CurrentUser> user;
    };

    Attempt submit(const Database &db, const QString &staffNo, const QString &password);
    int failures() const { return failures_; }

private:
    Attempt fail(QString message, bool clear);
    int failures_ = 0;
};
