/*
 * Opening-balance dialog with the company name, address and phone, the opening cash, the bank's
 * own share, and one amount per bank account that OpeningBalances::load lists. load fills the
 * fields from the store. finish passes the typed texts to OpeningBalances::finish and accepts on
 * success. done stores at least the company fields on any close that finish did not already cover.
 * OpeningAmountEdit keeps the text as typed in typed_ and shows a formatted display only while
 * unfocused; amountText returns the typed form.
 */
#include "masterdata/windows/tfmwizzard.h"
#include "vouchers/voucherflags.h"

#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "uikit/guard.h"

OpeningAmountEdit::OpeningAmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An optional minus, up to thirteen integer digits and up to two decimals, so "12.345" cannot
    // be typed.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,13}(\\.\\d{0,2})?")), this));
    // Every text change except one made during showDisplay is recorded as typed, so user typing
    // and setAmount's setText both land in typed_, while the display text never does.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!showing_)
            typed_ = t;
    });
}

void OpeningAmountEdit::setAmount(Money amount)
{
    // setText first records the short form in typed_ through the textChanged handler; without
    // focus, that text is then replaced by the display form.
    setText(amount.toShortText());
    if (!hasFocus())
        showDisplay();
}

void OpeningAmountEdit::showDisplay()
{
    // Parses the typed text, not the shown one; text that Money::parse rejects, such as an empty
    // field, shows as empty.
    const auto amount = Money::parse(typed_);
    // showing_ makes the textChanged handler ignore this write, so the display form never
    // overwrites typed_.
    showing_ = true;
    setText(amount ? OpeningBalances::displayText(*amount) : QString());
    showing_ = false;
}

void OpeningAmountEdit::focusInEvent(QFocusEvent *e)
{
    // Restores the typed text before the base class takes focus, then selects all of it so new
    // typing replaces it.
    setText(typed_);
    QLineEdit::focusInEvent(e);
    selectAll();
}

void OpeningAmountEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Runs after the base class has handled the focus loss, so the display form is what stays in
    // the unfocused field.
    showDisplay();
}

Tfmwizzard::Tfmwizzard(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx), core_(ctx.db())
{
    setObjectName(QStringLiteral("Tfmwizzard"));
    setWindowTitle(QStringLiteral("期初建帐"));

    auto *heading = new QLabel(QStringLiteral("让我们准备开始"), this);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    heading->setFont(big);

    // A label shows the five lines whole, whatever the skin's font, and never
    // takes the focus or shows a text cursor.
    auto *welcome = new QLabel(this);
    welcome->setObjectName(QStringLiteral("memo_welcome"));
    welcome->setText(
        QStringLiteral("\n现在我们可能需要花点时间，因为我们要把您的一些信息情况、现金先记录下来，以便日\n"
                       "后进行账务管理。\n\n"
                       "您会发现，不需要任何培训与指导就熟练地运用该软件。"));
    welcome->setTextFormat(Qt::PlainText);
    welcome->setWordWrap(false);
    welcome->setTextInteractionFlags(Qt::NoTextInteraction);
    welcome->setFocusPolicy(Qt::NoFocus);
    welcome->setStyleSheet(
        QStringLiteral("QLabel { background: #ffffff; border: 1px solid #a9c0e0; padding: 4px 6px; }"));

    auto makeEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    name_ = makeEdit("edit_gsmc");
    address_ = makeEdit("edit_gsdz");
    phone_ = makeEdit("edit_dh");
    cash_ = new OpeningAmountEdit(this);
    cash_->setObjectName(QStringLiteral("edit_xj"));
    bank_ = new OpeningAmountEdit(this);
    bank_->setObjectName(QStringLiteral("edit_yhck"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("公司名称："), this), 0, 0);
    grid->addWidget(name_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("公司地址："), this), 1, 0);
    grid->addWidget(address_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("电话："), this), 2, 0);
    grid->addWidget(phone_, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("现金："), this), 3, 0);
    grid->addWidget(cash_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("(元)"), this), 3, 2);
    auto *bankLabel = new QLabel(QStringLiteral("银行存款："), this);
    grid->addWidget(bankLabel, 4, 0);
    grid->addWidget(bank_, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("(元)"), this), 4, 2);
    // One amount per bank account below 银行存款; the bank total is their sum.
    guarded(*ctx_.dialogs, [&] {
        int row = 5;
        for (const OpeningData::Account &a : core_.load().accounts) {
            auto *edit = new OpeningAmountEdit(this);
            // Each account field is named after its id and kept in accounts_ under that id, which
            // load and finish use to match amounts.
            edit->setObjectName(QStringLiteral("edit_zh_%1").arg(a.id));
            grid->addWidget(new QLabel(QStringLiteral("    ") + a.name + QStringLiteral("："), this), row, 0);
            grid->addWidget(edit, row, 1);
            grid->addWidget(new QLabel(QStringLiteral("(元)"), this), row, 2);
            accounts_.insert(a.id, edit);
            ++row;
        }
        // With accounts below it, 银行存款's own field holds only its own share.
        if (!accounts_.isEmpty())
            bankLabel->setText(QStringLiteral("银行存款（本户）："));
    });

    finish_ = new QPushButton(QStringLiteral("完成"), this);
    finish_->setObjectName(QStringLiteral("btn_ok"));
    finish_->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btn_close"));
    close->setAutoDefault(false);
    connect(finish_, &QPushButton::clicked, this, &Tfmwizzard::finish);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Enter moves on to the next field; in the last one it presses "完成",
    // as in every form.
    QList<QWidget *> order{name_, address_, phone_, cash_, bank_};
    for (OpeningAmountEdit *e : std::as_const(accounts_))
        order << e;
    order << finish_;
    // accounts_ iterates in ascending id order, so accounts 12 and 15 give name, address, phone,
    // cash, bank, 12, 15, then 完成. Enter in each field moves focus to the next with a Tab reason;
    // in the last field it clicks 完成. Every entry except finish_ is a line edit, so the cast
    // matches.
    for (int i = 0; i + 1 < order.size(); ++i) {
        auto *edit = static_cast<QLineEdit *>(order[i]);
        QWidget *next = order[i + 1];
        if (next == finish_)
            connect(edit, &QLineEdit::returnPressed, finish_, &QPushButton::click);
        else
            connect(edit, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
        // Tab follows the same chain as Enter.
        setTabOrder(order[i], next);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(finish_);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(welcome);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, 360);

    // Runs last, after every field including the account fields exists, so each loaded amount
    // finds its field.
    load();
}

