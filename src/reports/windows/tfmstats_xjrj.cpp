/*
 * Totals receipts and payments for a date range, a handler choice and a source (cash, the whole
 * bank or one bank account), and lists them as heading and subject lines in a two-column grid.
 * refresh asks CashJournal for a CashDay while a Tfmstatsing progress dialog runs, keeps the day
 * and its derived lines, and fills the labels and grid from them; printing, export and the detail
 * list all read these stored figures. The today, back and forward buttons move cursor_ one day and
 * show that single day. openDetail fills the detail window's voucher table for a subject line and
 * gives it a reload that refreshes this dialog and finds the line again by kind and label.
 */
#include "reports/windows/tfmstats_xjrj.h"
#include "common/amounts.h"
#include "uikit/reportwidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "uikit/reportoutput.h"
#include "reports/windows/tfmstats_syb_mx.h"
#include "reports/windows/tfmstatsing.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "uikit/refreshoffer.h"
#include "reports/windows/accountchoices.h"

namespace {
// Shared by every instance; when it is empty, openDetail runs the detail list modally.
Tfmstats_xjrj::DetailRunner &detailRunner()
{
    static Tfmstats_xjrj::DetailRunner r;
    return r;
}

// One green for both income headings and income amounts.
const QColor Green(0, 128, 0);
} // namespace

void Tfmstats_xjrj::setDetailRunner(DetailRunner runner)
{
    detailRunner() = std::move(runner);
}

Tfmstats_xjrj::Tfmstats_xjrj(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmstats_xjrj"));
    setWindowTitle(QStringLiteral("现金日记"));
    title_ = ReportWidgets::title(this);

    start_ = ReportWidgets::dateField(this, "date_start");
    end_ = ReportWidgets::dateField(this, "date_end");
    handler_ = new QComboBox(this);
    handler_->setObjectName(QStringLiteral("cb_jsr"));
    source_ = new QComboBox(this);
    source_->setObjectName(QStringLiteral("cb_zh"));
    auto *todayB = makeButton(this, "btn_today", QStringLiteral("今天"));
    auto *backB = makeButton(this, "btn_back", QStringLiteral("往后"));
    auto *forwardB = makeButton(this, "btn_forward", QStringLiteral("往前"));
    auto *refreshB = makeButton(this, "btn_refresh", QStringLiteral("刷新"));
    auto *detailB = makeButton(this, "btn_detail", QStringLiteral("查看明细"));
    auto *printB = makeButton(this, "btn_print", QStringLiteral("打印"));
    auto *exportB = makeButton(this, "btn_export", QStringLiteral("导出"));
    auto *closeB = makeButton(this, "btn_close", QStringLiteral("关闭"));

    receipts_ = new QLabel(this);
    receipts_->setObjectName(QStringLiteral("lbl_sr"));
    payments_ = new QLabel(this);
    payments_->setObjectName(QStringLiteral("lbl_zc"));
    cash_ = new QLabel(this);
    cash_->setObjectName(QStringLiteral("lbl_xj"));
    onHand_ = new QLabel(this);
    onHand_->setObjectName(QStringLiteral("lbl_xjye"));

    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("sg_xjrj"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("收支科目"), QStringLiteral("金额")});
    ReportWidgets::prepareList(grid_, {320});
    // A double-click opens the detail of that row; heading rows return false and nothing opens.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row) { openDetail(row); });

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("日期："), this));
    filters->addWidget(start_);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(end_);
    filters->addWidget(new QLabel(QStringLiteral("帐户："), this));
    filters->addWidget(source_);
    filters->addWidget(new QLabel(QStringLiteral("经手人："), this));
    filters->addWidget(handler_);
    filters->addWidget(refreshB);
    filters->addStretch();
    for (QPushButton *b : {todayB, backB, forwardB})
        filters->addWidget(b);
    auto *sums = new QHBoxLayout;
    for (QLabel *l : {receipts_, payments_, cash_, onHand_}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        sums->addWidget(l);
        sums->addSpacing(30);
    }
    sums->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {detailB, printB, exportB, closeB})
        buttons->addWidget(b);
    offer_ = new RefreshOffer(
        ctx_, [this] { reload(); }, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(offer_);
    layout->addLayout(filters);
    layout->addLayout(sums);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(todayB, &QPushButton::clicked, this, &Tfmstats_xjrj::today);
    connect(backB, &QPushButton::clicked, this, &Tfmstats_xjrj::dayBack);
    connect(forwardB, &QPushButton::clicked, this, &Tfmstats_xjrj::dayForward);
    connect(refreshB, &QPushButton::clicked, this, [this] { refresh(); });
    connect(detailB, &QPushButton::clicked, this, [this] { openDetail(grid_->currentRow()); });
    connect(printB, &QPushButton::clicked, this, &Tfmstats_xjrj::print);
    connect(exportB, &QPushButton::clicked, this, &Tfmstats_xjrj::exportList);
    connect(closeB, &QPushButton::clicked, this, &QDialog::reject);

    guarded(*ctx_.dialogs, [&] {
        // The subject sets are read only here and reused by each refresh.
        incomeIds_ = CashJournal::subjectsBelow(ctx_.db(), 3);
        expenseIds_ = CashJournal::subjectsBelow(ctx_.db(), 4);
        handler_->addItems(CashJournal::handlerChoices(ctx_.db()));
        // Order matters: cash at index 0, the whole bank at 1, then bank accounts from 2; source()
        // and setSource index by it.
        source_->addItem(MoneyLedger::accountText(LedgerAccount::Cash), -1);
        source_->addItem(MoneyLedger::accountText(LedgerAccount::Bank));
        addBankAccountChoices(source_, ctx_.db());
    });
    cursor_ = ctx_.today();
    setRange(cursor_, cursor_);
    // activated fires only on a user's choice, so setHandler and setSource never refresh by
    // themselves.
    connect(handler_, &QComboBox::activated, this, [this] { refresh(); });
    connect(source_, &QComboBox::activated, this, [this] { refresh(); });
    resize(640, 560);
    refresh();
}

