/*
 * Shows the partner reconciliation window. Tfmstats_wlfx rebuilds the balances through
 * Reconciliation, lists them in a BalanceModel shown by a QTableView, and opens the detail ledger
 * or a settlement voucher for the selected partner. Each refresh first recomputes the work table
 * (recompute) and then reads it back in a chosen order (showRows); re-listing and sorting skip the
 * recompute. The current sort clause is kept in order_ so that reload can repeat it, and listed_
 * holds back detail and settlement until a listing has succeeded.
 */
#include "reports/windows/tfmstats_wlfx.h"
#include "common/amounts.h"
#include "home/mainsettings.h"
#include "uikit/reportwidgets.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "reports/moneyledger.h"
#include "uikit/reportoutput.h"
#include "reports/windows/tfmstats_wlfx_mx.h"
#include "reports/windows/tfmstatsing.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "uikit/refreshoffer.h"
#include "vouchers/windows/voucherwindows.h"

// Replaces all rows in one model reset, so the view loses its current index and callers pick a row
// again afterwards. The limits are stored with the rows because isBold compares each row against
// them.
void BalanceModel::setRows(QList<BalanceRow> rows, Money receivableLimit, Money payableLimit)
{
    beginResetModel();
    rows_ = std::move(rows);
    receivableLimit_ = receivableLimit;
    payableLimit_ = payableLimit;
    endResetModel();
}

// Out-of-range rows are never bold; otherwise Reconciliation::isBold decides, using the limits
// captured at the last setRows.
bool BalanceModel::isBold(int row) const
{
    return row >= 0 && row < rows_.size()
           && Reconciliation::isBold(rows_[row], receivableLimit_, payableLimit_);
}

int BalanceModel::rowCount(const QModelIndex &parent) const
{
    // Flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int BalanceModel::columnCount(const QModelIndex &parent) const
{
    // Three columns: name, receivable, payable.
    return parent.isValid() ? 0 : 3;
}

QVariant BalanceModel::data(const QModelIndex &index, int role) const
{
    // An index past the end, such as one left over from before a reset, gets no data.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const BalanceRow &r = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 is the partner name; columns 1 and 2 show the amounts as text through
        // Amounts::display.
        return index.column() == 0   ? r.name
               : index.column() == 1 ? Amounts::display(r.receivable)
                                     : Amounts::display(r.payable);
    case Qt::TextAlignmentRole:
        // Names align left and amounts align right.
        return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                   : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (isBold(index.row())) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    // The foreground is fixed to black for every cell, so only the bold font marks rows at their
    // limit.
    case Qt::ForegroundRole: return QColor(Qt::black);
    default: return {};
    }
}

QVariant BalanceModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Built once on first use and shared by all models.
    static const QStringList h{QStringLiteral("单位全名"), QStringLiteral("应收款"),
                               QStringLiteral("应付款")};
    // Sections outside 0–2 get no label.
    return section >= 0 && section < 3 ? h[section] : QVariant();
}

