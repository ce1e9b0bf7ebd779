#pragma once

#include <QString>

// The logged-in user.
struct CurrentUser {
    QString staffNo;   // 职员编号 as typed at login
    QString staffName; // 职员姓名
    bool superUser = false;
    bool isValid() const { return !staffNo.isEmpty(); }
    // "name(number)", the log-out button's caption.
    QString caption() const { return staffName + u'(' + staffNo + u')'; }
};
