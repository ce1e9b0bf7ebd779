/*
 * Shows, for a chosen year, the month-end closes of that year and the profit-and-loss and assets
 * statements of the selected close in two read-only grids, and prints or exports the page in view.
 * Choosing a year in the combo runs selectYear, which reloads closes_ and the tree. Selecting a
 * tree row runs selectClose, which sets current_ and refills both grids through fill.
 * currentStatement rebuilds the visible page's table from closes_[current_] for print and export
 * rather than reading the grid, and haveStatement stops both when no close is selected.
 */
#include "closing/windows/tfmjsview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "reports/plainreports.h"
#include "uikit/reportoutput.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"

namespace {
// Builds the read-only, row-selecting grid used by both statement pages; the object name lets each
// grid be found by name.
QTableWidget *statementGrid(QWidget *parent, const char *name)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(QLatin1String(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->setAlternatingRowColors(true);
    return g;
}
} // namespace

Tfmjsview::Tfmjsview(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmjsview"));
    setWindowTitle(QStringLiteral("结算报表"));
    resize(860, 560);

    year_ = new QComboBox(this);
    year_->setObjectName(QStringLiteral("cb_year"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lv_closes"));
    list_->setHeaderLabels(
        {QStringLiteral("月份名称"), QStringLiteral("开始日期"), QStringLiteral("结束日期")});
    list_->setRootIsDecorated(false);
    list_->setMinimumWidth(300);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lbl_title"));
    title_->setProperty("heading", true);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tab_statements"));
    profitLoss_ = statementGrid(tabs_, "sg_syb");
    assets_ = statementGrid(tabs_, "sg_zcb");
    tabs_->addTab(profitLoss_, QStringLiteral("损益表"));
    tabs_->addTab(assets_, QStringLiteral("资产表"));

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("年度："), left));
    leftLayout->addWidget(year_);
    leftLayout->addWidget(new QLabel(QStringLiteral("月结算："), left));
    leftLayout->addWidget(list_, 1);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(title_);
    rightLayout->addWidget(tabs_, 1);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    auto *print = makeButton(this, "btn_print", QStringLiteral("打印"));
    auto *exportButton = makeButton(this, "btn_export", QStringLiteral("导出"));
    auto *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(exportButton);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(print, &QPushButton::clicked, this, &Tfmjsview::print);
    connect(exportButton, &QPushButton::clicked, this, &Tfmjsview::exportStatement);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A row's position in the tree is its index in closes_, because selectYear adds one item per
    // close in order; a null current item gives -1.
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this] { selectClose(list_->indexOfTopLevelItem(list_->currentItem())); });

    // Years are loaded and added before the combo's signal is connected, so filling the combo does
    // not trigger selectYear; the explicit selectYear(0) then loads the first year once.
    guarded(*ctx_.dialogs, [&] { years_ = CloseViewer::years(ctx_.db()); });
    for (const CloseViewer::Year &y : years_)
        year_->addItem(y.name);
    connect(year_, &QComboBox::currentIndexChanged, this, &Tfmjsview::selectYear);
    selectYear(0);
    // Right after a year-end close the open year has nothing yet.
    if (closes_.isEmpty() && years_.size() > 1)
        selectYear(int(years_.size()) - 1);
}

void Tfmjsview::selectYear(int index)
{
    // When the combo shows another index, setting it emits currentIndexChanged, which calls back
    // here with a matching index; that nested call does the loading, so this one stops. Combo and
    // list stay in step whether the call comes from code or from the user.
    if (year_->currentIndex() != index) {
        year_->setCurrentIndex(index); // comes back here
        return;
    }
    closes_.clear();
    // An index outside years_ leaves closes_ empty, so the tree ends up empty and the window
    // reports that there are no closes.
    if (index >= 0 && index < years_.size())
        guarded(*ctx_.dialogs, [&] { closes_ = CloseViewer::closes(ctx_.db(), years_[index]); });
    // Clearing the tree drops the current item; the explicit selectClose(-1) below resets the
    // grids and title when the year has no closes.
    list_->clear();
    for (const CloseViewer::Close &c : closes_)
        list_->addTopLevelItem(new QTreeWidgetItem(QStringList{c.name, c.startText, c.endText}));
    // The latest close first in view.
    if (!closes_.isEmpty())
        list_->setCurrentItem(list_->topLevelItem(int(closes_.size()) - 1));
    else
        selectClose(-1);
}

