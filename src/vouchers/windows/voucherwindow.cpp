/*
 * Provides the base dialog shared by the voucher windows. It holds the header fields (date,
 * number, handler, partner, account, paid amount) and leaves the line grid to subclasses through
 * createGrid, fillLines, readLines and recalculate. load fills the widgets from an OpenedVoucher
 * and locks them for a read-only voucher. voucher() reads them back into a Voucher, which the
 * summary hint, posting and printing all use. done_ marks the voucher as finished so closing no
 * longer asks. closed_, set in done(), makes later OK, reverse, browse and timer calls do nothing.
 * VoucherFlags is told when each window opens and when it is destroyed.
 */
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
#include "desks/changewatch.h"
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
// Each account entry shows displayText, so lookups go through the name role rather than the
// visible text.
constexpr int AccountNameRole = Qt::UserRole;
constexpr int AccountIdRole = Qt::UserRole + 1;
} // namespace

VoucherWindow::VoucherWindow(AppContext &context, VoucherKind kind, QWidget *parent)
    : QDialog(parent), ctx_(context), kind_(kind)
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

bool VoucherWindow::hasPartner() const
{
    return VoucherKinds::hasPartner(kind_);
}

void VoucherWindow::loadAccounts(const QList<MoneyAccount> &accounts)
{
    // Kinds without an account combo leave accounts_ null and load nothing here.
    if (accounts_)
        setAccounts(accounts, accounts_);
}

void VoucherWindow::setAccounts(const QList<MoneyAccount> &accounts, QComboBox *box)
{
    // The box is cleared first, so reloading does not duplicate entries.
    box->clear();
    for (const MoneyAccount &account : accounts) {
        box->addItem(account.displayText());
        box->setItemData(box->count() - 1, account.name, AccountNameRole);
        box->setItemData(box->count() - 1, account.id, AccountIdRole);
    }
}

QString VoucherWindow::accountAt(const QComboBox *box)
{
    // A null box or no selection gives an empty name.
    if (!box || box->currentIndex() < 0)
        return QString();
    return box->currentData(AccountNameRole).toString();
}

void VoucherWindow::selectAccount(QComboBox *box, const QString &name)
{
    // An empty name clears the selection. A name not in the list also yields -1 from findData.
    box->setCurrentIndex(name.isEmpty() ? -1 : box->findData(name, AccountNameRole));
}

void VoucherWindow::load(const OpenedVoucher &opened)
{
    mode_ = opened.mode;
    key_ = opened.key;
    const Voucher &v = opened.voucher;

    handlers_->clear();
    handlers_->addItems(opened.handlers);
    // A handler missing from the list leaves no handler selected.
    handlers_->setCurrentIndex(v.handler.isEmpty() ? -1 : handlers_->findText(v.handler));
    editDate_->setDate(v.date.isValid() ? v.date : ctx_.today());
    editNo_->setText(v.number);
    // A new voucher or a reopened draft shows the next free number.
    generatedNumber_ = mode_ == VoucherMode::Posted ? QString() : v.number;
    editRemark_->setText(v.remark);
    editSummary_->setText(v.summary);
    if (hasPartner()) {
        showPartnerName(v.partnerName);
        partnerId_ = v.partnerId;
        editPaid_->setText(v.paidAmount);
    }
    // loadAccounts is virtual, so a subclass fills its own list before the selection below.
    loadAccounts(opened.accounts);
    if (accounts_)
        selectAccount(accounts_, v.account);
    else if (kind_ == VoucherKind::CashExpense)
        showFixedAccount(v.account);
    // The grid and total are reset before fillLines, so lines from a previously loaded voucher
    // cannot remain.
    grid_->clearData();
    totalLabel_->setText(VoucherTexts::TotalLabel);
    total_ = Money();
    // A stored paid amount stays as it was stored while the total is shown.
    paidTyped_ = mode_ != VoucherMode::New;
    fillLines(v);

    // The OK-and-print box is checked only when the stored setting is exactly "1".
    okAndPrint_->setChecked(Settings(ctx_.db()).text(QStringLiteral("okandprint")) == u"1");
    done_ = false;

    if (mode_ == VoucherMode::New) {
        // A new voucher starts on the user's own entry; only users with the
        // freedom to pick another handler may change it.
        const AppState *state = ctx_.state;
        if (state) {
            // Handler entries read "staffNo-staffName". A user without an entry gets index -1,
            // meaning no handler.
            handlers_->setCurrentIndex(
                handlers_->findText(state->user.staffNo + u'-' + state->user.staffName));
            if (!state->user.superUser && !state->rights.has(QStringLiteral("mjsr")))
                handlers_->setEnabled(false);
        }
        if (editPaid_)
            editPaid_->setText(Money().toTwoDecimals());
    } else {
        // paidTyped_ is still true here, so the totals from recalculate leave the stored paid
        // amount alone. The opened flag is applied only afterwards.
        recalculate();
        paidTyped_ = opened.paidTyped;
    }
    refreshSummaryHint();
    if (isReadOnly()) {
        applyReadOnly();
        showReversal();
        // The watcher is created once per window and reused by later loads.
        if (!bookWatch_) {
            bookWatch_ = new ChangeWatch(ChangeWatch::bookStamp(ctx_), 5000, this);
            connect(bookWatch_, &ChangeWatch::changed, this, &VoucherWindow::recheckReversal);
        }
        // The browse hint shows only while a ledger is registered.
        if (browseInfo_)
            browseInfo_->setVisible(VoucherBrowse::ledgerOpen());
    }
}

