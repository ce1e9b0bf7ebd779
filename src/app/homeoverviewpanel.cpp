/*
 * Builds the home page's money overview: balance figures with a per-account breakdown, a line
 * chart of cash and bank balances over recent days, and a table of recently posted vouchers.
 * refresh loads everything through HomeOverview::load for the context's today, and display pours
 * it into the widgets, keeping a copy so that a double click can map a table row back to its
 * voucher. BalanceChart only keeps the days it is given and paints them on each update.
 */
#include "app/homeoverviewpanel.h"
#include "common/amounts.h"

#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "uikit/reportwidgets.h"
#include "context/appcontext.h"
#include "uikit/guard.h"
#include "store/datamodule.h"

namespace {
// The two line colours, also used for the legend swatches so each line matches its label.
const QColor CashColour(0x1f, 0x5f, 0xbf);
const QColor BankColour(0x2e, 0x8b, 0x57);

QString yuan(Money m)
{
    // Formats an amount for display and appends the currency unit.
    return Amounts::display(m) + QStringLiteral(" 元");
}
} // namespace

BalanceChart::BalanceChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("w_home_chart"));
    setMinimumSize(220, 150);
}

void BalanceChart::setDays(const QList<HomeOverview::DayBalance> &days)
{
    // Keeps a copy and schedules a repaint; nothing is drawn here.
    days_ = days;
    update();
}

void BalanceChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm = fontMetrics();
    const int legend = fm.height() + 6;
    // Room on the left for the largest figure.
    std::int64_t lo = 0, hi = 0;
    // Both bounds start at 0, so zero always lies within the plotted range; cash 500 fen and bank
    // 1500 fen over all days give lo 0 and hi 1500.
    for (const auto &d : days_) {
        lo = std::min({lo, d.cash.fen(), d.bank.fen()});
        hi = std::max({hi, d.cash.fen(), d.bank.fen()});
    }
    // An all-equal range, such as no days at all or every balance 0, is widened by 100 fen so the
    // divisions below never divide by zero.
    if (hi == lo)
        hi = lo + 100;
    const QString hiText = Money::fromFen(hi).toShortText();
    const QString loText = Money::fromFen(lo).toShortText();
    // The left margin fits the wider of the two axis labels plus 10 pixels.
    const int left = std::max(fm.horizontalAdvance(hiText), fm.horizontalAdvance(loText)) + 10;
    const QRectF plot(left, legend + 4, width() - left - 10, height() - legend - fm.height() - 12);
    // A widget too small to hold a 20 by 20 plot shows only the white background.
    if (plot.width() < 20 || plot.height() < 20)
        return;

    p.setPen(QColor(0xc8, 0xd3, 0xe3));
    p.drawRect(plot);
    // Values map linearly from lo at the plot bottom to hi at the top; with lo -200 and hi 800,
    // zero sits a fifth of the height above the bottom. The zero line is drawn only when some
    // balance is negative, since otherwise it coincides with the bottom edge.
    const double zeroY = plot.bottom() - plot.height() * double(0 - lo) / double(hi - lo);
    if (lo < 0)
        p.drawLine(QPointF(plot.left(), zeroY), QPointF(plot.right(), zeroY));
    p.setPen(QColor(0x5a, 0x6b, 0x85));
    p.drawText(QRectF(0, plot.top() - fm.height() / 2.0, left - 4, fm.height()), Qt::AlignRight, hiText);
    p.drawText(QRectF(0, plot.bottom() - fm.height() / 2.0, left - 4, fm.height()), Qt::AlignRight, loText);
    // Only the first and last dates are labelled, at the two ends under the plot.
    if (!days_.isEmpty()) {
        p.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), fm.height()), Qt::AlignLeft,
                   days_.first().day.toString(QStringLiteral("M-d")));
        p.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), fm.height()), Qt::AlignRight,
                   days_.last().day.toString(QStringLiteral("M-d")));
    }

    auto line = [&](auto value, const QColor &colour) {
        // A single day gives no line; its value still shaped the range above.
        if (days_.size() < 2)
            return;
        QPainterPath path;
        for (int i = 0; i < days_.size(); ++i) {
            // Day i sits at i/(n-1) of the width, so with 30 days the first is at the left edge
            // and the last, i = 29, at the right.
            const double x = plot.left() + plot.width() * i / double(days_.size() - 1);
            const double y = plot.bottom() - plot.height() * double(value(days_[i]) - lo) / double(hi - lo);
            if (i == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        p.setPen(QPen(colour, 2));
        p.drawPath(path);
    };
    line([](const HomeOverview::DayBalance &d) { return d.cash.fen(); }, CashColour);
    line([](const HomeOverview::DayBalance &d) { return d.bank.fen(); }, BankColour);

    int x = left;
    // Each legend entry is a 14 by 4 swatch, then its text 18 pixels in, and the next entry starts
    // 16 pixels after the text.
    for (const auto &[text, colour] :
         {std::pair{QStringLiteral("现金"), CashColour}, std::pair{QStringLiteral("银行存款"), BankColour}}) {
        p.fillRect(QRect(x, 4 + fm.height() / 2 - 2, 14, 4), colour);
        p.setPen(QColor(0x10, 0x25, 0x7f));
        p.drawText(QPoint(x + 18, 4 + fm.ascent()), text);
        x += 18 + fm.horizontalAdvance(text) + 16;
    }
}

HomeOverviewPanel::HomeOverviewPanel(AppContext &context, QWidget *parent) : QFrame(parent), ctx_(context)
{
    setObjectName(QStringLiteral("pnl_home_overview"));
    // Three columns side by side: figures on the left at their natural width, and the chart and
    // the recent table sharing the rest 3 to 4.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(18);

    auto *left = new QVBoxLayout;
    auto *heading = new QLabel(QStringLiteral("资金概况"), this);
    heading->setProperty("heading", true);
    left->addWidget(heading);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    cash_ = figure(QStringLiteral("lbl_home_cash"), QStringLiteral("现金余额"), grid, 0, 0);
    bank_ = figure(QStringLiteral("lbl_home_bank"), QStringLiteral("银行存款余额"), grid, 1, 0);
    // Each bank account's balance below the total, when there is more than one.
    accounts_ = new QLabel(this);
    accounts_->setObjectName(QStringLiteral("lbl_home_accounts"));
    accounts_->setTextFormat(Qt::RichText);
    accounts_->hide();
    grid->addWidget(accounts_, 2, 0, 1, 2);
    income_ = figure(QStringLiteral("lbl_home_income"), QStringLiteral("本月收入"), grid, 3, 0);
    expense_ = figure(QStringLiteral("lbl_home_expense"), QStringLiteral("本月支出"), grid, 4, 0);
    receivable_ = figure(QStringLiteral("lbl_home_receivable"), QStringLiteral("应收款合计"), grid, 5, 0);
    payable_ = figure(QStringLiteral("lbl_home_payable"), QStringLiteral("应付款合计"), grid, 6, 0);
    left->addLayout(grid);
    transfer_ = new QPushButton(QStringLiteral("提现转帐"), this);
    transfer_->setObjectName(QStringLiteral("btn_home_transfer"));
    transfer_->setToolTip(QStringLiteral("现金存入银行或从银行提取现金"));
    connect(transfer_, &QPushButton::clicked, this, &HomeOverviewPanel::newTransfer);
    left->addWidget(transfer_, 0, Qt::AlignLeft);
    left->addStretch();
    outer->addLayout(left);

    auto *middle = new QVBoxLayout;
    auto *chartHeading = new QLabel(QStringLiteral("近30天现金与银行存款余额"), this);
    chartHeading->setProperty("heading", true);
    middle->addWidget(chartHeading);
    chart_ = new BalanceChart(this);
    middle->addWidget(chart_, 1);
    outer->addLayout(middle, 3);

    auto *right = new QVBoxLayout;
    auto *recentHeading = new QLabel(QStringLiteral("最近过帐的单据（双击查看）"), this);
    recentHeading->setProperty("heading", true);
    right->addWidget(recentHeading);
    recent_ = new QTableWidget(0, 4, this);
    recent_->setObjectName(QStringLiteral("lv_home_recent"));
    recent_->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("单据编号"),
                                        QStringLiteral("单据类型"), QStringLiteral("摘要")});
    recent_->verticalHeader()->hide();
    recent_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recent_->setSelectionBehavior(QAbstractItemView::SelectRows);
    recent_->setSelectionMode(QAbstractItemView::SingleSelection);
    ReportWidgets::keepReversedRedWhenSelected(recent_);
    recent_->horizontalHeader()->setStretchLastSection(true);
    recent_->setWordWrap(false);
    recent_->verticalHeader()->setDefaultSectionSize(22);
    recent_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recent_->setColumnWidth(0, 84);
    recent_->setColumnWidth(1, 112);
    recent_->setColumnWidth(2, 64);
    recent_->setMinimumWidth(300);
    // The row indexes figures_.recent, which display filled in the same order as the table rows;
    // the range check ignores rows outside it.
    connect(recent_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < figures_.recent.size())
            emit openVoucher(figures_.recent[row].type, figures_.recent[row].key);
    });
    right->addWidget(recent_, 1);
    outer->addLayout(right, 4);
}

