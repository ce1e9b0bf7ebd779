#pragma once

#include <QDialog>
#include <functional>

class Database;
class Dialogs;
class QLineEdit;

// Change password "修改用户密码": edit_oldpw, edit_newpw, edit_confirm (masked,
// at most 12 characters), btn_ok, btn_close. A lost user row ends the program
// through the given callback.
class Tfmchgpw : public QDialog {
    Q_OBJECT
public:
    Tfmchgpw(Database &db, Dialogs &dialogs, QString staffNo, std::function<void()> endProgram,
             QWidget *parent = nullptr);
    // The "确定" handler.
    void submit();

private:
    Database &db_;
    Dialogs &dialogs_;
    QString staffNo_;
    std::function<void()> endProgram_;
    QLineEdit *old_;
    QLineEdit *new_;
    QLineEdit *confirm_;
};
