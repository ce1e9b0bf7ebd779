/*
 * Shows the stored drafts as rows of date, voucher name and summary, keeping each row's draft key
 * in keys_ at the same index, and opens or deletes the selected draft. selected_ follows the
 * grid's current row and is what both commands act on. refresh() rebuilds rows and keys together
 * from DraftStore and restores selected_ afterwards. Opening a draft clears the posted flag and
 * opens the matching voucher window; it then either offers to delete a draft that was posted or
 * redraws the draft's row from the store.
 */
#include "vouchers/windows/tfmcg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "uikit/guard.h"
#include "vouchers/draftstore.h"
#include "vouchers/voucherflags.h"
#include "vouchers/voucherkind.h"
#include "vouchers/windows/voucherwindows.h"

Tfmcg::Tfmcg(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("Tfmcg"));
    setWindowTitle(QStringLiteral("草稿"));
    auto *outer = new QVBoxLayout(this);

    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName(QStringLiteral("sg_cg"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("日期"), QStringLiteral("单据名称"), QStringLiteral("摘要")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setMinimumSectionSize(40);
    grid_->setColumnWidth(0, 166);
    grid_->setColumnWidth(1, 93);
    grid_->setColumnWidth(2, 146);
    // The summary takes the room that is left, and its whole text is a hover away.
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    outer->addWidget(grid_, 1);
    // A row below 0 comes while the grid is emptied, and then the last selection is kept.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0)
            selected_ = row;
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { openSelected(); });

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu20001"));
    popup_->addAction(QStringLiteral("调出"), this, &Tfmcg::openSelected);
    popup_->addAction(QStringLiteral("删除"), this, &Tfmcg::deleteSelected);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popup_->popup(grid_->viewport()->mapToGlobal(pos)); });

    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("cb_djtype"));
    // Only the fifth entry is ever chosen; every entry lists the same kinds.
    filter_->addItems({QStringLiteral("全部"), QStringLiteral("<进货处理草稿>"),
                       QStringLiteral("<销售处理草稿>"), QStringLiteral("<库存处理草稿>"),
                       QStringLiteral("<费用处理草稿>")});
    // The hidden combo only stores the kind filter index for setKindFilter and kindFilter.
    filter_->hide();

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    count_ = new QLabel(QStringLiteral("草稿总数"), this);
    count_->setObjectName(QStringLiteral("lbl_count"));
    bottom->addWidget(count_);
    bottom->addStretch(1);
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // The buttons are not auto-default, so Enter does not press whichever button has focus.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    connect(button("sBitBtn1", QStringLiteral("调出")), &QPushButton::clicked, this, &Tfmcg::openSelected);
    connect(button("sBitBtn2", QStringLiteral("删除")), &QPushButton::clicked, this, &Tfmcg::deleteSelected);
    connect(button("sButton2", QStringLiteral("关闭")), &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 380);
}

void Tfmcg::setKindFilter(int entry)
{
    filter_->setCurrentIndex(entry);
}

int Tfmcg::kindFilter() const
{
    return filter_->currentIndex();
}

void Tfmcg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing rereads the drafts and selects the first row.
    refresh();
    setSelectedIndex(0);
}

void Tfmcg::setSelectedIndex(int index)
{
    // selectRow moves the current cell, whose handler may overwrite selected_. The second
    // assignment keeps the requested index, even one with no row, which the commands then reject.
    selected_ = index;
    if (index >= 0 && index < grid_->rowCount())
        grid_->selectRow(index);
    selected_ = index;
}

void Tfmcg::showRow(int row, const QString &date, const QString &type, const QString &summary)
{
    const QStringList cells{date, type, summary};
    for (int c = 0; c < 3; ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        // The tooltip carries the whole text where the column is too narrow to show it.
        item->setToolTip(cells[c]);
        grid_->setItem(row, c, item);
    }
}

void Tfmcg::refresh()
{
    const int keep = selected_;
    guarded(*ctx_.dialogs, [&] {
        DraftStore store(ctx_.db());
        const QList<DraftEntry> drafts = store.list();
        const int all = store.countAll();
        // Emptying the grid before setting the new count drops every old item, so no cell from the
        // previous list survives.
        grid_->setRowCount(0);
        keys_.clear();
        grid_->setRowCount(int(drafts.size()));
        for (int i = 0; i < drafts.size(); ++i) {
            showRow(i, drafts[i].date, drafts[i].type, drafts[i].summary);
            keys_ << drafts[i].key;
        }
        // The caption is given both the number listed and the number counted in the store.
        count_->setText(DraftStore::countCaption(int(drafts.size()), all));
    });
    setSelectedIndex(keep);
}

void Tfmcg::openSelected()
{
    if (keys_.isEmpty()) {
        ctx_.dialogs->message(DraftMessages::NothingToOpen);
        return;
    }
    if (selected_ < 0 || selected_ >= keys_.size()) {
        ctx_.dialogs->message(DraftMessages::SelectOne);
        return;
    }
    const int row = selected_;
    const qint64 key = keys_[row];
    // The voucher kind is read back from the name column; a name that fromTypeText does not know
    // ends the command without a message.
    const std::optional<VoucherKind> kind = VoucherKinds::fromTypeText(grid_->item(row, 1)->text());
    if (!kind)
        return;
    // The flag is cleared first, so a set flag afterwards means this opening posted the voucher.
    VoucherFlags::setVoucherPosted(false);
    VoucherWindows::open(ctx_, *kind, VoucherMode::Draft, key, this);

    if (VoucherFlags::voucherPosted()) {
        if (ctx_.dialogs->confirm(DraftMessages::PostedDeleteDraft)) {
            guarded(*ctx_.dialogs, [&] { DraftStore(ctx_.db()).remove(key); });
            refresh();
        }
        return;
    }
    std::optional<DraftEntry> entry;
    // If reading the draft back fails, the row stays as it was.
    if (!guarded(*ctx_.dialogs, [&] { entry = DraftStore(ctx_.db()).entry(key); }))
        return;
    // A draft that is still stored redraws just its own row; one gone from the store makes the
    // whole list reload.
    if (entry)
        showRow(row, entry->date, entry->type, entry->summary);
    else
        refresh();
}

void Tfmcg::deleteSelected()
{
    if (keys_.isEmpty()) {
        ctx_.dialogs->message(DraftMessages::NothingToDelete);
        return;
    }
    if (selected_ < 0 || selected_ >= keys_.size()) {
        ctx_.dialogs->message(DraftMessages::SelectOne);
        return;
    }
    if (!ctx_.dialogs->confirm(DraftMessages::ConfirmDelete))
        return;
    const qint64 key = keys_[selected_];
    // The list is reloaded after the removal, and the earlier selection index is reapplied.
    guarded(*ctx_.dialogs, [&] { DraftStore(ctx_.db()).remove(key); });
    refresh();
}
