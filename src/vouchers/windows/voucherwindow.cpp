#include "vouchers/windows/voucherwindow.h"
#include "uikit/amountvalidator.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "context/pickers.h"
#include "uikit/guard.h"
#include "store/database.h"
#include "store/settings.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "vouchers/voucherflags.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/vouchernumbers.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/voucherbrowse.h"
#include "vouchers/windows/voucherprinting.h"
#include "vouchers/windows/voucherwindowtexts.h"

namespace {
constexpr int AccountNameRole = Qt::UserRole;
constexpr int AccountIdRole = Qt::UserRole + 1;
}

VoucherWindow::VoucherWindow(AppContext &context, VoucherKind kind, QWidget *parent)
    : QDialog(parent)
    , ctx_(context)
    , kind_(kind)
{
    VoucherFlags::windowOpened();
    setObjectName(VoucherKinds::windowClass(kind));
    setWindowTitle(VoucherKinds::caption(kind));
    setStyleSheet(QStringLiteral("QDialog { background: #dbe8f7; }"));
}

VoucherWindow::~VoucherWindow()
{
    VoucherFlags::windowClosed();
}

QPushButton *VoucherWindow::makeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

bool VoucherWindow::hasPartner() const
{
    return VoucherKinds::hasPartner(kind_);
}

