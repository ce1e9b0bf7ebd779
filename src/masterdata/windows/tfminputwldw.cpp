/*
 * Form dialog for one trading partner's details, in add or change mode. setDetails and prepareAdd
 * fill the fields, and details() reads them back trimmed, with the code upper-cased. done() runs
 * passesChecks before any close that isn't Rejected, so an invalid entry keeps the dialog open.
 * The code field's validator takes up to TypedCodeLength characters, or exactly the longer code
 * that allowCode last recorded. Code generation and the add-mode duplicate check go to
 * PartnerStore inside guarded.
 */
#include "masterdata/windows/tfminputwldw.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "uikit/guard.h"
#include "users/windows/enterkeys.h"
#include "uikit/buttons.h"

namespace {
const QString AddCaption = QStringLiteral("往来单位信息");

// Typed codes are upper case and at most eight characters. A longer code that
// was generated or loaded is kept whole while it is not edited; once edited it
// has to come down to eight.
class CodeValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The one code longer than TypedCodeLength that is still Acceptable; allowCode stores it
    // upper-cased, and validate compares it after upper-casing the input.
    QString allowedLong;
    State validate(QString &input, int &) const override
    {
        // The input is upper-cased in place, so typed letters appear as capitals. With
        // TypedCodeLength 8, "abc" becomes "ABC" and passes. A ninth character makes the input
        // Invalid, which refuses the keystroke, unless the whole text equals allowedLong.
        input = input.toUpper();
        if (input.size() <= Tfminputwldw::TypedCodeLength || input == allowedLong)
            return Acceptable;
        return Invalid;
    }
};

// Required fields get a red caption, matching the red words in the note beside the buttons.
QLabel *requiredLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}
} // namespace

Tfminputwldw::Tfminputwldw(AppContext &ctx, Mode mode, QWidget *parent)
    : QDialog(parent), ctx_(ctx), mode_(mode)
{
    setObjectName(QStringLiteral("Tfminputwldw"));
    // The caption depends on the mode here; done() sets it back to the add caption after every
    // close.
    setWindowTitle(mode == Add ? AddCaption : QStringLiteral("修改往来单位信息"));
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    name_ = edit("edit_name");
    code_ = edit("edit_code");
    code_->setValidator(new CodeValidator(code_));
    contact_ = edit("edit_contact");
    sex_ = new QComboBox(this);
    sex_->setObjectName(QStringLiteral("cb_sex"));
    sex_->addItems({QStringLiteral("男"), QStringLiteral("女")});
    taxNo_ = edit("edit_tax");
    bank_ = edit("edit_bank");
    address_ = edit("edit_address");
    phone_ = edit("edit_phone");
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("memo_desc"));
    description_->setTabChangesFocus(true);
    description_->setFixedHeight(70);

    QPushButton *random = makeButton(this, "btn_random", QStringLiteral("随机生成"));
    // Reached by Tab; Enter in the fields passes it by.
    random->setFocusPolicy(Qt::TabFocus);
    QPushButton *ok = makeButton(this, "btn_ok", QStringLiteral("确定"), true);
    QPushButton *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    connect(random, &QPushButton::clicked, this, &Tfminputwldw::generateCode);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    new EnterKeys({name_, code_, contact_, sex_, taxNo_, bank_, address_, phone_, description_}, ok);

    // Puts the random button between the code and contact fields in Tab order, where it sits in
    // the layout.
    setTabOrder(code_, random);
    setTabOrder(random, contact_);

    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(code_, 1);
    codeRow->addWidget(random);
    auto *form = new QFormLayout;
    form->addRow(requiredLabel(QStringLiteral("单位名称："), this), name_);
    form->addRow(requiredLabel(QStringLiteral("编号："), this), codeRow);
    form->addRow(requiredLabel(QStringLiteral("客户名称："), this), contact_);
    form->addRow(QStringLiteral("性别："), sex_);
    form->addRow(QStringLiteral("税号："), taxNo_);
    form->addRow(QStringLiteral("银行帐号："), bank_);
    form->addRow(QStringLiteral("单位地址："), address_);
    form->addRow(QStringLiteral("办公电话："), phone_);
    form->addRow(QStringLiteral("描述信息："), description_);
    auto *note =
        new QLabel(QStringLiteral("(<span style=\"color:red\">红字</span>的项目内容必须填写)"), this);
    note->setTextFormat(Qt::RichText);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(note);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(440, 420);
}

