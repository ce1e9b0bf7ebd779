/*
 * Shows one partner's ledger. Tfmstats_wlfx_mx reads rows from PartnerLedger, either for the date
 * range in its fields (refresh) or for all dates (showAll), fills a QTableWidget with them and
 * opens the voucher behind a row. refresh keeps the period combo box, the date fields and the
 * title in step by working out the period name for the range; choosePeriod sets the range from a
 * chosen period and then refreshes. showingAll_ records which listing is on screen so that reload
 * can repeat it. Windows open through the static open, which runs an installed runner instead of
 * exec when one is set.
 */
#include "reports/windows/tfmstats_wlfx_mx.h"
#include "home/mainsettings.h"
#include "uikit/reportwidgets.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "store/dates.h"
#include "common/dialogs.h"
#include "reports/moneyledger.h"
#include "uikit/reportoutput.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "uikit/refreshoffer.h"
#include "store/database.h"
#include "vouchers/voucher.h"
#include "vouchers/windows/voucherwindows.h"

namespace {
// A function-local static: one runner shared by all windows, empty until setRunner installs one.
Tfmstats_wlfx_mx::Runner &runner()
{
    static Tfmstats_wlfx_mx::Runner r;
    return r;
}

QDateEdit *dateField(QWidget *parent, const char *name)
{
    auto *d = ReportWidgets::dateField(parent, name);
    // A low minimum lets old stored dates show; showAll falls back to this minimum when the
    // partner has no rows.
    d->setMinimumDate(QDate(100, 1, 1));
    return d;
}
} // namespace

void Tfmstats_wlfx_mx::setRunner(Runner r)
{
    // Installing an empty function brings back the modal exec path.
    runner() = std::move(r);
}

void Tfmstats_wlfx_mx::open(AppContext &ctx, const QString &name, const QString &partnerId,
                            const QDate &start, const QDate &end, QWidget *parent)
{
    // The window lives on the stack, so it is destroyed when the runner or exec returns.
    Tfmstats_wlfx_mx window(ctx, name, partnerId, start, end, parent);
    if (runner())
        runner()(window);
    else
        window.exec();
}

void Tfmstats_wlfx_mx::openFromPartner(AppContext &ctx, int partnerId, const QString &name, QWidget *parent)
{
    // Both ends fall back to today if the guarded lookup fails; the int id is turned into the
    // string that open expects.
    QDate start = ctx.today(), end = ctx.today();
    guarded(*ctx.dialogs, [&] {
        std::tie(start, end) = MoneyLedger::openingRange(ctx.db(), ctx.today(),
                                                         MainWindowState::periodStart(ctx.db(), ctx.today()));
    });
    open(ctx, name, QString::number(partnerId), start, end, parent);
}

Tfmstats_wlfx_mx::Tfmstats_wlfx_mx(AppContext &ctx, const QString &name, const QString &partnerId,
                                   const QDate &start, const QDate &end, QWidget *parent)
    : QDialog(parent), ctx_(ctx), name_(name), id_(partnerId)
{
    setObjectName(QStringLiteral("Tfmstats_wlfx_mx"));
    setWindowTitle(QStringLiteral("往来明细帐"));
    title_ = ReportWidgets::title(this);

    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("cb_yf"));
    start_ = dateField(this, "date_start");
    end_ = dateField(this, "date_end");
    auto *refreshB = makeButton(this, "btn_refresh", QStringLiteral("刷新"));
    auto *allB = makeButton(this, "btn_all", QStringLiteral("显示全部"));
    viewButton_ = makeButton(this, "btn_view", QStringLiteral("查看单据"));
    auto *printB = makeButton(this, "btn_print", QStringLiteral("打印"));
    auto *exportB = makeButton(this, "btn_export", QStringLiteral("导出"));
    auto *closeB = makeButton(this, "btn_close", QStringLiteral("关闭"));

    list_ = new QTableWidget(0, 6, this);
    list_->setObjectName(QStringLiteral("lv_wlfx"));
    list_->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("单据编号"),
                                      QStringLiteral("摘要"), QStringLiteral("增加"), QStringLiteral("减少"),
                                      QStringLiteral("应收余额")});
    ReportWidgets::prepareList(list_, {90, 130, 220, 90, 90});
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this] { openVoucher(); });

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_count"));

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("期间："), this));
    filters->addWidget(period_);
    filters->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    filters->addWidget(start_);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(end_);
    filters->addWidget(refreshB);
    filters->addWidget(allB);
    filters->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(count_);
    buttons->addStretch();
    for (QPushButton *b : {viewButton_, printB, exportB, closeB})
        buttons->addWidget(b);
    offer_ = new RefreshOffer(
        ctx_, [this] { reload(); }, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(offer_);
    layout->addLayout(filters);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    popup_ = new QMenu(this);
    popup_->addAction(QStringLiteral("刷新<&R>"), this, [this] { refresh(); });
    viewAction_ = popup_->addAction(QStringLiteral("查看单据<&V>"), this, [this] { openVoucher(); });
    popup_->addAction(QStringLiteral("打印<&P>"), this, &Tfmstats_wlfx_mx::print);
    popup_->addAction(QStringLiteral("导出<&E>"), this, &Tfmstats_wlfx_mx::exportList);

    connect(refreshB, &QPushButton::clicked, this, [this] { refresh(); });
    connect(allB, &QPushButton::clicked, this, &Tfmstats_wlfx_mx::showAll);
    connect(viewButton_, &QPushButton::clicked, this, [this] { openVoucher(); });
    connect(printB, &QPushButton::clicked, this, &Tfmstats_wlfx_mx::print);
    connect(exportB, &QPushButton::clicked, this, &Tfmstats_wlfx_mx::exportList);
    connect(closeB, &QPushButton::clicked, this, &QDialog::reject);

    // If reading the periods fails, the combo box stays empty.
    guarded(*ctx_.dialogs, [&] { period_->addItems(MoneyLedger::periodChoices(ctx_.db())); });
    // No item is current at first; refresh then sets the text that matches the range.
    period_->setCurrentIndex(-1);
    // activated fires on user choice only, so programmatic changes of the current item never call
    // choosePeriod.
    connect(period_, &QComboBox::activated, this, [this](int i) { choosePeriod(period_->itemText(i)); });

    // The rows of the dates shown, so that the title, the fields and the list agree.
    setRange(start, end);
    refresh();
    // Checked after the listing, so the view button reflects any voucher windows already open.
    updateViewButton();
    resize(860, 520);
}