void Tfmjsview::selectClose(int index)
{
    // Any index outside closes_ becomes -1. With no selection both grids are emptied; the title
    // reports missing closes only when the year has none, and is blank when closes exist but none
    // is chosen.
    current_ = index >= 0 && index < closes_.size() ? index : -1;
    const QString company = ctx_.state ? ctx_.state->companyName : QString();
    if (current_ < 0) {
        fill(profitLoss_, {});
        fill(assets_, {});
        title_->setText(closes_.isEmpty() ? QStringLiteral("没有月结算记录") : QString());
        return;
    }
    const CloseViewer::Close &c = closes_[current_];
    title_->setText(QStringLiteral("%1（%2 至 %3）").arg(c.name, c.startText, c.endText));
    // Both pages are rebuilt on each selection, so switching tabs shows the same close without
    // another load.
    fill(profitLoss_, CloseViewer::profitLoss(closes_[current_], company));
    fill(assets_, CloseViewer::assets(closes_[current_], company));
}

StatementTable Tfmjsview::currentStatement() const
{
    if (current_ < 0)
        return {};
    const QString company = ctx_.state ? ctx_.state->companyName : QString();
    // Page 0 is the profit-and-loss tab and any other page is the assets tab, matching the order
    // the tabs were added in the constructor.
    return tabs_->currentIndex() == 0 ? CloseViewer::profitLoss(closes_[current_], company)
                                      : CloseViewer::assets(closes_[current_], company);
}

// Clears the grid and rebuilds it from table: the headings set the column count, the totals row
// (when present) becomes the last row, and cells beyond the heading count are dropped. Example: 3
// headings, 5 rows and a totals row give 6 grid rows, the last one bold.
void Tfmjsview::fill(QTableWidget *grid, const StatementTable &table)
{
    grid->clear();
    grid->setColumnCount(int(table.headings.size()));
    grid->setHorizontalHeaderLabels(table.headings);
    QList<QStringList> rows = table.rows;
    if (!table.totals.isEmpty())
        rows << table.totals;
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // A row whose first cell starts with 【 is a section heading and is drawn bold, like the
        // totals row; every column after the first holds figures and is right-aligned.
        const bool heading = rows[r].value(0).startsWith(u'【');
        const bool totals = !table.totals.isEmpty() && r == rows.size() - 1;
        for (int c = 0; c < rows[r].size() && c < grid->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(rows[r][c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (heading || totals) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            grid->setItem(r, c, item);
        }
    }
    // The first column takes the spare width and the rest fit their contents; an empty table has
    // no columns, so this step is skipped.
    if (grid->columnCount() > 0) {
        grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < grid->columnCount(); ++c)
            grid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    grid->setToolTip(table.title);
}

// Guards print and export: with no close selected, the user is asked to pick one and nothing is
// produced.
bool Tfmjsview::haveStatement() const
{
    if (current_ >= 0)
        return true;
    ctx_.dialogs->message(QStringLiteral("请先选择一次月结算。"));
    return false;
}

ReportDocument Tfmjsview::printDocument() const
{
    // The statement is turned into a shape by CloseViewer::shapeOf and laid out by
    // PlainReports::banded; the number list passed with it has three entries for the
    // profit-and-loss page and two for the assets page.
    return layoutReport(
        PlainReports::banded(CloseViewer::shapeOf(currentStatement()),
                             tabs_->currentIndex() == 0 ? QList<double>{3, 1, 1} : QList<double>{3, 1}));
}

void Tfmjsview::print()
{
    if (haveStatement())
        ReportOutput::preview(printDocument(), *ctx_.dialogs, this);
}

void Tfmjsview::exportStatement()
{
    if (haveStatement())
        ReportOutput::exportTable(CloseViewer::shapeOf(currentStatement()), *ctx_.dialogs, this);
}