Tfmstats_wlfx::Tfmstats_wlfx(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmstats_wlfx"));
    setWindowTitle(QStringLiteral("往来对帐"));

    // The range only feeds the detail ledger and the printed title.
    start_ = new QDateEdit(this);
    start_->setObjectName(QStringLiteral("date_start"));
    start_->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    start_->hide();
    end_ = new QDateEdit(this);
    end_->setObjectName(QStringLiteral("date_end"));
    end_->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    end_->hide();
    // Both dates stay today if the guarded lookup fails.
    QDate s = ctx_.today(), e = ctx_.today();
    guarded(*ctx_.dialogs, [&] {
        // The period start from the main window state is passed to openingRange together with
        // today.
        std::tie(s, e) = MoneyLedger::openingRange(ctx_.db(), ctx_.today(),
                                                   MainWindowState::periodStart(ctx_.db(), ctx_.today()));
    });
    start_->setDate(s);
    end_->setDate(e);

    model_ = new BalanceModel(this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("lv_wlz"));
    view_->setModel(model_);
    // Row height follows the font: a 12-pixel font line gives 18-pixel rows.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setMinimumSectionSize(80);
    view_->horizontalHeader()->setSectionsClickable(true);
    ReportWidgets::prepareList(view_, {300, 130});
    connect(view_, &QTableView::doubleClicked, this, &Tfmstats_wlfx::openDetail);
    // Only the two amount columns sort, and a click on the name column is ignored. Each click
    // takes the next clause for that column from the shared SortOrder and re-lists without
    // recomputing.
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 1)
            sortBy(QStringLiteral("应收款"));
        else if (section == 2)
            sortBy(QStringLiteral("应付款"));
    });

    hideZero_ = new QCheckBox(QStringLiteral("不显示金额为零的单位"), this);
    hideZero_->setObjectName(QStringLiteral("chk_zero"));
    // Zero balances start hidden. Toggling re-lists with an empty clause, so any sort chosen by a
    // header click is dropped.
    hideZero_->setChecked(true);
    connect(hideZero_, &QCheckBox::toggled, this, &Tfmstats_wlfx::relist);

    receivable_ = new QLabel(this);
    receivable_->setObjectName(QStringLiteral("lbl_ysk"));
    payable_ = new QLabel(this);
    payable_->setObjectName(QStringLiteral("lbl_yfk"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_count"));
    auto *note = new QLabel(QStringLiteral("(粗体记录表示该往来单位的应收或应付款到达预计金额)"), this);
    note->setObjectName(QStringLiteral("lbl_note"));

    auto *refreshB = makeButton(this, "btn_refresh", QStringLiteral("刷新"));
    auto *detailB = makeButton(this, "btn_detail", QStringLiteral("往来明细"));
    auto *printB = makeButton(this, "btn_print", QStringLiteral("打印"));
    auto *exportB = makeButton(this, "btn_export", QStringLiteral("导出"));
    auto *closeB = makeButton(this, "btn_close", QStringLiteral("关闭"));
    // Settling the selected partner's old balance.
    auto *receiveB = makeButton(this, "btn_receive", QStringLiteral("收款"));
    receiveB->setToolTip(QStringLiteral("收回所选单位的欠款"));
    auto *payB = makeButton(this, "btn_pay", QStringLiteral("付款"));
    payB->setToolTip(QStringLiteral("支付欠所选单位的款项"));
    // Both buttons go through settle, which needs a current row; only the voucher kind differs.
    connect(receiveB, &QPushButton::clicked, this, [this] { settle(VoucherKind::Income); });
    connect(payB, &QPushButton::clicked, this, [this] { settle(VoucherKind::PartnerPayment); });
    connect(refreshB, &QPushButton::clicked, this, [this] { refresh(); });
    connect(detailB, &QPushButton::clicked, this, &Tfmstats_wlfx::openDetail);
    connect(printB, &QPushButton::clicked, this, &Tfmstats_wlfx::print);
    connect(exportB, &QPushButton::clicked, this, &Tfmstats_wlfx::exportList);
    connect(closeB, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(hideZero_);
    top->addStretch();
    top->addWidget(receivable_);
    top->addSpacing(20);
    top->addWidget(payable_);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(count_);
    bottom->addSpacing(20);
    bottom->addWidget(note);
    bottom->addStretch();
    for (QPushButton *b : {refreshB, detailB, receiveB, payB, printB, exportB, closeB})
        bottom->addWidget(b);
    // The offer calls reload rather than refresh, so a change in the book keeps the sort and the
    // selected partner.
    offer_ = new RefreshOffer(
        ctx_, [this] { reload(); }, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(offer_);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    layout->addLayout(bottom);

    popup_ = new QMenu(this);
    popup_->addAction(QStringLiteral("刷新<&R>"), this, [this] { refresh(); });
    popup_->addAction(QStringLiteral("往来明细<&D>"), this, &Tfmstats_wlfx::openDetail);
    popup_->addAction(QStringLiteral("收款"), this, [this] { settle(VoucherKind::Income); });
    popup_->addAction(QStringLiteral("付款"), this, [this] { settle(VoucherKind::PartnerPayment); });
    popup_->addAction(QStringLiteral("打印报表<&P>"), this, &Tfmstats_wlfx::print);
    popup_->addAction(QStringLiteral("导出<&E>"), this, &Tfmstats_wlfx::exportList);

    resize(760, 560);
    // Runs before the dialog is shown, so recompute does not disable the window and the first
    // listing is in place when it opens.
    refresh();
}

Money Tfmstats_wlfx::limit(bool receivable) const
{
    // Without an application state both limits are the default Money value, and BalanceModel
    // compares against that.
    if (!ctx_.state)
        return {};
    return receivable ? ctx_.state->receivableLimit : ctx_.state->payableLimit;
}

QString Tfmstats_wlfx::receivableText() const
{
    return receivable_->text();
}
QString Tfmstats_wlfx::payableText() const
{
    return payable_->text();
}
QString Tfmstats_wlfx::countText() const
{
    return count_->text();
}

QString Tfmstats_wlfx::title() const
{
    // The company name is empty when there is no state; the dates come from the hidden fields as
    // text in yyyy-M-d form.
    return Reconciliation::title(ctx_.state ? ctx_.state->companyName : QString(), start_->text(),
                                 end_->text());
}

int Tfmstats_wlfx::currentRow() const
{
    // -1 means there is no current cell; callers treat it as nothing selected or fall back to row
    // 0.
    return view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
}

void Tfmstats_wlfx::setCurrentRow(int row)
{
    // Out-of-range rows are ignored, so setCurrentRow(0) on an empty list does nothing.
    if (row < 0 || row >= model_->rowCount())
        return;
    view_->setCurrentIndex(model_->index(row, 0));
    view_->selectRow(row);
}

bool Tfmstats_wlfx::refresh()
{
    // An empty order clause lists in the default order and drops any header sort.
    return recompute(QString());
}

void Tfmstats_wlfx::reload()
{
    // The partner id is read before recompute, because the model reset loses the current index.
    const int row = currentRow();
    const QString partner = row >= 0 ? model_->rows()[row].partnerId : QString();
    // Reselects only after a successful recompute. If the partner no longer appears, the row 0
    // chosen by showRows stays current.
    if (recompute(order_) && !partner.isEmpty())
        selectPartner(partner);
}

void Tfmstats_wlfx::selectPartner(const QString &partnerId)
{
    // The loop does not stop at a match, so if an id occurs twice the later row ends up current.
    for (int i = 0; i < model_->rowCount(); ++i)
        if (model_->rows()[i].partnerId == partnerId)
            setCurrentRow(i);
}

bool Tfmstats_wlfx::recompute(const QString &orderClause)
{
    // Tells the refresh offer that a reload is under way before any work starts.
    offer_->reloading();
    const bool wasEnabled = isEnabled();
    // Disabling only a visible window leaves the constructor's first run alone. wasEnabled
    // restores the earlier state either way, so a window disabled by its parent stays disabled.
    if (isVisible())
        setEnabled(false);
    Tfmstatsing progress(this);
    progress.start();
    // Counts the callbacks of this run only; a rebuild reporting 5 steps leaves it at 5.
    progressSteps_ = 0;
    // The rebuild and the totals form one guarded unit. If either fails, the labels and rows keep
    // their earlier values and false is returned.
    const bool ok = guarded(*ctx_.dialogs, [&] {
        Reconciliation::rebuild(ctx_.db(), [&](int done, int total) {
            progress.setProgress(done, total);
            ++progressSteps_;
        });
        totals_ = Reconciliation::totals(ctx_.db());
    });
    if (ok) {
        receivable_->setText(QStringLiteral("应收款合计：") + Amounts::display(totals_.receivable));
        payable_->setText(QStringLiteral("应付款合计：") + Amounts::display(totals_.payable));
        // showRows runs only after a successful rebuild; if showRows itself fails, the previous
        // rows stay in the model.
        showRows(orderClause);
    }
    setEnabled(wasEnabled);
    progress.finish();
    return ok;
}

void Tfmstats_wlfx::relist()
{
    showRows(QString());
}

void Tfmstats_wlfx::sortBy(const QString &column)
{
    // showRows also stores the chosen clause in order_, so a later reload repeats it.
    showRows(Reconciliation::SortOrder::shared().next(column));
}

void Tfmstats_wlfx::showRows(const QString &orderClause)
{
    QList<BalanceRow> rows;
    // On failure nothing changes: listed_, order_ and the model keep their last values.
    if (!guarded(*ctx_.dialogs,
                 [&] { rows = Reconciliation::list(ctx_.db(), hideZero_->isChecked(), orderClause); }))
        return;
    listed_ = true;
    order_ = orderClause;
    model_->setRows(std::move(rows), limit(true), limit(false));
    // After every listing the first row becomes current, so detail and settlement have a target
    // right away.
    if (model_->rowCount() > 0)
        setCurrentRow(0);
    count_->setText(QStringLiteral("记录总数：") + QString::number(model_->rowCount()));
}

void Tfmstats_wlfx::openDetail()
{
    // listed_ stays false until a listing succeeds, so a failed first refresh shows the message
    // instead of opening a ledger.
    if (!listed_ || model_->rowCount() == 0) {
        ctx_.dialogs->message(QStringLiteral("没有记录可以查询"));
        return;
    }
    // With no current row the first partner is used.
    const int row = currentRow() < 0 ? 0 : currentRow();
    // Taken by value. The detail window receives this partner's name and id and the range held in
    // the hidden date fields.
    const BalanceRow r = model_->rows()[row];
    Tfmstats_wlfx_mx::open(ctx_, r.name, r.partnerId, start_->date(), end_->date(), this);
}

void Tfmstats_wlfx::settle(VoucherKind kind)
{
    // Unlike openDetail there is no fallback to row 0; a current row is required.
    if (!listed_ || model_->rowCount() == 0 || currentRow() < 0) {
        ctx_.dialogs->message(QStringLiteral("请先选择一个往来单位"));
        return;
    }
    const BalanceRow r = model_->rows()[currentRow()];
    // An empty number means no voucher was saved, and the list is left as it was.
    const QString number = VoucherWindows::openSettlement(ctx_, kind, r.name, r.partnerId, this);
    if (number.isEmpty())
        return;
    // refresh drops the header sort. The partner is then looked up by id, because its row index
    // may change after the rebuild.
    refresh();
    selectPartner(r.partnerId);
}

ReportDocument Tfmstats_wlfx::printDocument() const
{
    // Printing uses the total labels as shown and the rows in their listed order.
    return layoutReport(Reconciliation::report(title(), receivableText(), payableText(), model_->rows()));
}

TableShape Tfmstats_wlfx::exportTable() const
{
    // Export takes the stored totals rather than the label text.
    return Reconciliation::table(title(), totals_, model_->rows());
}

void Tfmstats_wlfx::print()
{
    ReportOutput::preview(printDocument(), *ctx_.dialogs, this);
}

void Tfmstats_wlfx::exportList()
{
    ReportOutput::exportTable(exportTable(), *ctx_.dialogs, this);
}

void Tfmstats_wlfx::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu is the same wherever it opens; it does not depend on the row under the cursor.
    popup_->popup(e->globalPos());
}