QDate Tfmstats_wlfx_mx::periodStart() const
{
    // Today is the fallback when the period start cannot be read.
    QDate start = ctx_.today();
    guarded(*ctx_.dialogs, [&] { start = MainWindowState::periodStart(ctx_.db(), ctx_.today()); });
    return start;
}

QString Tfmstats_wlfx_mx::title() const
{
    return title_->text();
}
QDate Tfmstats_wlfx_mx::startDate() const
{
    return start_->date();
}
QDate Tfmstats_wlfx_mx::endDate() const
{
    return end_->date();
}
QString Tfmstats_wlfx_mx::periodChoice() const
{
    // An index of -1 reads as no choice, even if text remains.
    return period_->currentIndex() < 0 ? QString() : period_->currentText();
}

void Tfmstats_wlfx_mx::setRange(const QDate &start, const QDate &end)
{
    // Only sets the fields; the list changes at the next refresh.
    start_->setDate(start);
    end_->setDate(end);
}

void Tfmstats_wlfx_mx::fill(const QList<PartnerLedgerRow> &rows)
{
    // rows_ is replaced before the table is filled, so openVoucher and reload index the same list
    // the table shows.
    rows_ = rows;
    list_->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const PartnerLedgerRow &r = rows_[i];
        // Cells take the row's text as given; columns 3 to 5 hold the amounts and are
        // right-aligned.
        const QStringList cells{r.showDate, r.number, r.text, r.debit, r.credit, r.balance};
        for (int c = 0; c < 6; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Reversed rows are red in every column.
            item->setForeground(r.reversed ? Qt::red : Qt::black);
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list_->setItem(i, c, item);
        }
    }
    // The last row becomes current, so reload and openVoucher have a target when the user has
    // chosen none.
    if (!rows_.isEmpty()) {
        list_->setCurrentCell(int(rows_.size()) - 1, 0);
        list_->selectRow(int(rows_.size()) - 1);
    }
    count_->setText(QStringLiteral("记录总数：") + QString::number(rows_.size()));
}

bool Tfmstats_wlfx_mx::refresh()
{
    const QDate s = start_->date(), e = end_->date();
    // An invalid date stops the refresh before the offer is told or the list changes.
    if (!s.isValid() || !e.isValid()) {
        ctx_.dialogs->message(QStringLiteral("日期格式不规范。"));
        return false;
    }
    offer_->reloading();
    // Cleared before the read, so even a failed read leaves the window in range mode.
    showingAll_ = false;
    QString choice;
    QList<PartnerLedgerRow> rows;
    if (!guarded(*ctx_.dialogs, [&] {
            // The period name and the rows come from one guarded call; on failure the combo box,
            // list and title stay as they were.
            choice = MoneyLedger::periodFor(ctx_.db(), s, e, periodStart());
            rows = PartnerLedger::range(ctx_.db(), id_, s, e);
        }))
        return false;
    // The blocker lasts to the end of the function, so the combo box emits none of its signals
    // while its text is matched to the range.
    const QSignalBlocker block(period_);
    period_->setCurrentText(choice);
    fill(rows);
    // The title uses the fields' text, so it shows the dates exactly as the fields display them.
    title_->setText(PartnerLedger::title(name_, start_->text(), end_->text()));
    return true;
}

