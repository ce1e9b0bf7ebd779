/*
 * Shows a cash or bank ledger as a list backed by LedgerModel, filled either by refresh from
 * MoneyLedger keys for the chosen date range or by searchFor from a search text; both recompute
 * the balance and count labels. The account combo holds cash at index 0 and the whole bank at
 * index 1, followed by bank-account entries that carry an id as item data; account() and
 * bankAccount() read the choice from it. searchText_ decides whether reload, driven by the
 * RefreshOffer, repeats the search or the range. During exec the dialog registers a browse
 * callback with VoucherBrowse so voucher windows can step through rows, and it clears the callback
 * afterwards and in the destructor. Database work runs inside guarded, and a false result makes
 * the caller stop.
 */
#include "reports/windows/tfmstats_xjlsz.h"
#include "uikit/reportwidgets.h"
#include "reports/windows/accountchoices.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "common/amounts.h"
#include "common/dialogs.h"
#include "reports/listreports.h"
#include "reports/windows/ledgermodel.h"
#include "uikit/reportoutput.h"
#include "reports/windows/tfmadv_xjlsz.h"
#include "reports/windows/tfmstats_xjrj.h"
#include "home/mainsettings.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "uikit/refreshoffer.h"
#include "store/settings.h"
#include "vouchers/voucher.h"
#include "vouchers/windows/voucherbrowse.h"
#include "vouchers/windows/voucherwindows.h"

namespace {
// A function-local static, so one AskNumber serves every instance; it starts empty, and search
// then falls back to the Tfmadv_xjlsz dialog.
Tfmstats_xjlsz::AskNumber &asker()
{
    static Tfmstats_xjlsz::AskNumber a;
    return a;
}

} // namespace

void Tfmstats_xjlsz::setAskNumber(AskNumber ask)
{
    // Replaces the shared asker for all dialogs; passing an empty function brings back the dialog
    // prompt.
    asker() = std::move(ask);
}