// Lays out the controls shared by every kind; called once by each
// constructor after its grid can be created.
void VoucherWindow::build()
{
    auto *outer = new QVBoxLayout(this);
    auto *header = new QGridLayout;
    outer->addLayout(header);
    // Both field columns share the width, so every kind lines up alike.
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    header->setColumnMinimumWidth(1, 280);
    header->setColumnMinimumWidth(3, 280);

    editDate_ = new QDateEdit(this);
    editDate_->setObjectName(QStringLiteral("edit_date"));
    editDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    editDate_->setCalendarPopup(true);
    header->addWidget(new QLabel(VoucherTexts::DateLabel, this), 0, 0);
    header->addWidget(editDate_, 0, 1);

    editNo_ = new QLineEdit(this);
    editNo_->setObjectName(QStringLiteral("edit_no"));
    btnNo_ = new QToolButton(this);
    btnNo_->setObjectName(QStringLiteral("btn_no"));
    btnNo_->setText(QStringLiteral("…"));
    auto *noRow = new QHBoxLayout;
    noRow->addWidget(editNo_);
    noRow->addWidget(btnNo_);
    header->addWidget(new QLabel(VoucherTexts::NumberLabel, this), 0, 2);
    header->addLayout(noRow, 0, 3);
    connect(btnNo_, &QToolButton::clicked, this, &VoucherWindow::fetchNextNumber);
    // Typed numbers show as posting will keep them.
    connect(editNo_, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString shown = VoucherNumbers::asTyped(text);
        if (shown != text) {
            const int pos = editNo_->cursorPosition();
            editNo_->setText(shown);
            editNo_->setCursorPosition(qMin(pos, int(shown.size())));
        }
    });

    int row = 1;
    if (hasPartner()) {
        editPartner_ = new QLineEdit(this);
        editPartner_->setObjectName(QStringLiteral("edit_ghdw"));
        editPartner_->setReadOnly(true);
        editPartner_->installEventFilter(this);
        btnPartner_ = new QToolButton(this);
        btnPartner_->setObjectName(QStringLiteral("btn_ghdw"));
        btnPartner_->setText(QStringLiteral("…"));
        connect(btnPartner_, &QToolButton::clicked, this, &VoucherWindow::choosePartner);
        auto *partnerRow = new QHBoxLayout;
        partnerRow->addWidget(editPartner_);
        partnerRow->addWidget(btnPartner_);
        header->addWidget(new QLabel(VoucherKinds::partnerLabel(kind_), this), row, 0);
        header->addLayout(partnerRow, row, 1);
    }
    handlers_ = new QComboBox(this);
    handlers_->setObjectName(QStringLiteral("cbe_jsr"));
    handlers_->setMinimumWidth(200);
    header->addWidget(new QLabel(VoucherTexts::HandlerLabel, this), row, hasPartner() ? 2 : 0);
    header->addWidget(handlers_, row, hasPartner() ? 3 : 1);
    ++row;

    editRemark_ = new QLineEdit(this);
    editRemark_->setObjectName(QStringLiteral("edit_sm"));
    header->addWidget(new QLabel(VoucherTexts::RemarkLabel, this), row, 0);
    header->addWidget(editRemark_, row, 1, 1, 3);
    ++row;
    editSummary_ = new QLineEdit(this);
    editSummary_->setObjectName(QStringLiteral("edit_zy"));
    header->addWidget(new QLabel(VoucherTexts::SummaryLabel, this), row, 0);
    header->addWidget(editSummary_, row, 1, 1, 3);

    grid_ = createGrid();
    grid_->setObjectName(VoucherKinds::info(kind_).gridName);
    outer->addWidget(grid_, 1);

    auto *middle = new QHBoxLayout;
    outer->addLayout(middle);
    totalLabel_ = new QLabel(VoucherTexts::TotalLabel, this);
    totalLabel_->setObjectName(QStringLiteral("Label2"));
    totalLabel_->setMinimumWidth(180);
    totalLabel_->setStyleSheet(QStringLiteral("QLabel { color: #1b3a7a; font-weight: bold; }"));
    middle->addWidget(totalLabel_);
    middle->addStretch(1);
    addLineButtons(middle);
    if (hasPartner()) {
        accounts_ = new QComboBox(this);
        accounts_->setObjectName(QStringLiteral("cbe_jhd_zh"));
        middle->addWidget(new QLabel(VoucherKinds::accountLabel(kind_), this));
        middle->addWidget(accounts_);
        editPaid_ = new QLineEdit(this);
        editPaid_->setObjectName(QStringLiteral("edit_fkje"));
        // No more whole digits than an amount holds, so typed digits never
        // turn into 0.00 when the field is left.
        editPaid_->setValidator(new AmountValidator(QStringLiteral("[0-9]{0,13}(\\.[0-9]*)?"), editPaid_));
        connect(editPaid_, &QLineEdit::textEdited, this, [this] { paidTyped_ = true; });
        connect(editPaid_, &QLineEdit::textChanged, this, [this] { refreshSummaryHint(); });
        connect(editPaid_, &QLineEdit::editingFinished, this, [this] {
            const auto amount = Money::parse(editPaid_->text());
            editPaid_->setText(amount.value_or(Money()).toTwoDecimals());
        });
        middle->addWidget(new QLabel(VoucherKinds::amountLabel(kind_) + QStringLiteral("："), this));
        middle->addWidget(editPaid_);
    }

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    okAndPrint_ = new QCheckBox(VoucherTexts::OkAndPrint, this);
    okAndPrint_->setObjectName(QStringLiteral("cb_okandprint"));
    connect(okAndPrint_, &QCheckBox::clicked, this, [this](bool checked) {
        if (savesPrintSetting())
            guarded(*ctx_.dialogs, [&] {
                Settings(ctx_.db()).set(QStringLiteral("okandprint"),
                                        checked ? QStringLiteral("1") : QStringLiteral("0"));
            });
    });
    bottom->addWidget(okAndPrint_);
    if (kind_ != VoucherKind::Transfer) {
        browseInfo_ = new QLabel(VoucherTexts::BrowseInfo, this);
        browseInfo_->setObjectName(QStringLiteral("lbl_browinfo"));
        browseInfo_->hide();
        bottom->addWidget(browseInfo_);
    }
    reversalInfo_ = new QLabel(this);
    reversalInfo_->setObjectName(QStringLiteral("lbl_hr"));
    reversalInfo_->setStyleSheet(QStringLiteral("color:#d00000;font-weight:bold;"));
    reversalInfo_->hide();
    bottom->addWidget(reversalInfo_);
    bottom->addStretch(1);
    btnReverse_ = makeButton(QStringLiteral("btn_hczx"), QStringLiteral("红字冲销"));
    btnReverse_->hide();
    bottom->addWidget(btnReverse_);
    connect(btnReverse_, &QPushButton::clicked, this, &VoucherWindow::reverseAction);
    btnOk_ = makeButton(QStringLiteral("sButton6"), QStringLiteral("确定"));
    btnPrint_ = makeButton(QStringLiteral("sButton1"), QStringLiteral("打印"));
    btnClose_ = makeButton(QStringLiteral("sButton2"), QStringLiteral("关闭"));
    btnOk_->setDefault(true);
    bottom->addWidget(btnOk_);
    bottom->addWidget(btnPrint_);
    bottom->addWidget(btnClose_);
    connect(btnOk_, &QPushButton::clicked, this, &VoucherWindow::okAction);
    connect(btnPrint_, &QPushButton::clicked, this, &VoucherWindow::printAction);
    connect(btnClose_, &QPushButton::clicked, this, &VoucherWindow::reject);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("popupmnu_jhd"));
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!isReadOnly())
            popup_->popup(grid_->viewport()->mapToGlobal(pos));
    });

    auto *pageUp = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    auto *pageDown = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(pageUp, &QShortcut::activated, this, [this] { browse(false); });
    connect(pageDown, &QShortcut::activated, this, [this] { browse(true); });

    resize(760, sizeHint().height());
}