void Tfmstats_wlfx_mx::showAll()
{
    offer_->reloading();
    QList<PartnerLedgerRow> rows;
    // On failure showingAll_ and the fields keep their previous values.
    if (!guarded(*ctx_.dialogs, [&] { rows = PartnerLedger::all(ctx_.db(), id_); }))
        return;
    showingAll_ = true;
    period_->setCurrentIndex(-1);
    const QDate today = ctx_.today();
    // The end is today, unless today lies before the period start; then it is moved up to the
    // period start.
    end_->setDate(today < periodStart() ? periodStart() : today);
    // Without rows the start falls to the earliest date the field holds.
    const QDate first = rows.isEmpty() ? QDate() : Dates::readStored(rows.first().date);
    start_->setDate(first.isValid() ? first : start_->minimumDate());
    fill(rows);
    title_->setText(PartnerLedger::title(name_, start_->text(), end_->text()));
}

void Tfmstats_wlfx_mx::reload()
{
    // The voucher number of the current row is kept before the list is rebuilt.
    const int row = list_->currentRow();
    const QString number = row >= 0 && row < rows_.size() ? rows_[row].number : QString();
    if (showingAll_)
        showAll();
    else
        refresh();
    // The first row with the same number is reselected. If none matches, or the number was empty,
    // the last row chosen by fill stays current.
    for (int i = 0; i < rows_.size(); ++i)
        if (!number.isEmpty() && rows_[i].number == number) {
            list_->setCurrentCell(i, 0);
            list_->selectRow(i);
            break;
        }
}

void Tfmstats_wlfx_mx::choosePeriod(const QString &choice)
{
    // The text is set first, so the combo box shows the choice even when no refresh follows.
    period_->setCurrentText(choice);
    // By range keeps the dates as typed and does not reload.
    if (choice == MoneyLedger::ByRange)
        return;
    if (choice == MoneyLedger::ThisMonth) {
        // This month comes from defaultRange of today and the period start, with no database read.
        const auto [s, e] = MoneyLedger::defaultRange(ctx_.today(), periodStart());
        setRange(s, e);
    } else {
        std::optional<std::pair<QDate, QDate>> r;
        // A failed lookup or a month with no range returns without changing the dates or the list.
        if (!guarded(*ctx_.dialogs, [&] { r = MoneyLedger::monthRange(ctx_.db(), choice); }) || !r)
            return;
        setRange(r->first, r->second);
    }
    refresh();
}

void Tfmstats_wlfx_mx::updateViewButton()
{
    // Viewing is offered only while no voucher window is open; otherwise the button is hidden and
    // the menu action disabled.
    const bool free = VoucherWindows::openCount() == 0;
    viewButton_->setVisible(free);
    viewAction_->setEnabled(free);
}

bool Tfmstats_wlfx_mx::openVoucher()
{
    // The button state is refreshed first, because voucher windows can open or close while this
    // window is up.
    updateViewButton();
    if (VoucherWindows::openCount() != 0 || rows_.isEmpty())
        return false;
    // Without a current row the first row is used.
    const int row = list_->currentRow() < 0 ? 0 : list_->currentRow();
    std::optional<std::pair<qint64, QString>> found;
    // voucherOf maps the row's number to an id and a type name; an unknown number or a failed read
    // returns false.
    if (!guarded(*ctx_.dialogs, [&] { found = MoneyLedger::voucherOf(ctx_.db(), rows_[row].number); })
        || !found)
        return false;
    // The voucher opens by type and id in posted mode.
    return VoucherWindows::openByType(ctx_, found->second, VoucherMode::Posted, found->first, this);
}

ReportDocument Tfmstats_wlfx_mx::printDocument() const
{
    // The company name is empty without an application state.
    return layoutReport(
        PartnerLedger::report(title(), ctx_.state ? ctx_.state->companyName : QString(), rows_));
}

TableShape Tfmstats_wlfx_mx::exportTable() const
{
    // Export takes the stored rows, not the table cells.
    return PartnerLedger::table(title(), rows_);
}

void Tfmstats_wlfx_mx::print()
{
    ReportOutput::preview(printDocument(), *ctx_.dialogs, this);
}

void Tfmstats_wlfx_mx::exportList()
{
    ReportOutput::exportTable(exportTable(), *ctx_.dialogs, this);
}

void Tfmstats_wlfx_mx::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Voucher windows may have opened or closed before a show, so the button state is checked
    // again.
    updateViewButton();
}

void Tfmstats_wlfx_mx::contextMenuEvent(QContextMenuEvent *e)
{
    // The view action's state is updated just before the menu appears.
    updateViewButton();
    popup_->popup(e->globalPos());
}
