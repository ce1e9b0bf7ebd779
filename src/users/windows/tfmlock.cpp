/*
 * A modal lock screen that stays up until LockCheck::unlocks accepts the typed password; only then
 * does unlocked_ let reject and close events through. The window flags leave no close button,
 * Escape and close requests are swallowed while the screen is locked, and the only other way out
 * is the exit button, which calls endProgram_.
 */
#include "users/windows/tfmlock.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "uikit/guard.h"
#include "users/passwordflows.h"

Tfmlock::Tfmlock(const Database &db, Dialogs &dialogs, const QString &staffNo,
                 std::function<void()> endProgram, QWidget *parent)
    : QDialog(parent), db_(db), dialogs_(dialogs), endProgram_(std::move(endProgram))
{
    setObjectName(QStringLiteral("Tfmlock"));
    setWindowTitle(QStringLiteral("锁定"));
    // With CustomizeWindowHint and only WindowTitleHint, the title bar shows no close, minimize or
    // maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *locked = new QLabel(QStringLiteral("软件已经锁定 (") + staffNo + u')', this);
    locked->setObjectName(QStringLiteral("lbl_locked"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("edit_pw"));
    password_->setEchoMode(QLineEdit::Password);
    connect(password_, &QLineEdit::returnPressed, this, &Tfmlock::unlock);

    auto *unlockButton = new QPushButton(QStringLiteral("解除锁定"), this);
    unlockButton->setObjectName(QStringLiteral("btn_unlock"));
    auto *exitButton = new QPushButton(QStringLiteral("退出程序"), this);
    exitButton->setObjectName(QStringLiteral("btn_exit"));
    // Neither button is auto-default, so Enter in the password field runs only the returnPressed
    // connection and does not also click a button.
    unlockButton->setAutoDefault(false);
    exitButton->setAutoDefault(false);
    connect(unlockButton, &QPushButton::clicked, this, &Tfmlock::unlock);
    connect(exitButton, &QPushButton::clicked, this, [this] {
        if (endProgram_)
            endProgram_();
    });

    auto *field = new QHBoxLayout;
    field->addWidget(new QLabel(QStringLiteral("用户密码："), this));
    field->addWidget(password_);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(unlockButton);
    row->addWidget(exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(locked);
    layout->addLayout(field);
    layout->addLayout(row);
    setMinimumWidth(320);
}

bool Tfmlock::unlock()
{
    bool ok = false;
    // ok starts false, so if the check throws before assigning it, the attempt is handled as a
    // refused password.
    guarded(dialogs_, [&] { ok = LockCheck::unlocks(db_, password_->text()); });
    if (!ok) {
        dialogs_.message(LockCheck::Refused);
        password_->clear();
        password_->setFocus();
        return false;
    }
    // The flag is set before accept and never cleared, so reject and closeEvent let the window
    // close from then on.
    unlocked_ = true;
    accept();
    return true;
}

void Tfmlock::reject()
{
    // While the screen is locked, reject does nothing, so Escape leaves it open.
    if (unlocked_)
        QDialog::reject();
}

void Tfmlock::closeEvent(QCloseEvent *event)
{
    if (unlocked_)
        event->accept();
    else
        event->ignore();
}
