/*
 * Shows a bank-balance reconciliation statement for one account up to a chosen cut-off date, as a
 * table with a coloured line saying whether the adjusted book and bank balances agree. calculate
 * builds the statement through Reconciliation::make, with a statement balance typed by the user
 * when the checkbox is ticked. show stores the result in statement_, which keep, print,
 * exportTable, table and resultText all read. Saved statements are listed by fillKept and can be
 * reopened through showKept, which reuses show with a flag that marks them as saved. Printing and
 * export refuse to run until a statement exists.
 */
#include "bank/windows/tfmyetjb.h"
#include "common/amounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "store/dates.h"
#include "common/dialogs.h"
#include "reports/plainreports.h"
#include "uikit/reportoutput.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "uikit/typeddateedit.h"

namespace {
// Message that print and exportTable show while statement_ is still empty.
const QString NoStatement = QStringLiteral("请先计算调节表。");
}

Tfmyetjb::Tfmyetjb(AppContext &ctx, const BankAccount &account, QWidget *parent)
    : QDialog(parent), ctx_(ctx), account_(account)
{
    setObjectName(QStringLiteral("Tfmyetjb"));
    setWindowTitle(QStringLiteral("银行存款余额调节表 - ") + account.name);
    setStyleSheet(QStringLiteral("QDialog { background: #dbe8f7; }"));

    date_ = new TypedDateEdit(this);
    date_->setObjectName(QStringLiteral("edit_date"));
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_->setCalendarPopup(true);
    // The date is set here, before dateChanged is connected below, so this does not trigger
    // calculate; the constructor calls calculate itself at the end.
    date_->setDate(ctx_.today());
    typed_ = new QCheckBox(QStringLiteral("对帐单余额手工输入："), this);
    typed_->setObjectName(QStringLiteral("cb_sgsr"));
    balance_ = new QLineEdit(this);
    balance_->setObjectName(QStringLiteral("edit_yhye"));
    // Stays disabled until the checkbox is ticked, through the toggled connection below.
    balance_->setEnabled(false);
    // Accepts an optional minus sign, up to 15 integer digits and at most two decimals. Partial
    // input such as "-" or "12." also matches because every part is optional, so calculate still
    // has to check what Money::parse makes of it.
    balance_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,15}(\\.[0-9]{0,2})?")), balance_));
    balance_->setMaximumWidth(140);
    QPushButton *calc = makeButton(this, "btn_calc", QStringLiteral("计算"), true);
    history_ = new QComboBox(this);
    history_->setObjectName(QStringLiteral("cb_history"));
    history_->setMinimumWidth(240);
    QPushButton *view = makeButton(this, "btn_view", QStringLiteral("查看"));

    // Starts with five columns; show resets the column count from the report headings every time
    // it runs.
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("sg_tjb"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(false);
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("lbl_result"));
    result_->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; font-size: 14px; }"));

    QPushButton *save = makeButton(this, "btn_save", QStringLiteral("保存"));
    QPushButton *printButton = makeButton(this, "btn_print", QStringLiteral("打印"));
    QPushButton *exportButton = makeButton(this, "btn_export", QStringLiteral("导出"));
    QPushButton *close = makeButton(this, "btn_close", QStringLiteral("关闭"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("截止日期："), this));
    top->addWidget(date_);
    top->addSpacing(12);
    top->addWidget(typed_);
    top->addWidget(balance_);
    top->addWidget(calc);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("已保存的调节表："), this));
    top->addWidget(history_);
    top->addWidget(view);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(result_, 1);
    bottom->addWidget(save);
    bottom->addWidget(printButton);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);
    resize(860, 620);

    connect(typed_, &QCheckBox::toggled, balance_, &QWidget::setEnabled);
    connect(calc, &QPushButton::clicked, this, &Tfmyetjb::calculate);
    // Every change of date recalculates, so setDate's own call to calculate makes the work run
    // twice when the date actually changes.
    connect(date_, &QDateEdit::dateChanged, this, &Tfmyetjb::calculate);
    // An empty combo gives index -1, which showKept ignores.
    connect(view, &QPushButton::clicked, this, [this] { showKept(history_->currentIndex()); });
    connect(save, &QPushButton::clicked, this, &Tfmyetjb::keep);
    connect(printButton, &QPushButton::clicked, this, &Tfmyetjb::print);
    connect(exportButton, &QPushButton::clicked, this, &Tfmyetjb::exportTable);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The history list is filled before the first calculation, so the combo and kept_ are ready
    // once the dialog appears.
    fillKept();
    calculate();
}

void Tfmyetjb::setDate(const QDate &date)
{
    // dateChanged fires only on a real change, so the explicit calculate below guarantees a run
    // even when the date stays the same.
    date_->setDate(date);
    calculate();
}

void Tfmyetjb::fillKept()
{
    history_->clear();
    // Combo items are added in the same order as kept_, so a combo index can be used directly as
    // an index into kept_, which showKept relies on.
    guarded(*ctx_.dialogs, [&] { kept_ = Reconciliation::kept(ctx_.db(), account_); });
    for (const Reconciliation::Kept &k : kept_)
        history_->addItem(Dates::toText(k.date) + QStringLiteral("（") + k.madeAt
                          + (k.agrees ? QStringLiteral("，相符）") : QStringLiteral("，不相符）")));
}