void VoucherWindow::loadAccounts(const QList<MoneyAccount> &accounts)
{
    if (accounts_)
        setAccounts(accounts, accounts_);
}

void VoucherWindow::setAccounts(const QList<MoneyAccount> &accounts, QComboBox *box)
{
    box->clear();
    for (const MoneyAccount &account : accounts) {
        box->addItem(account.displayText());
        box->setItemData(box->count() - 1, account.name, AccountNameRole);
        box->setItemData(box->count() - 1, account.id, AccountIdRole);
    }
}

QString VoucherWindow::accountAt(const QComboBox *box)
{
    if (!box || box->currentIndex() < 0)
        return QString();
    return box->currentData(AccountNameRole).toString();
}

void VoucherWindow::selectAccount(QComboBox *box, const QString &name)
{
    box->setCurrentIndex(name.isEmpty() ? -1 : box->findData(name, AccountNameRole));
}

void VoucherWindow::load(const OpenedVoucher &opened)
{
    mode_ = opened.mode;
    key_ = opened.key;
    const Voucher &v = opened.voucher;

    handlers_->clear();
    handlers_->addItems(opened.handlers);
    handlers_->setCurrentIndex(v.handler.isEmpty() ? -1 : handlers_->findText(v.handler));
    editDate_->setDate(v.date.isValid() ? v.date : ctx_.today());
    editNo_->setText(v.number);
    editRemark_->setText(v.remark);
    editSummary_->setText(v.summary);
    if (hasPartner()) {
        showPartnerName(v.partnerName);
        partnerId_ = v.partnerId;
        editPaid_->setText(v.paidAmount);
    }
    loadAccounts(opened.accounts);
    if (accounts_)
        selectAccount(accounts_, v.account);
    else if (kind_ == VoucherKind::CashExpense)
        showFixedAccount(v.account);
    grid_->clearData();
    totalLabel_->setText(VoucherTexts::TotalLabel);
    total_ = Money();
    // A stored paid amount stays as it was stored while the total is shown.
    paidTyped_ = mode_ != VoucherMode::New;
    fillLines(v);

    okAndPrint_->setChecked(
        Settings(ctx_.db()).text(QStringLiteral("okandprint")) == u"1");
    done_ = false;

    if (mode_ == VoucherMode::New) {
        // A new voucher starts on the user's own entry; only users with the
        // freedom to pick another handler may change it.
        const AppState *state = ctx_.state;
        if (state) {
            handlers_->setCurrentIndex(handlers_->findText(state->user.staffNo + u'-'
                                                           + state->user.staffName));
            if (!state->user.superUser && !state->rights.has(QStringLiteral("mjsr")))
                handlers_->setEnabled(false);
        }
        if (editPaid_)
            editPaid_->setText(Money().toTwoDecimals());
    } else {
        recalculate();
        paidTyped_ = opened.paidTyped;
    }
    refreshSummaryHint();
    if (isReadOnly()) {
        applyReadOnly();
        showReversal();
        if (browseInfo_)
            browseInfo_->setVisible(VoucherBrowse::ledgerOpen());
    }
}

