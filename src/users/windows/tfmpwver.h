#pragma once

#include <QDialog>

#include "users/passwordflows.h"
#include "context/session.h"

class Database;
class Dialogs;
class QLineEdit;

// Password verification "用户密码验证": lbl_user shows number-name, edit_pw,
// btn_ok, btn_close (Cancel). The third failure of one showing cancels.
class Tfmpwver : public QDialog {
    Q_OBJECT
public:
    Tfmpwver(const Database &db, Dialogs &dialogs, const CurrentUser &user, QWidget *parent = nullptr);
    // The "确定" handler.
    void submit();

private:
    const Database &db_;
    Dialogs &dialogs_;
    CurrentUser user_;
    PasswordCheck check_;
    QLineEdit *password_;
};

// Asks the current user for the password; true only on a match.
bool verifyPassword(const Database &db, Dialogs &dialogs, const CurrentUser &user, QWidget *parent = nullptr);