Tfmstats_xjlsz::Tfmstats_xjlsz(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmstats_xjlsz"));
    setWindowTitle(QStringLiteral("钱流明细帐"));

    title_ = ReportWidgets::title(this);

    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("cb_type"));
    // Cash at index 0 and bank at index 1; account() and setAccount rely on this order, and bank
    // accounts are appended after them.
    type_->addItems(
        {MoneyLedger::accountText(LedgerAccount::Cash), MoneyLedger::accountText(LedgerAccount::Bank)});
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("cb_yf"));
    start_ = ReportWidgets::dateField(this, "date_xjlszstart");
    end_ = ReportWidgets::dateField(this, "date_xjlszend");

    auto *refreshB = makeButton(this, "btn_refresh", QStringLiteral("刷新"));
    auto *searchB = makeButton(this, "btn_search", QStringLiteral("搜索单据"));
    auto *viewB = makeButton(this, "btn_view", QStringLiteral("查看单据"));
    auto *journalB = makeButton(this, "btn_xjrj", QStringLiteral("现金日记"));
    auto *printB = makeButton(this, "btn_print", QStringLiteral("打印"));
    auto *exportB = makeButton(this, "btn_export", QStringLiteral("导出"));
    auto *closeB = makeButton(this, "btn_close", QStringLiteral("关闭"));

    model_ = new LedgerModel(ctx_.db(), this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("lv_xjlsz"));
    view_->setModel(model_);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setMinimumSectionSize(40);
    ReportWidgets::prepareList(view_, {120, 80, 200, 80, 110, 90, 90});
    // A double-click opens the voucher of the clicked row, which is current by then.
    connect(view_, &QTableView::doubleClicked, this, [this] { openVoucher(); });

    balance_ = new QLabel(this);
    balance_->setObjectName(QStringLiteral("lbl_ye"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_count"));

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("帐户："), this));
    filters->addWidget(type_);
    filters->addWidget(new QLabel(QStringLiteral("期间："), this));
    filters->addWidget(period_);
    filters->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    filters->addWidget(start_);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(end_);
    filters->addWidget(refreshB);
    filters->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(balance_);
    buttons->addSpacing(20);
    buttons->addWidget(count_);
    buttons->addStretch();
    for (QPushButton *b : {searchB, viewB, journalB, printB, exportB, closeB})
        buttons->addWidget(b);
    // The offer calls reload rather than refresh, so a shown search and the selected row survive a
    // change in the book.
    offer_ = new RefreshOffer(
        ctx_, [this] { reload(); }, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(offer_);
    layout->addLayout(filters);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);

    popup_ = new QMenu(this);
    popup_->addAction(QStringLiteral("刷新<&R>"), this, [this] { refresh(); });
    popup_->addAction(QStringLiteral("搜索单据<&S>"), this, &Tfmstats_xjlsz::search);
    popup_->addAction(QStringLiteral("查看单据<&V>"), this, [this] { openVoucher(); });
    popup_->addAction(QStringLiteral("打印<&P>"), this, &Tfmstats_xjlsz::print);
    popup_->addAction(QStringLiteral("导出<&E>"), this, &Tfmstats_xjlsz::exportList);

    connect(refreshB, &QPushButton::clicked, this, [this] { refresh(); });
    connect(searchB, &QPushButton::clicked, this, &Tfmstats_xjlsz::search);
    connect(journalB, &QPushButton::clicked, this, [this] {
        // Modal day book; for cash it keeps its own starting state (today, first source entry,
        // which is cash).
        Tfmstats_xjrj report(ctx_, this);
        // The bank ledger opens the bank's day book, for the account it shows.
        if (account() == LedgerAccount::Bank) {
            // For the whole bank bankAccount() is nullopt and setSource picks the whole-bank
            // entry; the refresh is needed because the constructor already loaded cash.
            report.setSource(account(), bankAccount());
            report.refresh();
        }
        report.exec();
    });
    connect(viewB, &QPushButton::clicked, this, [this] { openVoucher(); });
    connect(printB, &QPushButton::clicked, this, &Tfmstats_xjlsz::print);
    connect(exportB, &QPushButton::clicked, this, &Tfmstats_xjlsz::exportList);
    connect(closeB, &QPushButton::clicked, this, &QDialog::reject);

    // If any step fails, the combos may be only partly filled, but construction carries on.
    guarded(*ctx_.dialogs, [&] {
        MoneyLedger::ensureIndexes(ctx_.db());
        period_->addItems(MoneyLedger::periodChoices(ctx_.db()));
        addBankAccountChoices(type_, ctx_.db());
    });
    // Both dates default to today, and they stay so when openingRange fails.
    QDate s = ctx_.today(), e = ctx_.today();
    guarded(*ctx_.dialogs,
            [&] { std::tie(s, e) = MoneyLedger::openingRange(ctx_.db(), ctx_.today(), periodStart()); });
    start_->setDate(s);
    end_->setDate(e);
    period_->setCurrentText(MoneyLedger::ThisMonth);
    // Connected only after the combo is filled, so adding items cannot start a refresh before the
    // view is ready.
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    // activated fires only on a user's choice, not on setCurrentText, so refresh setting the
    // period text cannot loop back here.
    connect(period_, &QComboBox::activated, this, [this](int i) { choosePeriod(period_->itemText(i)); });
    refresh();
    resize(1000, 600);
}

Tfmstats_xjlsz::~Tfmstats_xjlsz()
{
    // Clears the callback so a voucher window cannot reach a destroyed dialog.
    VoucherBrowse::setLedger({});
}

int Tfmstats_xjlsz::exec()
{
    // Browsing is registered only for the modal run; showing the dialog without exec registers
    // nothing.
    setBrowsing(true);
    const int r = QDialog::exec();
    setBrowsing(false);
    return r;
}

void Tfmstats_xjlsz::setBrowsing(bool on)
{
    if (!on) {
        VoucherBrowse::setLedger({});
        return;
    }
    // The request comes from a voucher window that is closing; the move
    // waits until it has gone.
    VoucherBrowse::setLedger([this](VoucherBrowse::Direction d) {
        // With this as the timer's context, the delayed move is dropped if the dialog is destroyed
        // during the 100 ms.
        QTimer::singleShot(100, this, [this, d] { browse(d == VoucherBrowse::Direction::Next); });
    });
}

LedgerAccount Tfmstats_xjlsz::account() const
{
    // Any index from 1 up counts as bank, including each bank-account entry.
    return type_->currentIndex() >= 1 ? LedgerAccount::Bank : LedgerAccount::Cash;
}

std::optional<int> Tfmstats_xjlsz::bankAccount() const
{
    const QVariant id = type_->currentData();
    // Only bank-account entries carry data, so cash and the whole bank give nullopt.
    return id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt;
}