void VoucherWindow::showReversal()
{
    QString status;
    guarded(*ctx_.dialogs, [&] { status = ReversalEngine::status(ctx_.db(), key_); });
    reversalInfo_->setText(status);
    reversalInfo_->setVisible(!status.isEmpty());
    const AppState *state = ctx_.state;
    const bool allowed = !state || state->user.superUser || state->rights.has(QStringLiteral("hczx"));
    btnReverse_->setVisible(isReadOnly() && allowed && status.isEmpty());
}

void VoucherWindow::reverseAction()
{
    if (!isReadOnly() || closed_)
        return;
    qint64 reversing = 0;
    if (!guarded(*ctx_.dialogs, [&] { reversing = ReversalEngine(ctx_).reverse(key_); }) || !reversing)
        return;
    showReversal();
    const Row r = ctx_.db().selectOne(QStringLiteral("select 单据编号 from customer_lc where 编号=?"), {reversing});
    ctx_.dialogs->message(QStringLiteral("红字冲销完成，冲销单据编号：") + r.text(QStringLiteral("单据编号")));
}

void VoucherWindow::applyReadOnly()
{
    for (QWidget *w : QList<QWidget *>{editDate_, editNo_, btnNo_, handlers_, editPartner_,
                                       btnPartner_, editRemark_, editSummary_, accounts_,
                                       editPaid_, btnOk_}) {
        if (w)
            w->setEnabled(false);
    }
    grid_->setReadOnly(true);
}

Voucher VoucherWindow::voucher() const
{
    Voucher v;
    v.kind = kind_;
    v.date = editDate_->date();
    v.number = editNo_->text().trimmed().toUpper();
    v.handler = handlers_->currentIndex() >= 0 ? handlers_->currentText() : QString();
    v.remark = editRemark_->text();
    v.summary = editSummary_->text();
    if (hasPartner()) {
        v.partnerName = editPartner_->text();
        v.partnerId = partnerId_;
        v.account = accountAt(accounts_);
        v.accountId = accounts_->currentIndex() >= 0
            ? accounts_->currentData(AccountIdRole).toInt()
            : 0;
        v.paidAmount = editPaid_->text();
    } else if (kind_ == VoucherKind::CashExpense) {
        v.account = fixedAccount_;
    }
    readLines(v);
    return v;
}

void VoucherWindow::setTotal(Money total)
{
    const bool changed = total != total_;
    total_ = total;
    totalLabel_->setText(VoucherGrid::totalCaption(total));
    // A part payment the user typed is never overwritten by the lines.
    if (editPaid_ && changed && !paidTyped_)
        editPaid_->setText(total.toTwoDecimals());
    refreshSummaryHint();
}

void VoucherWindow::refreshSummaryHint()
{
    if (!editSummary_ || !grid_)
        return;
    editSummary_->setPlaceholderText(voucher().generatedSummary());
}

// A long name shows its beginning, the part that tells partners apart.
void VoucherWindow::showPartnerName(const QString &name)
{
    editPartner_->setText(name);
    editPartner_->setCursorPosition(0);
    editPartner_->setToolTip(name);
}

void VoucherWindow::presetSettlement(const QString &partnerName, const QString &partnerId, Money amount)
{
    if (!hasPartner() || isReadOnly())
        return;
    showPartnerName(partnerName);
    partnerId_ = partnerId;
    editPaid_->setText(amount.toTwoDecimals());
    paidTyped_ = true;
    refreshSummaryHint();
}

void VoucherWindow::fetchNextNumber()
{
    if (isReadOnly())
        return;
    guarded(*ctx_.dialogs, [&] {
        editNo_->setText(
            VoucherNumbers::next(ctx_.db(), VoucherKinds::prefix(kind_), ctx_.today()));
    });
}

void VoucherWindow::choosePartner()
{
    if (isReadOnly() || !ctx_.pickers)
        return;
    const std::optional<PickedPartner> picked = ctx_.pickers->pickPartner();
    if (!picked)
        return;
    if (picked->isGroup) {
        ctx_.dialogs->message(VoucherTexts::GroupNotPartner);
        return;
    }
    showPartnerName(picked->name);
    partnerId_ = QString::number(picked->id);
}

