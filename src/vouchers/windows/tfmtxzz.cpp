#include "vouchers/windows/tfmtxzz.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "context/pickers.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/voucherwindowtexts.h"

namespace {
constexpr int FromColumn = 1;
constexpr int ToColumn = 2;
constexpr int AmountColumn = 3;
constexpr int RemarkColumn = 4;
} // namespace

// The account list laid over a cell. It tells a choice made by moving
// through the closed list (arrow keys, wheel) from a deliberate one, and lets
// a press that completes a double-click on the cell below reach the window.
class AccountListBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    bool isBrowsing() const { return browsing_; }
    std::function<bool()> pressCompletesDoubleClick;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        browsing_ = true;
        QComboBox::keyPressEvent(event);
        browsing_ = false;
    }
    void wheelEvent(QWheelEvent *event) override
    {
        browsing_ = true;
        QComboBox::wheelEvent(event);
        browsing_ = false;
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && pressCompletesDoubleClick && pressCompletesDoubleClick()) {
            event->accept();
            return;
        }
        QComboBox::mousePressEvent(event);
    }

private:
    bool browsing_ = false;
};

Tfmtxzz::Tfmtxzz(AppContext &context, QWidget *parent) : VoucherWindow(context, VoucherKind::Transfer, parent)
{
    build();
    popup_->addAction(VoucherTexts::MenuChooseAccount, this, &Tfmtxzz::chooseAccount);
    popup_->addSeparator();
    popup_->addAction(VoucherTexts::MenuDelete, this, &Tfmtxzz::deleteLine);

    auto *list = new AccountListBox(grid_->viewport());
    accountList_ = list;
    accountList_->setObjectName(QStringLiteral("cbe_jhd_zh"));
    accountList_->hide();
    connect(accountList_, &QComboBox::activated, this, [this, list](int index) {
        // Moving through the list never empties a line: "无" takes effect
        // only on Enter or a click on it.
        if (list->isBrowsing() && isNoneEntry(index))
            return;
        pickFromList(index);
    });
    // The list covers the cell as soon as it is selected, so the second
    // click of a double-click on column 1 lands on the list.
    grid_->viewport()->installEventFilter(this);
    list->pressCompletesDoubleClick = [this] {
        const bool completes = lastCellPress_.isValid()
                               && lastCellPress_.elapsed() <= QApplication::doubleClickInterval()
                               && grid_->targetColumn() == FromColumn && !isReadOnly();
        lastCellPress_.invalidate();
        if (completes)
            chooseAccount();
        return completes;
    };

    connect(grid_, &EntryGrid::targetChanged, this, &Tfmtxzz::placeList);
    // The list sits over one cell; scrolling the grid would leave it behind.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, accountList_, &QWidget::hide);
    connect(grid_, &EntryGrid::amountEdited, this, [this] { recalculate(); });
    connect(grid_, &EntryGrid::cellEdited, this, [this] { recalculate(); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == FromColumn && !isReadOnly())
            chooseAccount();
    });
}

EntryGrid *Tfmtxzz::createGrid()
{
    auto *grid = new EntryGrid(*ctx_.dialogs, VoucherKinds::info(kind_).columnTitles,
                               {17, 142, 142, 153, 210}, AmountColumn, this);
    grid->setEditableColumns({AmountColumn, RemarkColumn});
    return grid;
}

TransferLines Tfmtxzz::lines() const
{
    TransferLines lines;
    for (int r = 0; r < VoucherRowCount; ++r) {
        lines[r].from = grid_->cell(r, FromColumn);
        lines[r].to = grid_->cell(r, ToColumn);
        lines[r].amount = grid_->cell(r, AmountColumn);
        lines[r].remark = grid_->cell(r, RemarkColumn);
    }
    return lines;
}

void Tfmtxzz::setLines(const TransferLines &lines)
{
    for (int r = 0; r < VoucherRowCount; ++r) {
        grid_->setCell(r, FromColumn, lines[r].from);
        grid_->setCell(r, ToColumn, lines[r].to);
        grid_->setCell(r, AmountColumn, lines[r].amount);
        grid_->setCell(r, RemarkColumn, lines[r].remark);
    }
}

void Tfmtxzz::fillLines(const Voucher &voucher)
{
    setLines(voucher.transfers);
}

