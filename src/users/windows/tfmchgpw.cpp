/*
 * Collects the old, new and confirmation passwords for staff member staffNo_ and passes them to
 * PasswordChange::submit, which decides the outcome. The window only shows the returned message
 * and acts on the returned step. Enter moves from the old field to the new field to the
 * confirmation field, and Enter in the last field submits, just like the OK button.
 */
#include "users/windows/tfmchgpw.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "uikit/guard.h"
#include "users/password.h"
#include "users/passwordflows.h"
#include "uikit/buttons.h"

Tfmchgpw::Tfmchgpw(Database &db, Dialogs &dialogs, QString staffNo, std::function<void()> endProgram,
                   QWidget *parent)
    : QDialog(parent), db_(db), dialogs_(dialogs), staffNo_(std::move(staffNo)),
      endProgram_(std::move(endProgram))
{
    setObjectName(QStringLiteral("Tfmchgpw"));
    setWindowTitle(QStringLiteral("修改用户密码"));
    // Removes the context-help button from the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Every field is masked and capped at Password::MaxLength, so typing stops at the cap instead
    // of being refused later.
    auto field = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(Password::MaxLength);
        return e;
    };
    old_ = field("edit_oldpw");
    new_ = field("edit_newpw");
    confirm_ = field("edit_confirm");
    // Each returnPressed only moves focus to the next field. The target field is the context
    // object, so its connection goes away with it.
    connect(old_, &QLineEdit::returnPressed, new_, [this] { new_->setFocus(); });
    connect(new_, &QLineEdit::returnPressed, confirm_, [this] { confirm_->setFocus(); });
    connect(confirm_, &QLineEdit::returnPressed, this, &Tfmchgpw::submit);

    QPushButton *ok = makeButton(this, "btn_ok", QStringLiteral("确定"));
    QPushButton *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    connect(ok, &QPushButton::clicked, this, &Tfmchgpw::submit);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("旧密码："), this), 0, 0);
    grid->addWidget(old_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码："), this), 1, 0);
    grid->addWidget(new_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("再次确认："), this), 2, 0);
    grid->addWidget(confirm_, 2, 1);
    auto *hint = new QLabel(QStringLiteral("(密码最长为12位)"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(hint);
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

void Tfmchgpw::submit()
{
    guarded(dialogs_, [this] {
        const auto outcome =
            PasswordChange::submit(db_, staffNo_, old_->text(), new_->text(), confirm_->text());
        // The message is shown for every step, success included, before the step is acted on.
        dialogs_.message(outcome.message);
        switch (outcome.step) {
        // On a refusal the fields are kept so the user can correct them.
        case PasswordChange::Step::Refused: break;
        // All three fields are emptied and focus returns to the old password, so the user starts
        // over.
        case PasswordChange::Step::ClearAll:
            old_->clear();
            new_->clear();
            confirm_->clear();
            old_->setFocus();
            break;
        // Closes this dialog first and then calls endProgram_. With no callback set, the dialog
        // only closes.
        case PasswordChange::Step::UserLost:
            reject();
            if (endProgram_)
                endProgram_();
            break;
        // accept makes the caller's modal run return Accepted.
        case PasswordChange::Step::Changed: accept(); break;
        }
    });
}