void VoucherWindow::okAction()
{
    if (isReadOnly() || closed_)
        return;
    const Voucher v = voucher();
    const std::optional<qint64> draftKey =
        mode_ == VoucherMode::Draft ? std::optional<qint64>(key_) : std::nullopt;
    OkResult result;
    if (!guarded(*ctx_.dialogs, [&] { result = PostingEngine(ctx_).ok(v, draftKey); }))
        return;
    if (result.outcome == OkOutcome::Stopped)
        return;
    done_ = true;
    if (result.outcome == OkOutcome::Posted && okAndPrint_->isChecked())
        VoucherPrinting::print(ctx_, v, editDate_->text(), v.gridTotal(), true, this);
    accept();
}

void VoucherWindow::printAction()
{
    VoucherPrinting::print(ctx_, voucher(), editDate_->text(), total_, false, this);
}

// Closing asks first, unless the voucher is only viewed or already done.
void VoucherWindow::reject()
{
    if (closed_)
        return;
    if (!isReadOnly() && !done_) {
        if (!ctx_.dialogs->confirm(VoucherTexts::CloseQuestion))
            return;
        done_ = true;
    }
    QDialog::reject();
}

void VoucherWindow::done(int result)
{
    closed_ = true;
    QDialog::done(result);
}

void VoucherWindow::browse(bool next)
{
    if (!isReadOnly() || !VoucherBrowse::ledgerOpen() || closed_)
        return;
    done_ = true;
    QDialog::reject();
    VoucherBrowse::request(next ? VoucherBrowse::Direction::Next
                                : VoucherBrowse::Direction::Previous);
}

QList<QWidget *> VoucherWindow::enterFields() const
{
    QList<QWidget *> fields;
    for (QWidget *w : QList<QWidget *>{editDate_, editNo_, editPartner_, handlers_, editRemark_,
                                       editSummary_, grid_, accounts_, editPaid_}) {
        if (w && w->isEnabled() && w->isVisibleTo(const_cast<VoucherWindow *>(this)))
            fields << w;
    }
    return fields;
}

// Enter moves to the next field; in the last field it acts as the default
// button (OK). A focused button is pressed.
void VoucherWindow::enterPressed()
{
    QWidget *focus = focusWidget();
    if (auto *button = qobject_cast<QAbstractButton *>(focus);
        button && !qobject_cast<QCheckBox *>(focus)) {
        button->click();
        return;
    }
    if (focus && enterInGrid(focus))
        return;
    const QList<QWidget *> fields = enterFields();
    for (int i = 0; i < fields.size(); ++i) {
        if (focus != fields[i] && !fields[i]->isAncestorOf(focus))
            continue;
        if (i + 1 < fields.size())
            fields[i + 1]->setFocus(Qt::TabFocusReason);
        else if (btnOk_->isEnabled())
            btnOk_->click();
        return;
    }
    focusNextChild();
}

void VoucherWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        enterPressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool VoucherWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (editPartner_ && watched == editPartner_ && event->type() == QEvent::MouseButtonDblClick) {
        choosePartner();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void VoucherWindow::showFixedAccount(const QString &account)
{
    if (account == fixedAccount_ || (account.isEmpty() && fixedAccount_.isEmpty()))
        return;
    fixedAccount_ = account == MoneyAccountNames::Cash ? QString() : account;
    auto *label = findChild<QLabel *>(QStringLiteral("lbl_zh"));
    if (fixedAccount_.isEmpty()) {
        delete label;
        setWindowTitle(baseTitle_);
        return;
    }
    if (!label) {
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("lbl_zh"));
        totalLabel_->parentWidget()->layout()->addWidget(label);
        baseTitle_ = windowTitle();
    }
    label->setText(QStringLiteral("付款帐户：") + fixedAccount_);
    setWindowTitle(baseTitle_ + QStringLiteral("（") + fixedAccount_ + QStringLiteral("）"));
}
