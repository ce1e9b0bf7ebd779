/*
 * Asks for a staff number and password and hands each attempt to flow_, a LoginFlow that also
 * keeps the failure count. The outcome is recorded in the hidden label outcome_, and succeeded()
 * compares that label's text with LoginFlow::SucceededText. The staff-number list is filled on the
 * first show, and a read error closes the dialog. With a null database the constructor hides the
 * inputs and presets the success text, run() returns true without showing anything, and submit
 * does nothing.
 */
#include "users/windows/tfmlogin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "store/database.h"
#include "users/accounts.h"

Tfmlogin::Tfmlogin(const Database *db, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), db_(db), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("Tfmlogin"));
    setWindowTitle(QStringLiteral("用户验证"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *prompt = new QLabel(QStringLiteral("提示：请输入您的职员编号和密码."), this);
    prompt->setObjectName(QStringLiteral("lbl_prompt"));
    staffNo_ = new QComboBox(this);
    staffNo_->setObjectName(QStringLiteral("cb_zybh"));
    staffNo_->setEditable(true);
    // NoInsert keeps typed numbers out of the drop-down list.
    staffNo_->setInsertPolicy(QComboBox::NoInsert);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("edit_pw"));
    password_->setEchoMode(QLineEdit::Password);
    auto *hint = new QLabel(QStringLiteral("(超级管理员用户名和密码默认为:qorvu)"), this);
    hint->setObjectName(QStringLiteral("lbl_hint"));
    // The label starts as cancelled, so a dialog closed without a login reads as not succeeded.
    outcome_ = new QLabel(LoginFlow::CancelledText, this);
    outcome_->setObjectName(QStringLiteral("lbl_outcome"));
    outcome_->hide();

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btn_cancel"));
    // Neither button is auto-default, so Enter is handled only by the event filter and by
    // returnPressed, never by a button.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &Tfmlogin::submit);
    connect(cancel, &QPushButton::clicked, this, &Tfmlogin::reject);

    // Enter moves from the number to the password and there acts as "确定".
    staffNo_->installEventFilter(this);
    // An editable combo passes its key presses to its inner line edit, so the filter is installed
    // there too. The line edit exists because setEditable(true) ran above.
    if (staffNo_->lineEdit())
        staffNo_->lineEdit()->installEventFilter(this);
    connect(password_, &QLineEdit::returnPressed, this, &Tfmlogin::submit);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("职员编号："), this), 0, 0);
    grid->addWidget(staffNo_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码："), this), 1, 0);
    grid->addWidget(password_, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(prompt);
    layout->addLayout(grid);
    layout->addWidget(hint);
    layout->addWidget(outcome_);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    if (!db_) {
        // No-data mode: nothing to log in to.
        for (QWidget *w : {static_cast<QWidget *>(staffNo_), static_cast<QWidget *>(password_),
                           static_cast<QWidget *>(ok), static_cast<QWidget *>(cancel)})
            w->hide();
        // The success text makes succeeded() true in no-data mode even though no user is set.
        outcome_->setText(LoginFlow::SucceededText);
    }
}

bool Tfmlogin::run()
{
    if (noDataMode())
        return true;
    // exec's return value is ignored. The result comes from the label, which submit and reject
    // set.
    exec();
    return succeeded();
}

void Tfmlogin::fillStaffNumbers()
{
    if (!db_)
        return;
    // Cleared first so a refill does not duplicate the numbers.
    staffNo_->clear();
    try {
        staffNo_->addItems(Accounts::staffNumbers(*db_));
    } catch (const DbError &) {
        // The staff table cannot be read: the login ends. Queued, since a
        // dialog that closes from its show event leaves exec() running.
        QMetaObject::invokeMethod(
            this, [this] { QDialog::reject(); }, Qt::QueuedConnection);
        return;
    }
    // No number is preselected, so the field starts empty.
    staffNo_->setCurrentIndex(-1);
    staffNo_->setEditText(QString());
    // Set only after a successful read, so a failed read is retried on the next show.
    filled_ = true;
}

void Tfmlogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list is filled on the first successful show only. Later shows keep the existing entries.
    if (!filled_)
        fillStaffNumbers();
    staffNo_->setFocus();
}

bool Tfmlogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true consumes Return or Enter in the staff-number field, so the combo does not
        // act on the key itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            password_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfmlogin::submit()
{
    // Covers a direct call in no-data mode, where the input widgets are hidden.
    if (!db_)
        return;
    LoginFlow::Attempt a;
    try {
        // On a DbError the message is shown and the fields and dialog stay as they are.
        a = flow_.submit(*db_, staffNo_->currentText(), password_->text());
    } catch (const DbError &e) {
        dialogs_.message(e.userText());
        return;
    }
    // On a login, user_ and the success text are set before accept, so callers read them once exec
    // returns.
    if (a.result == LoginFlow::Result::LoggedIn) {
        user_ = a.user;
        outcome_->setText(LoginFlow::SucceededText);
        accept();
        return;
    }
    dialogs_.message(a.message);
    // flow_ decides whether the fields are wiped. When they are, focus goes back to the staff
    // number.
    if (a.clearFields) {
        staffNo_->setEditText(QString());
        password_->clear();
        staffNo_->setFocus();
    }
    // Ended is reached only after the message is shown. reject then records the cancelled text.
    if (a.result == LoginFlow::Result::Ended)
        reject();
}

void Tfmlogin::reject()
{
    // In no-data mode the success text is kept, so succeeded() stays true after a reject.
    if (!noDataMode()) {
        user_.reset();
        outcome_->setText(LoginFlow::CancelledText);
    }
    QDialog::reject();
}

bool Tfmlogin::succeeded() const
{
    // The result is read back from the label text rather than from a separate flag.
    return outcome_->text() == LoginFlow::SucceededText;
}

QString Tfmlogin::outcomeText() const
{
    return outcome_->text();
}