void Tfmstats_xjrj::setRange(const QDate &start, const QDate &end)
{
    start_->setDate(start);
    end_->setDate(end);
}

void Tfmstats_xjrj::setHandler(const QString &choice)
{
    // Does not refresh; callers must call refresh.
    handler_->setCurrentText(choice);
}

void Tfmstats_xjrj::setSource(LedgerAccount account, std::optional<int> bankAccount)
{
    // Cash gives 0; a bank account id gives its entry; the whole bank gives 1. For example, an id
    // not in the list makes findData return -1, and the fallback below picks index 1.
    const int i = account == LedgerAccount::Cash ? 0 : bankAccount ? source_->findData(*bankAccount) : 1;
    source_->setCurrentIndex(i >= 0 ? i : 1);
}

CashSource Tfmstats_xjrj::source() const
{
    const int i = source_->currentIndex();
    // Index 0, or -1 for an empty combo, gives a default-constructed CashSource.
    if (i <= 0)
        return {};
    if (i == 1)
        return CashSource::bank();
    // Index 2 gets a fixed caption instead of its combo text.
    return CashSource::bank(source_->currentData().toInt(),
                            i == 2 ? QStringLiteral("银行存款本户") : source_->currentText().trimmed());
}

QString Tfmstats_xjrj::title() const
{
    return title_->text();
}
QString Tfmstats_xjrj::receiptsText() const
{
    return receipts_->text();
}
QString Tfmstats_xjrj::paymentsText() const
{
    return payments_->text();
}
QString Tfmstats_xjrj::cashText() const
{
    return cash_->text();
}
QString Tfmstats_xjrj::onHandText() const
{
    return onHand_->text();
}

bool Tfmstats_xjrj::refresh()
{
    const QDate s = start_->date(), e = end_->date();
    if (!s.isValid() || !e.isValid()) {
        ctx_.dialogs->message(QStringLiteral("日期格式不规范。"));
        return false;
    }
    offer_->reloading();
    // Input is blocked only while visible, and the earlier state is restored afterwards, so a
    // dialog already disabled stays disabled.
    const bool wasEnabled = isEnabled();
    if (isVisible())
        setEnabled(false);
    Tfmstatsing progress(this);
    progress.start();
    // An empty handler text is sent as AllHandlers.
    const QString handler =
        handler_->currentText().isEmpty() ? CashJournal::AllHandlers : handler_->currentText();
    const QString company = ctx_.state ? ctx_.state->companyName : QString();
    shownStart_ = start_->text();
    shownEnd_ = end_->text();
    const CashSource from = source();
    setWindowTitle(from.isCash() ? QStringLiteral("现金日记") : QStringLiteral("银行日记"));
    title_->setText(CashJournal::title(company, shownStart_, shownEnd_, handler, from.caption()));
    CashDay day;
    // Progress callbacks from CashJournal::refresh drive the pie while the work runs
    // synchronously.
    const bool ok = guarded(*ctx_.dialogs, [&] {
        day = CashJournal::refresh(
            ctx_.db(), s, e, handler, incomeIds_, expenseIds_,
            [&](int done, int total) { progress.setProgress(done, total); }, from);
    });
    // On failure the stored day, lines, labels and grid keep their previous figures.
    if (ok) {
        day_ = day;
        lines_ = CashJournal::lines(day_);
        const QStringList sums = CashJournal::summaryTexts(day_);
        // summaryTexts must return at least four texts, one for each label in order.
        receipts_->setText(sums[0]);
        payments_->setText(sums[1]);
        cash_->setText(sums[2]);
        onHand_->setText(sums[3]);
        grid_->setRowCount(int(lines_.size()));
        for (int i = 0; i < lines_.size(); ++i) {
            const CashLine &l = lines_[i];
            // Heading rows make the label bold and coloured; subject rows make the amount bold and
            // coloured, green for income and red for expense.
            const bool heading = l.kind == CashLine::IncomeHeading || l.kind == CashLine::ExpenseHeading;
            const bool income = l.kind == CashLine::IncomeHeading || l.kind == CashLine::Income;
            auto *label = new QTableWidgetItem(l.label);
            auto *amount = new QTableWidgetItem(Amounts::displayText(l.amount));
            amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QFont bold = grid_->font();
            bold.setBold(true);
            if (heading) {
                label->setFont(bold);
                label->setForeground(income ? Green : QColor(Qt::red));
            } else {
                amount->setFont(bold);
                amount->setForeground(income ? Green : QColor(Qt::red));
            }
            grid_->setItem(i, 0, label);
            grid_->setItem(i, 1, amount);
        }
        grid_->setCurrentCell(0, 0);
    }
    // Both run on success and failure alike, so the dialog is re-enabled and the progress window
    // closed every time.
    setEnabled(wasEnabled);
    progress.finish();
    return ok;
}