// Adds a caption with a full-width colon in the given column and a bold, right-aligned value label
// next to it, returning the value label for display to fill.
QLabel *HomeOverviewPanel::figure(const QString &name, const QString &caption, QGridLayout *grid, int row,
                                  int column)
{
    grid->addWidget(new QLabel(caption + QStringLiteral("："), this), row, column);
    auto *value = new QLabel(this);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setStyleSheet(QStringLiteral("QLabel { color: #10257f; font-weight: bold; }"));
    grid->addWidget(value, row, column + 1);
    return value;
}

void HomeOverviewPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // After the main window's show step has connected the book.
    QTimer::singleShot(0, this, &HomeOverviewPanel::refresh);
}

void HomeOverviewPanel::refresh()
{
    if (!ctx_.dm || !ctx_.dm->isConnected())
        return;
    HomeOverview::Figures f;
    // A failed read returns before display, leaving the figures already shown.
    if (!guarded(*ctx_.dialogs, [&] { f = HomeOverview::load(ctx_.db(), ctx_.today()); }))
        return;
    display(f);
}

void HomeOverviewPanel::display(const HomeOverview::Figures &f)
{
    // The copy is what figures() returns and what a double click on the recent table looks up.
    figures_ = f;
    cash_->setText(yuan(f.cash));
    bank_->setText(yuan(f.bank));
    QString rows;
    for (const HomeOverview::AccountBalance &a : f.accounts)
        rows += QStringLiteral("<tr><td style='padding-left:%1px'>%2</td><td align='right'>%3</td></tr>")
                    .arg(12 + 12 * a.depth)
                    .arg((a.depth == 0 ? QStringLiteral("银行存款（本户）") : a.name).toHtmlEscaped(),
                         yuan(a.balance).toHtmlEscaped());
    accounts_->setText(QStringLiteral("<table cellspacing='0' cellpadding='1' width='100%'>") + rows
                       + QStringLiteral("</table>"));
    // With one account or none the breakdown would only repeat the bank total, so it stays hidden.
    accounts_->setVisible(f.accounts.size() > 1);
    income_->setText(yuan(f.monthIncome));
    expense_->setText(yuan(f.monthExpense));
    receivable_->setText(yuan(f.receivables));
    payable_->setText(yuan(f.payables));
    // The transfer button needs an app state holding that right; without a state it is disabled.
    transfer_->setEnabled(ctx_.state && ctx_.state->rights.has(QStringLiteral("txzz")));
    chart_->setDays(f.days);
    // Resizing the row count and setting every cell replaces the previous rows; the table takes
    // ownership of each new item.
    recent_->setRowCount(int(f.recent.size()));
    for (int r = 0; r < f.recent.size(); ++r) {
        const auto &v = f.recent[r];
        const QString cells[] = {v.date, v.number, v.type, v.summary};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            // Reversed vouchers are shown in red in every column.
            if (v.reversed)
                item->setForeground(Qt::red);
            recent_->setItem(r, c, item);
        }
    }
}
