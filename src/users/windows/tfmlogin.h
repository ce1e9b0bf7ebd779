#pragma once

#include <QDialog>
#include <optional>

#include "users/loginflow.h"
#include "context/session.h"

class Database;
class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog "用户验证": cb_zybh (staff number, typing allowed), edit_pw,
// btn_ok, btn_cancel and the hidden outcome label lbl_outcome. The staff
// database is the dialog's own connection; without it (no-data mode) the
// dialog asks for nothing and lets the program go on.
class Tfmlogin : public QDialog {
    Q_OBJECT
public:
    // db may be null for the no-data mode.
    Tfmlogin(const Database *db, Dialogs &dialogs, QWidget *parent = nullptr);

    // Runs the dialog modally (not at all in no-data mode); true on a login
    // or in no-data mode.
    bool run();
    // The "确定" handler.
    void submit();
    // Fills the staff-number list; done on showing.
    void fillStaffNumbers();

    bool succeeded() const;
    QString outcomeText() const;
    bool noDataMode() const { return db_ == nullptr; }
    std::optional<CurrentUser> user() const { return user_; }
    int failures() const { return flow_.failures(); }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Database *db_;
    Dialogs &dialogs_;
    LoginFlow flow_;
    std::optional<CurrentUser> user_;
    QComboBox *staffNo_;
    QLineEdit *password_;
    QLabel *outcome_;
    bool filled_ = false;
};