void Tfmstats_xjrj::reload()
{
    const int row = grid_->currentRow();
    // A copy, since refresh replaces lines_.
    const std::optional<CashLine> was =
        row >= 0 && row < lines_.size() ? std::optional<CashLine>(lines_[row]) : std::nullopt;
    if (!refresh() || !was)
        return;
    if (const int at = lineLike(*was); at >= 0)
        grid_->setCurrentCell(at, 0);
}

int Tfmstats_xjrj::lineLike(const CashLine &line) const
{
    // The first line with the same kind and label wins, so duplicates resolve to the earliest.
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == line.kind && lines_[i].label == line.label)
            return i;
    return -1;
}

void Tfmstats_xjrj::today()
{
    cursor_ = ctx_.today();
    setRange(cursor_, cursor_);
    refresh();
}

void Tfmstats_xjrj::dayBack()
{
    cursor_ = cursor_.addDays(-1);
    setRange(cursor_, cursor_);
    refresh();
}

void Tfmstats_xjrj::dayForward()
{
    // Forward stops at today; back has no lower limit.
    if (cursor_ >= ctx_.today())
        return;
    cursor_ = cursor_.addDays(1);
    setRange(cursor_, cursor_);
    refresh();
}

bool Tfmstats_xjrj::fillDetail(const CashLine &line)
{
    // Headings have no vouchers of their own.
    if (line.kind == CashLine::IncomeHeading || line.kind == CashLine::ExpenseHeading)
        return false;
    // line.group indexes the income or expense groups of day_, so the line must come from the
    // current day_.
    const CashGroup &g = line.kind == CashLine::Income ? day_.income[line.group] : day_.expense[line.group];
    const CashSource from = source();
    return guarded(*ctx_.dialogs,
                   [&] { CashJournal::fillDetail(ctx_.db(), CashJournal::vouchers(ctx_.db(), g), from); });
}

bool Tfmstats_xjrj::openDetail(int line)
{
    if (line < 0 || line >= lines_.size())
        return false;
    // A copy: a reload replaces the lines.
    const CashLine l = lines_[line];
    // The voucher table is filled before the window is built; a failure opens nothing.
    if (!fillDetail(l))
        return false;
    const CashSource from = source();
    Tfmstats_syb_mx list(ctx_, this);
    list.setWindowTitle(from.isCash() ? CashJournal::DetailCaption : QStringLiteral("银行日记 - 明细帐"));
    list.setRangeVisible(false);
    const QString company = ctx_.state ? ctx_.state->companyName : QString();
    list.setTitle(CashJournal::detailTitle(company, shownStart_, shownEnd_, l.label, handler_->currentText(),
                                           from.caption()));
    // The group is found again in the new figures; one that has gone
    // shows no vouchers.
    list.setReload([this, l] {
        if (!refresh())
            return;
        const int at = lineLike(l);
        if (at >= 0) {
            grid_->setCurrentCell(at, 0);
            fillDetail(lines_[at]);
        } else {
            // A line that has gone fills the table with no vouchers.
            guarded(*ctx_.dialogs, [&] { CashJournal::fillDetail(ctx_.db(), {}, source()); });
        }
    });
    // Loaded after the table is filled and the reload is set.
    list.load();
    if (detailRunner())
        detailRunner()(list);
    else
        list.exec();
    return true;
}

ReportDocument Tfmstats_xjrj::printDocument() const
{
    // Printing and export reuse the stored figures rather than querying again.
    return layoutReport(CashJournal::report(title(), day_, lines_));
}

TableShape Tfmstats_xjrj::exportTable() const
{
    return CashJournal::table(title(), day_, lines_);
}

void Tfmstats_xjrj::print()
{
    ReportOutput::preview(printDocument(), *ctx_.dialogs, this);
}

void Tfmstats_xjrj::exportList()
{
    ReportOutput::exportTable(exportTable(), *ctx_.dialogs, this);
}
