/*
 * Sets up and drives a fixed 15-row table for voucher lines, with a read-only row-number column
 * and one amount column whose typed keys and finished edits are checked. Typed keys reach the
 * amount editor through AmountDelegate's filter. edit() records which cell opened an editor,
 * commitData() marks it pending, and closeEditor() applies the cell rule once the editor is gone,
 * emitting amountEdited or cellEdited. The current-cell signal keeps the target row and column
 * that line commands use, and selectCell() refreshes them even when the cell does not move.
 */
#include "vouchers/windows/entrygrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

#include "common/dialogs.h"
#include "uikit/amountvalidator.h"
#include "vouchers/vouchergrid.h"

namespace {

// Edits an amount cell: typed characters other than digits and "." are
// dropped; pasting is held to the same characters by the validator.
class AmountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("amountEditor"));
        editor->setFrame(false);
        // The validator covers text that arrives without key presses, such as a paste; it is
        // parented to the editor, so it goes when the editor does.
        editor->setValidator(new AmountValidator(QStringLiteral("[0-9.]*"), editor));
        return editor;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // A printable key whose text fails isAcceptedAmountText is swallowed by returning
            // true; Backspace, Tab and keys without text, such as arrows, go on to the normal
            // delegate handling.
            if (key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Tab && !key->text().isEmpty()
                && key->text().at(0).isPrint() && !EntryGrid::isAcceptedAmountText(key->text()))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

} // namespace

EntryGrid::EntryGrid(Dialogs &dialogs, const QStringList &titles, const QList<int> &widths, int amountColumn,
                     QWidget *parent)
    : QTableWidget(RowCount, int(titles.size()) + 1, parent), dialogs_(dialogs), amountColumn_(amountColumn)
{
    // Column 0 gets an empty title, so titles[i] heads column i + 1.
    setHorizontalHeaderLabels(QStringList{QString()} + titles);
    verticalHeader()->hide();
    for (int c = 0; c < columnCount() && c < widths.size(); ++c)
        setColumnWidth(c, widths[c]);
    // The row numbers up to 15 stay readable whatever the font; the last
    // column takes the rest of the width.
    setColumnWidth(0, qMax(columnWidth(0), fontMetrics().horizontalAdvance(QStringLiteral("15")) + 14));
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    // Leaves room for all 15 rows without scrolling: 15 × 23 = 345 pixels, plus the header and
    // both frame edges.
    setMinimumHeight(RowCount * RowHeight + horizontalHeader()->sizeHint().height() + 2 * frameWidth());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setStyleSheet(QStringLiteral("QTableWidget { background: white; gridline-color: #c8d3e3; }"
                                 "QTableWidget::item:selected { background: #fff0c2; color: black; }"));
    // The delegate applies to the amount column only; the other columns use the default editor.
    setItemDelegateForColumn(amountColumn_, new AmountDelegate(this));

    for (int r = 0; r < RowCount; ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            setItem(r, c, item);
        }
        item(r, 0)->setText(QString::number(r + 1));
        // With only the enabled flag, a row-number cell can be neither selected nor edited;
        // setCell and clearData skip column 0 as well.
        item(r, 0)->setFlags(Qt::ItemIsEnabled);
        item(r, 0)->setTextAlignment(Qt::AlignCenter);
        item(r, amountColumn_)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Every data column starts editable until setEditableColumns replaces the set.
    for (int c = 1; c < columnCount(); ++c)
        editable_.insert(c);

    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        // A row below 0 comes when there is no current cell, and then the last target is kept.
        if (row < 0)
            return;
        targetRow_ = row;
        targetColumn_ = column;
        emit targetChanged(row, column);
    });
}

QString EntryGrid::cell(int row, int column) const
{
    const QTableWidgetItem *it = item(row, column);
    return it ? it->text() : QString();
}

void EntryGrid::setCell(int row, int column, const QString &text)
{
    // Writes outside rows 0–14 or into the row-number column are ignored.
    if (row < 0 || row >= RowCount || column < 1 || column >= columnCount())
        return;
    item(row, column)->setText(VoucherGrid::withoutMarks(text));
}

void EntryGrid::clearData()
{
    for (int r = 0; r < RowCount; ++r) {
        for (int c = 1; c < columnCount(); ++c)
            item(r, c)->setText(QString());
    }
}

void EntryGrid::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    setContextMenuPolicy(readOnly ? Qt::NoContextMenu : Qt::CustomContextMenu);
}

void EntryGrid::selectCell(int row, int column)
{
    // setCurrentCell emits currentCellChanged only when the cell changes, so for the cell that is
    // already current the target is set and announced here instead.
    if (currentRow() != row || currentColumn() != column) {
        setCurrentCell(row, column);
        return;
    }
    targetRow_ = row;
    targetColumn_ = column;
    emit targetChanged(row, column);
}

bool EntryGrid::isAcceptedAmountText(const QString &text)
{
    for (QChar ch : text) {
        // Each character must be a digit, '.', backspace or tab; an empty string passes.
        if (!ch.isDigit() && ch != u'.' && ch != u'\b' && ch != u'\t')
            return false;
    }
    return true;
}

void EntryGrid::applyAmountEdit(int row, const QString &typed)
{
    // An emptied cell is no error here; the total decides what it means.
    const std::optional<QString> normal =
        typed.isEmpty() ? std::optional<QString>(QString()) : VoucherGrid::normalizeAmountCell(typed);
    // A failed normalisation empties the cell, and amountEdited goes out before the message, so
    // listeners already see the emptied cell while the message shows.
    item(row, amountColumn_)->setText(normal.value_or(QString()));
    emit amountEdited(row);
    if (!normal)
        reportBadAmount(row, VoucherGrid::AmountCellError);
}

void EntryGrid::reportBadAmount(int row, const QString &message)
{
    auto focusCell = [&] {
        setCurrentCell(row, amountColumn_);
        setFocus(Qt::OtherFocusReason);
    };
    focusCell();
    dialogs_.message(message);
    focusCell();
}

bool EntryGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Refusing here blocks every trigger, typing and double clicks included, for a read-only grid
    // and for columns outside the editable set.
    if (readOnly_ || !editable_.contains(index.column()))
        return false;
    const bool started = QTableWidget::edit(index, trigger, event);
    if (started) {
        editingRow_ = index.row();
        editingColumn_ = index.column();
    }
    return started;
}

void EntryGrid::commitData(QWidget *editor)
{
    QTableWidget::commitData(editor);
    // An edit becomes pending only when the editor's data was committed; an editor closed with
    // Escape never commits, so closeEditor finds nothing to apply.
    pendingRow_ = editingRow_;
    pendingColumn_ = editingColumn_;
}

// The cell rule runs after the editor is gone, so that a message shown for it
// never sits on top of an open editor.
void EntryGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableWidget::closeEditor(editor, hint);
    const int row = pendingRow_;
    const int column = pendingColumn_;
    // The pending cell is cleared before the rule runs, so a later close, or one that happens
    // while the rule's message is open, does not apply the same edit again.
    pendingRow_ = pendingColumn_ = -1;
    if (row < 0)
        return;
    if (column == amountColumn_) {
        applyAmountEdit(row, cell(row, column));
    } else {
        // Writing the text back through setCell strips marks from what was typed.
        setCell(row, column, cell(row, column));
        emit cellEdited(row, column);
    }
}
