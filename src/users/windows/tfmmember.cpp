/*
 * A form for one staff member's fields. Callers clear it or call setMember, call prepare to load
 * the departments, run it, and then read member() back. accept() runs StaffStore::checkMember on
 * the current fields together with original_, and keeps the window open and shows the refusal
 * while the check fails.
 */
#include "users/windows/tfmmember.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "uikit/guard.h"
#include "users/windows/enterkeys.h"
#include "uikit/buttons.h"

Tfmmember::Tfmmember(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmmember"));
    setWindowTitle(QStringLiteral("内部职员信息"));
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    name_ = edit("edit_name");
    number_ = edit("edit_no");
    // The number field is capped at StaffStore::NumberLength.
    number_->setMaxLength(StaffStore::NumberLength);
    phone_ = edit("edit_phone");
    department_ = new QComboBox(this);
    department_->setObjectName(QStringLiteral("cb_bm"));
    department_->setEditable(true);
    // A department that is typed stays plain text and is not added to the list. Whether it is
    // valid is left to the check in accept.
    department_->setInsertPolicy(QComboBox::NoInsert);
    address_ = edit("edit_address");
    bank_ = edit("edit_bank");
    remark_ = new QPlainTextEdit(this);
    remark_->setObjectName(QStringLiteral("memo_remark"));
    // Tab leaves the memo instead of inserting a tab character.
    remark_->setTabChangesFocus(true);
    remark_->setFixedHeight(70);

    QPushButton *random = makeButton(this, "btn_random", QStringLiteral("随机生成"));
    // Reached by Tab; Enter in the fields passes it by.
    random->setFocusPolicy(Qt::TabFocus);
    QPushButton *ok = makeButton(this, "btn_ok", QStringLiteral("确定"), true);
    QPushButton *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    connect(random, &QPushButton::clicked, this, &Tfmmember::generateNumber);
    connect(ok, &QPushButton::clicked, this, &Tfmmember::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    new EnterKeys({name_, number_, phone_, department_, address_, bank_, remark_}, ok);

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(number_, 1);
    numberRow->addWidget(random);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("职员姓名："), name_);
    form->addRow(QStringLiteral("职员编号："), numberRow);
    form->addRow(QStringLiteral("联系电话："), phone_);
    form->addRow(QStringLiteral("部门："), department_);
    form->addRow(QStringLiteral("联系地址："), address_);
    form->addRow(QStringLiteral("银行帐号："), bank_);
    form->addRow(QStringLiteral("备注："), remark_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The random-number button sits between the number and the phone in the tab order. The other
    // fields follow creation order.
    setTabOrder(name_, number_);
    setTabOrder(number_, random);
    setTabOrder(random, phone_);
    resize(380, 340);
}

void Tfmmember::prepare()
{
    guarded(*ctx_.dialogs, [&] {
        // The typed text is saved before the reload and put back afterwards. For example, a
        // department typed as "A" stays "A" even if "A" is not in the reloaded list.
        const QString typed = department_->currentText();
        department_->clear();
        department_->addItems(StaffStore(ctx_.db()).departments());
        department_->setCurrentIndex(-1);
        department_->setEditText(typed);
    });
}

void Tfmmember::clear()
{
    // Empty fields together with an empty original number mean the window is used for adding.
    setMember(StaffMember{}, QString());
}

void Tfmmember::setMember(const StaffMember &m, const QString &originalNumber)
{
    original_ = originalNumber;
    name_->setText(m.name);
    number_->setText(m.number);
    phone_->setText(m.phone);
    // findText returns -1 for a department missing from the list. The edit text is set anyway, so
    // that name is still shown.
    department_->setCurrentIndex(department_->findText(m.department));
    department_->setEditText(m.department);
    address_->setText(m.address);
    bank_->setText(m.bankAccount);
    remark_->setPlainText(m.remark);
}

StaffMember Tfmmember::member() const
{
    StaffMember m;
    // Every field but the remark is trimmed; the remark is kept exactly as typed.
    m.name = name_->text().trimmed();
    m.number = number_->text().trimmed();
    m.phone = phone_->text().trimmed();
    m.department = department_->currentText().trimmed();
    m.address = address_->text().trimmed();
    m.bankAccount = bank_->text().trimmed();
    m.remark = remark_->toPlainText();
    return m;
}

void Tfmmember::generateNumber()
{
    guarded(*ctx_.dialogs, [&] { number_->setText(StaffStore(ctx_.db()).randomNumber()); });
}

void Tfmmember::accept()
{
    QString refusal;
    // If the check itself cannot run, guarded returns false and the window simply stays open.
    if (!guarded(*ctx_.dialogs, [&] { refusal = StaffStore(ctx_.db()).checkMember(member(), original_); }))
        return;
    if (!refusal.isEmpty()) {
        ctx_.dialogs->message(refusal);
        return;
    }
    // Only this call closes the window with Accepted, so the caller reads member() only after a
    // passing check.
    QDialog::accept();
}

void Tfmmember::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the name field on every show.
    name_->setFocus();
}