void Tfminputwldw::allowCode(const QString &code)
{
    // The constructor installs a CodeValidator on code_, so this cast matches. The field only
    // hands back a const validator, so the const is cast away to record the long code.
    static_cast<CodeValidator *>(const_cast<QValidator *>(code_->validator()))->allowedLong = code.toUpper();
}

void Tfminputwldw::prepareAdd()
{
    // Clears every field by loading empty details. The empty sex matches neither item, so the
    // index is then set to the first one. A code is generated last.
    setDetails(PartnerDetails{});
    sex_->setCurrentIndex(0);
    generateCode();
}

void Tfminputwldw::setDetails(const PartnerDetails &d)
{
    name_->setText(d.name);
    // The code is recorded as allowed before it is put in the field, so a loaded code longer than
    // eight stays acceptable while it is not edited.
    allowCode(d.code);
    code_->setText(d.code.toUpper());
    contact_->setText(d.contact);
    sex_->setCurrentIndex(sex_->findText(d.sex)); // neither "男" nor "女": empty
    taxNo_->setText(d.taxNo);
    bank_->setText(d.bankAccount);
    address_->setText(d.address);
    phone_->setText(d.phone);
    description_->setPlainText(d.description);
}

PartnerDetails Tfminputwldw::details() const
{
    PartnerDetails d;
    d.name = name_->text().trimmed();
    d.code = code_->text().trimmed().toUpper();
    d.phone = phone_->text().trimmed();
    d.taxNo = taxNo_->text().trimmed();
    d.contact = contact_->text().trimmed();
    d.bankAccount = bank_->text().trimmed();
    d.address = address_->text().trimmed();
    // Unlike the line fields, the description is kept untrimmed; the sex is whatever the combo box
    // shows, which is empty when no item is selected.
    d.description = description_->toPlainText();
    d.sex = sex_->currentText();
    return d;
}

void Tfminputwldw::generateCode()
{
    // If the store fails, the field keeps its previous code and allowedLong is unchanged.
    guarded(*ctx_.dialogs, [&] {
        const QString code = PartnerStore(ctx_.db()).generateCode();
        allowCode(code);
        code_->setText(code);
    });
}

// Checks run in this order: code, then name, then contact. Only the first failure is shown; empty
// code and empty name together show just the code message. When the duplicate lookup itself fails,
// the method returns false without a message of its own.
bool Tfminputwldw::passesChecks()
{
    const PartnerDetails d = details();
    QString refusal;
    if (d.code.isEmpty())
        refusal = QStringLiteral("编号不能为空");
    else if (mode_ == Add && !guarded(*ctx_.dialogs, [&] {
                 if (PartnerStore(ctx_.db()).codeTaken(d.code))
                     refusal = QStringLiteral("编号已存在");
             }))
        return false;
    if (refusal.isEmpty() && d.name.isEmpty())
        refusal = QStringLiteral("单位名称不能为空");
    if (refusal.isEmpty() && d.contact.isEmpty())
        refusal = QStringLiteral("客户名称不能为空");
    if (refusal.isEmpty())
        return true;
    ctx_.dialogs->message(refusal);
    return false;
}

void Tfminputwldw::done(int result)
{
    // A Rejected close skips the checks. Any other result that fails them returns without closing.
    if (result != QDialog::Rejected && !passesChecks())
        return;
    QDialog::done(result);
    setWindowTitle(AddCaption);
}

void Tfminputwldw::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show starts in the name field, whichever mode the dialog is in.
    name_->setFocus();
}