void VoucherWindow::showReversal()
{
    QString status;
    // If the status query fails, status stays empty and the voucher is shown as not reversed.
    guarded(*ctx_.dialogs, [&] { status = ReversalEngine::status(ctx_.db(), key_); });
    showReversalStatus(status);
}

void VoucherWindow::showReversalStatus(const QString &status)
{
    shownReversal_ = status;
    reversalInfo_->setText(status);
    reversalInfo_->setVisible(!status.isEmpty());
    const AppState *state = ctx_.state;
    // A missing app state counts as allowed. Otherwise the user needs superuser or the "hczx"
    // right.
    const bool allowed = !state || state->user.superUser || state->rights.has(QStringLiteral("hczx"));
    btnReverse_->setVisible(isReadOnly() && allowed && status.isEmpty());
}

// The book changed while the voucher is shown: reversed elsewhere, it says
// so, and the button goes.
void VoucherWindow::recheckReversal()
{
    // Once a reversal is shown, the timer stops querying.
    if (!isReadOnly() || closed_ || !shownReversal_.isEmpty())
        return;
    QString status;
    try {
        status = ReversalEngine::status(ctx_.db(), key_);
    } catch (const DbError &) {
        return; // a timer's look shows no message; the button still asks the engine
    }
    if (status.isEmpty())
        return;
    showReversalStatus(status);
    // The suffix is set after showReversalStatus, which writes the plain status.
    reversalInfo_->setText(status + VoucherTexts::ReversedElsewhere);
}

void VoucherWindow::reverseAction()
{
    if (!isReadOnly() || closed_)
        return;
    qint64 reversing = 0;
    // reverse returns the new voucher's key. A failure or 0 leads to a recheck, which shows the
    // status if the voucher was reversed elsewhere.
    if (!guarded(*ctx_.dialogs, [&] { reversing = ReversalEngine(ctx_).reverse(key_); }) || !reversing) {
        recheckReversal(); // refused as reversed elsewhere meanwhile: shown so
        return;
    }
    showReversal();
    const Row r =
        ctx_.db().selectOne(QStringLiteral("select 单据编号 from customer_lc where 编号=?"), {reversing});
    ctx_.dialogs->message(QStringLiteral("红字冲销完成，冲销单据编号：")
                          + r.text(QStringLiteral("单据编号")));
}