void Tfmyetjb::calculate()
{
    // Stays empty unless the checkbox is ticked, and is passed to Reconciliation::make as it is.
    std::optional<Money> typed;
    if (typed_->isChecked()) {
        typed = Money::parse(balance_->text());
        // On a parse failure only the message appears, and the table keeps showing the previous
        // statement.
        if (!typed) {
            ctx_.dialogs->message(QStringLiteral("对帐单余额格式不正确"));
            return;
        }
    }
    ReconStatement s;
    // The table changes only when guarded reports success, so a failed calculation leaves the last
    // result on screen.
    if (guarded(*ctx_.dialogs, [&] { s = Reconciliation::make(ctx_.db(), account_, date_->date(), typed); }))
        show(s, false);
}

void Tfmyetjb::show(const ReconStatement &s, bool kept)
{
    // statement_ is stored first so that resultText, further down, reads the new statement.
    statement_ = s;
    // The company name is left empty when the context has no state.
    const ReportTable t = s.table(ctx_.state ? ctx_.state->companyName : QString());
    // clear drops both the items and the header labels, so the headings are set again from the
    // report.
    table_->clear();
    table_->setColumnCount(int(t.headings.size()));
    table_->setHorizontalHeaderLabels(t.headings);
    table_->setRowCount(0);
    auto addRow = [&](const QStringList &cells, bool bold) {
        const int r = table_->rowCount();
        table_->insertRow(r);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // The last cell of each row is right-aligned; it is the column that shape declares as
            // Money.
            if (c == cells.size() - 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            table_->setItem(r, c, item);
        }
    };
    for (const QStringList &r : t.rows)
        addRow(r, !r.first().isEmpty());
    for (const QStringList &r : t.totals)
        addRow(r, true);
    table_->resizeColumnsToContents();
    // Column 3 takes the remaining width; the other columns keep the widths from
    // resizeColumnsToContents.
    table_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    result_->setText(resultText() + (kept ? QStringLiteral("（已保存的调节表）") : QString()));
    // Replaces the constructor's whole stylesheet, so the 14px font size set there no longer
    // applies after the first statement is shown.
    result_->setStyleSheet(s.agrees() ? QStringLiteral("QLabel { font-weight: bold; color: #1b6e20; }")
                                      : QStringLiteral("QLabel { font-weight: bold; color: #b00020; }"));
}

QString Tfmyetjb::resultText() const
{
    // Empty text until a statement has been calculated or reopened.
    if (!statement_)
        return QString();
    const ReconStatement &s = *statement_;
    // The difference is journal minus statement: for example, adjusted balances of 1000.00 and
    // 980.00 show a difference of 20.00.
    return s.agrees()
               ? QStringLiteral("调节后余额相符：%1").arg(Amounts::display(s.adjustedJournal()))
               : QStringLiteral("调节后余额不相符：企业 %1，银行 %2，差额 %3")
                     .arg(Amounts::display(s.adjustedJournal()), Amounts::display(s.adjustedStatement()),
                          Amounts::display(s.adjustedJournal() - s.adjustedStatement()));
}

ReportTable Tfmyetjb::table() const
{
    // Uses the same company-name rule as show, and returns an empty ReportTable when there is no
    // statement.
    return statement_ ? statement_->table(ctx_.state ? ctx_.state->companyName : QString()) : ReportTable{};
}

void Tfmyetjb::keep()
{
    // Does nothing when there is no statement, and shows no message in that case.
    if (!statement_)
        return;
    // The staff number of the current user, or empty text when the context has no state.
    const QString user = ctx_.state ? ctx_.state->user.staffNo : QString();
    if (guarded(*ctx_.dialogs, [&] { Reconciliation::keep(ctx_.db(), *statement_, user); })) {
        // Reloads the history so the statement just saved appears in the combo.
        fillKept();
        ctx_.dialogs->message(QStringLiteral("调节表已保存"));
    }
}

void Tfmyetjb::showKept(int index)
{
    // Rejects -1 from an empty combo and any index beyond kept_.
    if (index < 0 || index >= kept_.size())
        return;
    std::optional<ReconStatement> s;
    guarded(*ctx_.dialogs, [&] { s = Reconciliation::keptStatement(ctx_.db(), kept_[index].id); });
    // When the saved statement cannot be loaded, the current table stays as it is.
    if (s)
        show(*s, true);
}

TableShape Tfmyetjb::shape() const
{
    using K = TableShape::Kind;
    // Five column kinds, matching the five report columns; the last one is the amount that show
    // right-aligns.
    return table().shape({K::Text, K::Date, K::Text, K::Text, K::Money});
}

ReportDocument Tfmyetjb::printDocument() const
{
    // One width per column, in the same order as the kinds in shape.
    return layoutReport(PlainReports::banded(shape(), {36, 16, 24, 40, 20}));
}

void Tfmyetjb::print()
{
    if (!statement_) {
        ctx_.dialogs->message(NoStatement);
        return;
    }
    ReportOutput::preview(printDocument(), *ctx_.dialogs, this);
}

void Tfmyetjb::exportTable()
{
    if (!statement_) {
        ctx_.dialogs->message(NoStatement);
        return;
    }
    // Export takes the typed shape and not the widget contents, so it matches print exactly.
    ReportOutput::exportTable(shape(), *ctx_.dialogs, this);
}