void Tfmstats_xjlsz::setBankAccount(int id)
{
    const int i = type_->findData(id);
    // An unknown id leaves the selection as it is; a change of index fires currentIndexChanged and
    // therefore refresh.
    if (i >= 0)
        type_->setCurrentIndex(i);
}

QString Tfmstats_xjlsz::accountName() const
{
    return bankAccount() ? type_->currentText().trimmed() : MoneyLedger::accountText(account());
}

QString Tfmstats_xjlsz::title() const
{
    return title_->text();
}

int Tfmstats_xjlsz::currentRow() const
{
    return view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
}

void Tfmstats_xjlsz::setCurrentRow(int row)
{
    // Out-of-range rows are ignored, which covers an empty model.
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex i = model_->index(row, 0);
    view_->setCurrentIndex(i);
    view_->selectRow(row);
    view_->scrollTo(i);
}

void Tfmstats_xjlsz::setAccount(LedgerAccount a)
{
    // Changing the index refreshes through the currentIndexChanged connection; setting the same
    // index does not.
    type_->setCurrentIndex(a == LedgerAccount::Bank ? 1 : 0);
}

void Tfmstats_xjlsz::setRange(const QDate &start, const QDate &end)
{
    // Does not refresh; callers must call refresh afterwards.
    start_->setDate(start);
    end_->setDate(end);
}

void Tfmstats_xjlsz::choosePeriod(const QString &choice)
{
    period_->setCurrentText(choice);
    // ByRange keeps the dates as they are and does not refresh.
    if (choice == MoneyLedger::ByRange)
        return;
    if (choice == MoneyLedger::ThisMonth) {
        const auto [s, e] = MoneyLedger::defaultRange(ctx_.today(), periodStart());
        setRange(s, e);
    } else {
        std::optional<std::pair<QDate, QDate>> r;
        // Any other choice is treated as a month; a failed query or a month with no range returns
        // without changing the dates or refreshing.
        if (!guarded(*ctx_.dialogs, [&] { r = MoneyLedger::monthRange(ctx_.db(), choice); }) || !r)
            return;
        setRange(r->first, r->second);
    }
    refresh();
}

QDate Tfmstats_xjlsz::periodStart() const
{
    QDate start = ctx_.today();
    // Falls back to today if reading the period start fails.
    guarded(*ctx_.dialogs, [&] { start = MainWindowState::periodStart(ctx_.db(), ctx_.today()); });
    return start;
}

QString Tfmstats_xjlsz::balanceText() const
{
    Money m;
    // A failed read leaves a default-constructed Money to be displayed.
    guarded(*ctx_.dialogs, [&] { m = MoneyLedger::balance(ctx_.db(), account(), bankAccount()); });
    return Amounts::display(m);
}

bool Tfmstats_xjlsz::refresh()
{
    const QDate s = start_->date(), e = end_->date();
    // Invalid dates stop here, leaving the list and title unchanged.
    if (!s.isValid() || !e.isValid()) {
        ctx_.dialogs->message(QStringLiteral("日期格式不规范。"));
        return false;
    }
    offer_->reloading();
    // Clearing the text makes the next reload repeat the range rather than the search.
    searchText_.clear();
    const LedgerAccount a = account();
    const QString company = ctx_.state ? ctx_.state->companyName : QString();
    // The displayed date texts are kept for printDocument, so the printout matches the range last
    // loaded even if the fields are edited afterwards.
    shownStart_ = start_->text();
    shownEnd_ = end_->text();
    QString titleText = MoneyLedger::windowTitle(company, shownStart_, shownEnd_, a);
    if (bankAccount()) {
        // Drops the title's last character and appends "：name)", so for a title ending in ')' the
        // account name moves inside the brackets.
        titleText.chop(1);
        titleText += QStringLiteral("：") + type_->currentText().trimmed() + u')';
    }
    title_->setText(titleText);
    const QDate ps = periodStart();
    QList<qint64> keys;
    QString choice;
    // Both queries share one guard; if either fails, the list keeps its previous rows and false is
    // returned.
    if (!guarded(*ctx_.dialogs, [&] {
            choice = MoneyLedger::periodFor(ctx_.db(), s, e, ps);
            keys = MoneyLedger::rangeKeys(ctx_.db(), a, s, e, bankAccount());
        }))
        return false;
    // Blocks period_'s signals while it shows the period that matches the loaded range.
    const QSignalBlocker block(period_);
    period_->setCurrentText(choice);
    // The flag tells the model whether a single bank account is shown.
    model_->setRows(a, keys, bankAccount().has_value());
    if (!keys.isEmpty())
        setCurrentRow(int(keys.size()) - 1);
    balance_->setText(accountName() + QStringLiteral("余额：") + balanceText());
    count_->setText(QStringLiteral("记录总数：") + QString::number(keys.size()));
    return true;
}

