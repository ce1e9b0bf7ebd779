/*
 * A dialog listing the rows of customer_syb_mx with date, number, summary and amount, with
 * reversed rows in red. The caller sets the title, may show the range row, and calls load.
 * setReload adds an offer that reruns a refill step, reloads, and keeps the selected voucher. From
 * the list a voucher can be opened, and the same rows are printed and exported through
 * ListReports.
 */
#include "reports/windows/tfmstats_syb_mx.h"
#include "common/amounts.h"
#include "uikit/reportwidgets.h"

#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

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
#include "uikit/typeddateedit.h"

Tfmstats_syb_mx::Tfmstats_syb_mx(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmstats_syb_mx"));
    setWindowTitle(QStringLiteral("损益表 - 明细帐"));
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lbl_jxctitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    // Ignoring the width hint lets a long title wrap instead of widening the dialog.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont tf = title_->font();
    tf.setBold(true);
    title_->setFont(tf);

    // The range row is only shown or hidden through setRangeVisible. Nothing in this class reads
    // its two date fields.
    range_ = new QWidget(this);
    auto *rangeRow = new QHBoxLayout(range_);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    auto *from = new TypedDateEdit(range_);
    from->setObjectName(QStringLiteral("date_start"));
    auto *to = new TypedDateEdit(range_);
    to->setObjectName(QStringLiteral("date_end"));
    rangeRow->addWidget(new QLabel(QStringLiteral("日期范围："), range_));
    rangeRow->addWidget(from);
    rangeRow->addWidget(new QLabel(QStringLiteral("至"), range_));
    rangeRow->addWidget(to);
    rangeRow->addStretch();

    list_ = new QTableWidget(0, 4, this);
    list_->setObjectName(QStringLiteral("lv_mx"));
    list_->setHorizontalHeaderLabels(
        {QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("摘要"), QStringLiteral("金额")});
    // Widths are given for the first three columns only.
    ReportWidgets::prepareList(list_, {90, 130, 300});
    // A double-click opens the same voucher as the 查看单据 button.
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this] { openVoucher(); });

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_count"));
    auto *viewB = makeButton(this, "btn_view", QStringLiteral("查看单据"));
    auto *printB = makeButton(this, "btn_print", QStringLiteral("打印"));
    auto *exportB = makeButton(this, "btn_export", QStringLiteral("导出"));
    auto *closeB = makeButton(this, "btn_close", QStringLiteral("关闭"));
    connect(viewB, &QPushButton::clicked, this, [this] { openVoucher(); });
    connect(printB, &QPushButton::clicked, this, &Tfmstats_syb_mx::print);
    connect(exportB, &QPushButton::clicked, this, &Tfmstats_syb_mx::exportList);
    connect(closeB, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(count_);
    buttons->addStretch();
    for (QPushButton *b : {viewB, printB, exportB, closeB})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(range_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    popup_ = new QMenu(this);
    popup_->addAction(QStringLiteral("查看单据<&V>"), this, [this] { openVoucher(); });
    popup_->addAction(QStringLiteral("打印<&P>")); // no action of its own
    resize(720, 460);
}

void Tfmstats_syb_mx::setTitle(const QString &title)
{
    title_->setText(title);
}
QString Tfmstats_syb_mx::title() const
{
    return title_->text();
}
void Tfmstats_syb_mx::setRangeVisible(bool visible)
{
    range_->setVisible(visible);
}

// Each call replaces any earlier offer, and deleting a null offer does nothing. The offer is
// inserted at position 1 of the layout, between the title and the range row.
void Tfmstats_syb_mx::setReload(std::function<void()> refill)
{
    delete offer_;
    offer_ = new RefreshOffer(
        ctx_,
        [this, refill = std::move(refill)] {
            // The selected voucher number is kept before the refill, so the same voucher can be
            // selected again afterwards.
            const int row = list_->currentRow();
            const QString number = row >= 0 && row < rows_.size() ? rows_[row].number : QString();
            refill();
            load();
            // If the number is no longer present, or was empty, the selection load made on the
            // first row stays.
            for (int i = 0; i < rows_.size(); ++i)
                if (!number.isEmpty() && rows_[i].number == number) {
                    list_->selectRow(i);
                    break;
                }
        },
        this);
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, offer_);
}

// Reads every row of customer_syb_mx in 编号 order. If the guarded read fails, it returns before
// rows_ or the table change, so the previous list stays on screen.
void Tfmstats_syb_mx::load()
{
    if (offer_)
        offer_->reloading();
    QList<ListReports::DetailRow> rows;
    if (!guarded(*ctx_.dialogs, [&] {
            for (const Row &r :
                 ctx_.db().select(QStringLiteral("select * from customer_syb_mx order by 编号"))) {
                ListReports::DetailRow d;
                d.key = r.integer(QStringLiteral("编号"));
                d.date = r.text(QStringLiteral("idate"));
                d.number = r.text(QStringLiteral("djno"));
                d.summary = r.text(QStringLiteral("zy"));
                d.amount = Amounts::display(r.money(QStringLiteral("je")));
                // A row shows as reversed when either hr or hrfix is 1.
                d.reversed = r.integer(QStringLiteral("hr")) == 1 || r.integer(QStringLiteral("hrfix")) == 1;
                rows << d;
            }
        }))
        return;
    rows_ = rows;
    // Setting the row count first lets each cell be placed with setItem. Every cell gets a fresh
    // item, so no old text is left behind.
    list_->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const ListReports::DetailRow &d = rows_[i];
        const QStringList cells{d.date, d.number, d.summary, d.amount};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setForeground(d.reversed ? Qt::red : Qt::black);
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list_->setItem(i, c, item);
        }
    }
    if (!rows_.isEmpty())
        list_->selectRow(0);
    count_->setText(QStringLiteral("记录总数：") + QString::number(rows_.size()));
}

bool Tfmstats_syb_mx::openVoucher()
{
    if (rows_.isEmpty()) {
        ctx_.dialogs->message(QStringLiteral("没有单据可以查看"));
        return false;
    }
    // With no current row the first row is used, and rows_ is known not to be empty here.
    const int row = std::max(0, list_->currentRow());
    std::optional<std::pair<qint64, QString>> found;
    // The voucher is looked up by its number. A failed lookup or a missing voucher returns false
    // without opening anything.
    if (!guarded(*ctx_.dialogs, [&] { found = MoneyLedger::voucherOf(ctx_.db(), rows_[row].number); })
        || !found)
        return false;
    return VoucherWindows::openByType(ctx_, found->second, VoucherMode::Posted, found->first, this);
}

// The printed document and the export are both built from the rows_ of the last successful load
// and the current title.
ReportDocument Tfmstats_syb_mx::printDocument() const
{
    return layoutReport(ListReports::voucherDetail(title(), rows_));
}

void Tfmstats_syb_mx::print()
{
    ReportOutput::preview(printDocument(), *ctx_.dialogs, this);
}

void Tfmstats_syb_mx::exportList()
{
    ReportOutput::exportTable(ListReports::voucherDetailTable(title(), rows_), *ctx_.dialogs, this);
}

void Tfmstats_syb_mx::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu appears wherever the context menu is asked for in the dialog, not only over the
    // list.
    popup_->popup(e->globalPos());
}