void Tfmtxzz::loadAccounts(const QList<MoneyAccount> &accounts)
{
    setAccounts(accounts, accountList_);
}

void Tfmtxzz::readLines(Voucher &voucher) const
{
    voucher.transfers = lines();
}

void Tfmtxzz::recalculate()
{
    setTotal(VoucherGrid::transferTotal(lines()));
}

// Lays the account list exactly over an account cell, on the entry equal to
// the cell's text; any other column hides it.
void Tfmtxzz::placeList(int row, int column)
{
    if (isReadOnly() || row < 0 || (column != FromColumn && column != ToColumn)) {
        accountList_->hide();
        return;
    }
    const QRect rect = grid_->visualRect(grid_->model()->index(row, column));
    accountList_->setGeometry(rect);
    accountList_->show();
    accountList_->raise();
    accountList_->setFocus();
    selectAccount(accountList_, grid_->cell(row, column));
}

bool Tfmtxzz::isNoneEntry(int index) const
{
    return accountList_->itemData(index, Qt::UserRole).toString() == MoneyAccountNames::None;
}

bool Tfmtxzz::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonPress)
        lastCellPress_.start();
    return VoucherWindow::eventFilter(watched, event);
}

void Tfmtxzz::pickFromList(int index)
{
    if (isReadOnly() || index < 0 || index >= accountList_->count())
        return;
    const int row = grid_->targetRow();
    const int column = grid_->targetColumn();
    if (column != FromColumn && column != ToColumn)
        return;
    const QString name = accountList_->itemData(index, Qt::UserRole).toString();
    if (name == MoneyAccountNames::None) {
        for (int c = FromColumn; c <= RemarkColumn; ++c)
            grid_->setCell(row, c, QString());
        // Focus goes back to the grid first; hiding the focused list would
        // otherwise tab the grid on to the next cell.
        grid_->setFocus();
        accountList_->hide();
    } else {
        grid_->setCell(row, column, name);
    }
    recalculate();
}

// Enter in the account list goes on to the next cell of the row; on "无" it
// empties the row.
bool Tfmtxzz::enterInGrid(QWidget *focus)
{
    if (focus != accountList_)
        return false;
    if (accountList_->currentIndex() >= 0 && isNoneEntry(accountList_->currentIndex())) {
        pickFromList(accountList_->currentIndex());
        return true;
    }
    const int row = grid_->targetRow();
    grid_->setFocus(Qt::OtherFocusReason);
    grid_->setCurrentCell(row, grid_->targetColumn() + 1);
    return true;
}

void Tfmtxzz::chooseAccount()
{
    if (isReadOnly() || !ctx_.pickers)
        return;
    const std::optional<AccountPick> picked = ctx_.pickers->pickAccount(std::nullopt);
    if (!picked)
        return;
    int row = grid_->targetRow();
    if (grid_->cell(row, FromColumn).isEmpty()) {
        row = 0;
        for (int r = 0; r < VoucherRowCount; ++r) {
            if (grid_->cell(r, FromColumn).isEmpty()) {
                row = r;
                break;
            }
        }
    }
    grid_->setCell(row, FromColumn, picked->name);
    // The amount passes the amount cells' own rule; a negative amount would
    // reverse the movement, so it is refused like any malformed amount.
    std::optional<QString> amount = VoucherGrid::normalizeAmountCell(picked->amountText);
    if (!amount || amount->startsWith(u'-')) {
        ctx_.dialogs->message(VoucherGrid::AmountCellError);
        amount = QString();
    }
    grid_->setCell(row, AmountColumn, *amount);
    grid_->setCell(row, RemarkColumn, picked->remark);
    // The list laid over the cell shows what the cell now holds.
    if (!accountList_->isHidden())
        selectAccount(accountList_, grid_->cell(grid_->targetRow(), grid_->targetColumn()));
    recalculate();
}

void Tfmtxzz::deleteLine()
{
    if (isReadOnly())
        return;
    if (!ctx_.dialogs->confirm(VoucherTexts::DeleteLineQuestion))
        return;
    TransferLines current = lines();
    VoucherGrid::removeTransferLine(current, grid_->targetRow());
    setLines(current);
    recalculate();
}

void Tfmtxzz::applyReadOnly()
{
    VoucherWindow::applyReadOnly();
    accountList_->hide();
    accountList_->setEnabled(false);
}
