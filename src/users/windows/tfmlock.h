#pragma once

#include <QDialog>
#include <functional>

class Database;
class Dialogs;
class QLineEdit;

// The lock window "锁定": lbl_locked, edit_pw, btn_unlock "解除锁定",
// btn_exit "退出程序". It cannot be closed until a password of any staff
// member is typed; "退出程序" ends the program through the callback.
class Tfmlock : public QDialog {
    Q_OBJECT
public:
    Tfmlock(const Database &db, Dialogs &dialogs, const QString &staffNo, std::function<void()> endProgram,
            QWidget *parent = nullptr);
    // The "解除锁定" handler; true when unlocked.
    bool unlock();
    bool isUnlocked() const { return unlocked_; }

    void reject() override; // Escape does nothing while locked

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const Database &db_;
    Dialogs &dialogs_;
    std::function<void()> endProgram_;
    QLineEdit *password_;
    bool unlocked_ = false;
};