void Tfmwizzard::open(AppContext &ctx, QWidget *parent)
{
    // The window lives on the stack, so it is destroyed as soon as exec returns.
    Tfmwizzard w(ctx, parent);
    w.exec();
}

void Tfmwizzard::load()
{
    guarded(*ctx_.dialogs, [this] {
        const OpeningData d = core_.load();
        name_->setText(d.companyName);
        address_->setText(d.address);
        phone_->setText(d.phone);
        cash_->setAmount(d.cash);
        bank_->setAmount(d.bank);
        // Amounts are matched by account id; an account without a field from the constructor is
        // skipped.
        for (const OpeningData::Account &a : d.accounts)
            if (OpeningAmountEdit *e = accounts_.value(a.id))
                e->setAmount(a.opening);
    });
}

OpeningData Tfmwizzard::companyFields() const
{
    OpeningData d;
    // Only the three company fields are filled; the rest of OpeningData keeps its defaults.
    d.companyName = name_->text();
    d.address = address_->text();
    d.phone = phone_->text();
    return d;
}

void Tfmwizzard::finish()
{
    const bool ok = guarded(*ctx_.dialogs, [this] {
        QMap<int, QString> accounts;
        // Each account's typed text goes in under its id; an empty field gives an empty text.
        for (auto it = accounts_.cbegin(); it != accounts_.cend(); ++it)
            accounts.insert(it.key(), it.value()->amountText());
        core_.finish(companyFields(), cash_->amountText(), bank_->amountText(), accounts);
    });
    if (!ok)
        return; // nothing stored; the window stays open with what was typed
    // Set before accept, so done() does not store the company fields a second time.
    companyStored_ = true;
    // The home overview shows the opening amounts at once.
    VoucherFlags::notifyPosted();
    accept();
}

void Tfmwizzard::done(int result)
{
    if (!companyStored_) {
        // Any close not preceded by a successful finish, such as 关闭 or closing after a failed
        // finish, stores the company fields once. The flag is set even when that store fails, so
        // it is not retried.
        guarded(*ctx_.dialogs, [this] { core_.storeCompany(companyFields()); });
        companyStored_ = true;
    }
    QDialog::done(result);
}
