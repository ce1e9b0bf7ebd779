/*
 * Runs the income, cash expense and partner payment voucher windows on a shared EntryGrid whose
 * columns are subject, amount and remark. The grid holds the visible text and ids_ holds each
 * row's subject id. lines() joins both into VoucherLines and setLines() splits them back, so every
 * line command edits a copy of the lines, writes it back and then recalculates the total. Subjects
 * come only from the picker, because the subject column is not editable in place; the three small
 * subclasses only fix the voucher kind.
 */
#include "vouchers/windows/subjectvoucherwindow.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "context/pickers.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/voucherwindowtexts.h"

namespace {
constexpr int SubjectColumn = 1;
constexpr int AmountColumn = 2;
constexpr int RemarkColumn = 3;
} // namespace

SubjectVoucherWindow::SubjectVoucherWindow(AppContext &context, VoucherKind kind, QWidget *parent)
    : VoucherWindow(context, kind, parent)
{
    build();
    // The menu accelerator is N for the cash expense window and S for the other two.
    const QString chooseEntry =
        kind == VoucherKind::CashExpense ? QStringLiteral("选择科目<&N>") : QStringLiteral("选择科目<&S>");
    popup_->addAction(chooseEntry, this, &SubjectVoucherWindow::chooseSubject);
    popup_->addSeparator();
    popup_->addAction(VoucherTexts::MenuDelete, this, &SubjectVoucherWindow::deleteLine);

    connect(grid_, &EntryGrid::amountEdited, this, [this] { recalculate(); });
    connect(grid_, &EntryGrid::cellEdited, this, [this] { recalculate(); });
    // Double-clicking a subject cell opens the picker, because that column cannot be edited
    // directly.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == SubjectColumn && !isReadOnly())
            chooseSubject();
    });
}

EntryGrid *SubjectVoucherWindow::createGrid()
{
    // Widths in order: row number, subject, amount, remark.
    auto *grid = new EntryGrid(*ctx_.dialogs, VoucherKinds::info(kind_).columnTitles, {17, 330, 108, 210},
                               AmountColumn, this);
    grid->setEditableColumns({AmountColumn, RemarkColumn});
    return grid;
}

void SubjectVoucherWindow::addLineButtons(QHBoxLayout *row)
{
    btnChoose_ = makeButton(QStringLiteral("sButton3"), VoucherTexts::ChooseSubject);
    btnDelete_ = makeButton(QStringLiteral("sButton5"), VoucherTexts::DeleteLine);
    connect(btnChoose_, &QPushButton::clicked, this, &SubjectVoucherWindow::chooseSubject);
    connect(btnDelete_, &QPushButton::clicked, this, &SubjectVoucherWindow::deleteLine);
    row->addWidget(btnChoose_);
    row->addWidget(btnDelete_);
}

VoucherLines SubjectVoucherWindow::lines() const
{
    VoucherLines lines;
    for (int r = 0; r < VoucherRowCount; ++r) {
        lines[r].subject = grid_->cell(r, SubjectColumn);
        lines[r].subjectId = ids_[r];
        lines[r].amount = grid_->cell(r, AmountColumn);
        lines[r].remark = grid_->cell(r, RemarkColumn);
    }
    return lines;
}

void SubjectVoucherWindow::setLines(const VoucherLines &lines)
{
    for (int r = 0; r < VoucherRowCount; ++r) {
        grid_->setCell(r, SubjectColumn, lines[r].subject);
        ids_[r] = lines[r].subjectId;
        grid_->setCell(r, AmountColumn, lines[r].amount);
        grid_->setCell(r, RemarkColumn, lines[r].remark);
    }
}

QStringList SubjectVoucherWindow::lineIds() const
{
    return QStringList(ids_.begin(), ids_.end());
}

void SubjectVoucherWindow::fillLines(const Voucher &voucher)
{
    setLines(voucher.lines);
}

void SubjectVoucherWindow::readLines(Voucher &voucher) const
{
    voucher.lines = lines();
}

void SubjectVoucherWindow::recalculate()
{
    VoucherLines current = lines();
    const VoucherGrid::TotalResult result = VoucherGrid::shownTotal(current);
    // The lines are written back to the grid only when a bad row is reported, before the total is
    // set and the message points at that row.
    if (result.badRow >= 0)
        setLines(current);
    setTotal(*result.total);
    if (result.badRow >= 0)
        grid_->reportBadAmount(result.badRow, VoucherGrid::TotalError);
}

void SubjectVoucherWindow::chooseSubject()
{
    if (isReadOnly() || !ctx_.pickers)
        return;
    const std::optional<PickedNode> picked =
        kind_ == VoucherKind::Income ? ctx_.pickers->pickIncomeSubject() : ctx_.pickers->pickExpenseSubject();
    if (!picked)
        return;
    VoucherLines current = lines();
    // The id is stored as decimal text beside the row; a negative row from placeSubject leaves the
    // grid untouched.
    const int row =
        VoucherGrid::placeSubject(current, grid_->targetRow(), picked->text, QString::number(picked->id));
    if (row < 0)
        return;
    setLines(current);
    recalculate();
    // The line's amount is what the user types next.
    grid_->selectCell(row, AmountColumn);
    grid_->setFocus(Qt::OtherFocusReason);
}

// The income window leaves an empty row alone; the expense windows ask first
// whatever the row holds.
void SubjectVoucherWindow::deleteLine()
{
    if (isReadOnly())
        return;
    const int row = grid_->targetRow();
    if (kind_ == VoucherKind::Income && grid_->cell(row, SubjectColumn).isEmpty())
        return;
    if (!ctx_.dialogs->confirm(VoucherTexts::DeleteLineQuestion))
        return;
    // Removal works on a copy of all lines, which is then written back over every row, ids
    // included.
    VoucherLines current = lines();
    VoucherGrid::removeLine(current, row);
    setLines(current);
    recalculate();
}

void SubjectVoucherWindow::prefill(const VoucherPrefill &p)
{
    // Only a new voucher is filled; an invalid date keeps the date already shown.
    if (mode_ != VoucherMode::New)
        return;
    if (p.date.isValid())
        editDate_->setDate(p.date);
    editSummary_->setText(p.summary);
    VoucherLines current;
    // Row 0 gets the subject, id and short amount text; every other row is written empty by
    // setLines, which clears their ids too.
    current[0] = VoucherLine{p.subject, p.subjectId, p.amount.toShortText(), QString()};
    setLines(current);
    recalculate();
    // With an account list, the account is selected and the paid field gets the two-decimal
    // amount. Without one, only the cash expense window shows the account as fixed, and the other
    // windows leave it alone.
    if (accounts_) {
        selectAccount(accounts_, p.account);
        editPaid_->setText(p.amount.toTwoDecimals());
    } else if (kind_ == VoucherKind::CashExpense) {
        showFixedAccount(p.account);
    }
}

void SubjectVoucherWindow::applyReadOnly()
{
    // The line buttons are disabled after the base class applies its read-only state.
    VoucherWindow::applyReadOnly();
    btnChoose_->setEnabled(false);
    btnDelete_->setEnabled(false);
}

Tfmqtsr::Tfmqtsr(AppContext &context, QWidget *parent)
    : SubjectVoucherWindow(context, VoucherKind::Income, parent)
{
}

Tfmxjfyd::Tfmxjfyd(AppContext &context, QWidget *parent)
    : SubjectVoucherWindow(context, VoucherKind::CashExpense, parent)
{
}

Tfmybfy::Tfmybfy(AppContext &context, QWidget *parent)
    : SubjectVoucherWindow(context, VoucherKind::PartnerPayment, parent)
{
}
