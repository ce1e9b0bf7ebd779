/*
 * Builds the password-verification dialog and runs it. The dialog shows the current user's number
 * and name, and the typed password goes to a PasswordCheck that lives as long as the dialog. The
 * check's answer decides whether the dialog accepts, stays open with a message, or cancels.
 * verifyPassword wraps one modal showing around it.
 */
#include "users/windows/tfmpwver.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "uikit/guard.h"
#include "users/password.h"
#include "uikit/buttons.h"

Tfmpwver::Tfmpwver(const Database &db, Dialogs &dialogs, const CurrentUser &user, QWidget *parent)
    : QDialog(parent), db_(db), dialogs_(dialogs), user_(user)
{
    setObjectName(QStringLiteral("Tfmpwver"));
    setWindowTitle(QStringLiteral("用户密码验证"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The label reads staff number, a hyphen, then the name; for example, number 12 shows as "12-"
    // followed by the name.
    auto *who = new QLabel(user_.staffNo + u'-' + user_.staffName, this);
    who->setObjectName(QStringLiteral("lbl_user"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("edit_pw"));
    password_->setEchoMode(QLineEdit::Password);
    // Pressing Enter in the field and clicking 确定 both go through submit, so the check runs the
    // same way either way.
    connect(password_, &QLineEdit::returnPressed, this, &Tfmpwver::submit);

    QPushButton *ok = makeButton(this, "btn_ok", QStringLiteral("确定"));
    QPushButton *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    connect(ok, &QPushButton::clicked, this, &Tfmpwver::submit);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("当前用户："), this), 0, 0);
    grid->addWidget(who, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("请输入您的密码："), this), 1, 0);
    grid->addWidget(password_, 1, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addLayout(grid);
    layout->addLayout(row);
    setMinimumWidth(360);
}

void Tfmpwver::submit()
{
    guarded(dialogs_, [this] {
        // check_ is a member, so its state carries across the attempts of one showing.
        const auto a = check_.submit(db_, user_.staffNo, password_->text());
        if (a.result == PasswordCheck::Result::Accepted) {
            accept();
            return;
        }
        // Any answer other than Accepted shows its message first. The field is cleared only when
        // the check asks for it, and a Cancelled answer then rejects, so the message is seen
        // before the dialog closes.
        dialogs_.message(a.message);
        if (a.clearField) {
            password_->clear();
            password_->setFocus();
        }
        if (a.result == PasswordCheck::Result::Cancelled)
            reject();
    });
}

bool verifyPassword(const Database &db, Dialogs &dialogs, const CurrentUser &user, QWidget *parent)
{
    // A fresh dialog for each call, so each verification starts with a new PasswordCheck.
    Tfmpwver window(db, dialogs, user, parent);
    return window.exec() == QDialog::Accepted;
}