void Tfmstats_xjlsz::reload()
{
    const int row = currentRow();
    // Key 0 stands for "nothing selected", and no row is restored in that case.
    const qint64 key = row >= 0 && row < model_->keys().size() ? model_->keys().at(row) : 0;
    if (searchText_.isEmpty())
        refresh();
    else
        searchFor(searchText_);
    // The old row is restored only when its key is non-zero and still listed; otherwise the
    // default selection stays, the last row after refresh or the first after a search.
    if (const int at = int(model_->keys().indexOf(key)); key && at >= 0)
        setCurrentRow(at);
}

void Tfmstats_xjlsz::search()
{
    std::optional<QString> text;
    if (asker()) {
        text = asker()(this);
    } else {
        Tfmadv_xjlsz dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            text = dialog.text();
    }
    // A cancel, or an empty text, leaves the list untouched.
    if (text && !text->isEmpty())
        searchFor(*text);
}

void Tfmstats_xjlsz::searchFor(const QString &text)
{
    QList<qint64> keys;
    const LedgerAccount a = account();
    offer_->reloading();
    // On failure searchText_ and the rows stay as they were.
    if (!guarded(*ctx_.dialogs, [&] { keys = MoneyLedger::searchKeys(ctx_.db(), a, text, bankAccount()); }))
        return;
    // The text is stored before the empty check, so a search with no hits is still repeated by
    // reload.
    searchText_ = text;
    model_->setRows(a, keys, bankAccount().has_value());
    if (keys.isEmpty()) {
        ctx_.dialogs->message(QStringLiteral("没有符合的单据记录"));
        return;
    }
    setCurrentRow(0);
}

bool Tfmstats_xjlsz::openVoucher()
{
    const int row = currentRow();
    // A stale current index on an empty model also counts as nothing to open.
    if (row < 0 || model_->rowCount() == 0)
        return false;
    const QString number = model_->row(row).number;
    std::optional<std::pair<qint64, QString>> found;
    // The row's number is looked up to get the voucher id and type; an unknown number returns
    // false.
    if (!guarded(*ctx_.dialogs, [&] { found = MoneyLedger::voucherOf(ctx_.db(), number); }) || !found)
        return false;
    return VoucherWindows::openByType(ctx_, found->second, VoucherMode::Posted, found->first, this);
}

void Tfmstats_xjlsz::browse(bool next)
{
    const int row = currentRow();
    const int to = next ? row + 1 : row - 1;
    // Nothing happens with no current row or at either end of the list.
    if (row < 0 || to < 0 || to >= model_->rowCount())
        return;
    setCurrentRow(to);
    // The neighbouring row's voucher is opened in turn, so browsing walks the list.
    openVoucher();
}

ReportDocument Tfmstats_xjlsz::printDocument() const
{
    const QString company = ctx_.state ? ctx_.state->companyName : QString();
    // Uses the range texts last loaded and the current account name; balanceText runs its own
    // query.
    return layoutReport(ListReports::ledger(company, shownStart_, shownEnd_, balanceText(), model_->allRows(),
                                            accountName()));
}

TableShape Tfmstats_xjlsz::exportTable() const
{
    // The account text comes from the model, the account the rows were loaded for, rather than
    // from the combo.
    return ListReports::ledgerTable(title(), MoneyLedger::accountText(model_->account()), balanceText(),
                                    model_->allRows());
}

void Tfmstats_xjlsz::print()
{
    ReportDocument doc;
    // The guard also covers failures in building the report beyond balanceText's own guard.
    if (!guarded(*ctx_.dialogs, [&] { doc = printDocument(); }))
        return;
    ReportOutput::preview(doc, *ctx_.dialogs, this);
}

void Tfmstats_xjlsz::exportList()
{
    TableShape t;
    if (!guarded(*ctx_.dialogs, [&] { t = exportTable(); }))
        return;
    ReportOutput::exportTable(t, *ctx_.dialogs, this);
}

void Tfmstats_xjlsz::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu opens at the pointer's screen position.
    popup_->popup(e->globalPos());
}