void VoucherWindow::applyReadOnly()
{
    // Null entries belong to kinds lacking that widget and are skipped.
    for (QWidget *w : QList<QWidget *>{editDate_, editNo_, btnNo_, handlers_, editPartner_, btnPartner_,
                                       editRemark_, editSummary_, accounts_, editPaid_, btnOk_}) {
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
    // The number is normalised before comparing, e.g. " ab01 " becomes "AB01". Any other edit
    // makes numberGenerated false.
    v.number = editNo_->text().trimmed().toUpper();
    v.numberGenerated = !generatedNumber_.isEmpty() && v.number == generatedNumber_;
    v.handler = handlers_->currentIndex() >= 0 ? handlers_->currentText() : QString();
    v.remark = editRemark_->text();
    v.summary = editSummary_->text();
    // Partner kinds must have accounts_ and editPaid_, since both are used here without a null
    // check.
    if (hasPartner()) {
        v.partnerName = editPartner_->text();
        v.partnerId = partnerId_;
        v.account = accountAt(accounts_);
        // The account id is 0 when no account is selected.
        v.accountId = accounts_->currentIndex() >= 0 ? accounts_->currentData(AccountIdRole).toInt() : 0;
        v.paidAmount = editPaid_->text();
    } else if (kind_ == VoucherKind::CashExpense) {
        v.account = fixedAccount_;
    }
    readLines(v);
    return v;
}

void VoucherWindow::setTotal(Money total)
{
    // The comparison happens before assigning. An unchanged total, e.g. 100 to 100, never touches
    // the paid field.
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
    // The placeholder is rebuilt from the whole voucher(), so it follows both header and lines.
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
    // Marking the amount as typed keeps later line totals from replacing the preset settlement.
    paidTyped_ = true;
    refreshSummaryHint();
}

void VoucherWindow::fetchNextNumber()
{
    if (isReadOnly())
        return;
    guarded(*ctx_.dialogs, [&] {
        // The number depends on the kind's prefix and today's date. It is stored so that voucher()
        // reports it as generated while unchanged.
        generatedNumber_ = VoucherNumbers::next(ctx_.db(), VoucherKinds::prefix(kind_), ctx_.today());
        editNo_->setText(generatedNumber_);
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
    // The picker's numeric id is kept as text.
    partnerId_ = QString::number(picked->id);
}

void VoucherWindow::okAction()
{
    if (isReadOnly() || closed_)
        return;
    const Voucher v = voucher();
    // Only a reopened draft passes its key, so posting replaces that draft. New vouchers pass
    // none.
    const std::optional<qint64> draftKey =
        mode_ == VoucherMode::Draft ? std::optional<qint64>(key_) : std::nullopt;
    OkResult result;
    if (!guarded(*ctx_.dialogs, [&] { result = PostingEngine(ctx_).ok(v, draftKey); }))
        return;
    // Stopped leaves the window open and done_ unchanged.
    if (result.outcome == OkOutcome::Stopped)
        return;
    // done_ is set before accept, so the close path does not ask for confirmation.
    done_ = true;
    if (result.outcome == OkOutcome::Posted) {
        // Another desk may have taken the generated number meanwhile.
        editNo_->setText(result.number);
        if (okAndPrint_->isChecked()) {
            // The printed copy carries the number posting returned. Passing true skips the print
            // prompt.
            Voucher printed = v;
            printed.number = result.number;
            VoucherPrinting::print(ctx_, printed, editDate_->text(), v.gridTotal(), true, this);
        }
    }
    // Every outcome except Stopped closes the window.
    accept();
}

void VoucherWindow::printAction()
{
    // Prints the current, unsaved widget state with the last total, after the prompt.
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
        // done_ is set after confirming, so a repeated reject does not ask again.
        done_ = true;
    }
    QDialog::reject();
}

void VoucherWindow::done(int result)
{
    // accept and reject both end in this override, so closed_ is set on every close path.
    closed_ = true;
    QDialog::done(result);
}

void VoucherWindow::browse(bool next)
{
    if (!isReadOnly() || !VoucherBrowse::ledgerOpen() || closed_)
        return;
    // done_ is set and the base reject is called directly, bypassing the question. The dialog
    // closes before the ledger is asked for the next voucher.
    done_ = true;
    QDialog::reject();
    VoucherBrowse::request(next ? VoucherBrowse::Direction::Next : VoucherBrowse::Direction::Previous);
}

QList<QWidget *> VoucherWindow::enterFields() const
{
    QList<QWidget *> fields;
    for (QWidget *w : QList<QWidget *>{editDate_, editNo_, editPartner_, handlers_, editRemark_, editSummary_,
                                       grid_, accounts_, editPaid_}) {
        // Only enabled fields visible within the dialog count, and isVisibleTo works before the
        // dialog is shown. The list order is the Enter order.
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
    // Check boxes are excluded, so Enter moves past them instead of toggling.
    if (auto *button = qobject_cast<QAbstractButton *>(focus); button && !qobject_cast<QCheckBox *>(focus)) {
        button->click();
        return;
    }
    // The subclass gets the first say, e.g. an account list laid over the grid.
    if (focus && enterInGrid(focus))
        return;
    const QList<QWidget *> fields = enterFields();
    for (int i = 0; i < fields.size(); ++i) {
        // Focus inside a field's child widget, such as a grid editor, counts as being in that
        // field.
        if (focus != fields[i] && !fields[i]->isAncestorOf(focus))
            continue;
        if (i + 1 < fields.size())
            fields[i + 1]->setFocus(Qt::TabFocusReason);
        else if (btnOk_->isEnabled())
            btnOk_->click();
        return;
    }
    // When focus is in none of the listed fields, it simply moves to the next child.
    focusNextChild();
}

void VoucherWindow::keyPressEvent(QKeyEvent *event)
{
    // Both Return and keypad Enter are consumed here, so QDialog's default-button handling never
    // sees them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        enterPressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool VoucherWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on the partner field opens the picker and is consumed.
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
    // The cash account counts as no fixed account: the label is removed and the title is restored.
    fixedAccount_ = account == MoneyAccountNames::Cash ? QString() : account;
    auto *label = findChild<QLabel *>(QStringLiteral("lbl_zh"));
    if (fixedAccount_.isEmpty()) {
        // Deleting a null label is a no-op.
        delete label;
        setWindowTitle(baseTitle_);
        return;
    }
    if (!label) {
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("lbl_zh"));
        totalLabel_->parentWidget()->layout()->addWidget(label);
        // The base title is captured only when the label is first created. Repeated calls then
        // replace the suffix instead of stacking it.
        baseTitle_ = windowTitle();
    }
    label->setText(QStringLiteral("付款帐户：") + fixedAccount_);
    setWindowTitle(baseTitle_ + QStringLiteral("（") + fixedAccount_ + QStringLiteral("）"));
}
