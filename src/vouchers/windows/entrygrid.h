#pragma once

#include <QSet>
#include <QStringList>
#include <QTableWidget>

class Dialogs;

// The entry grid of a voucher window: 15 rows, a narrow row-number column 0
// and the data columns from 1. One column holds amounts; its cells take only
// digits, "." and backspace as typed keys, and a finished edit is normalised
// (cut to two decimals) or emptied with a message.
class EntryGrid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int RowCount = 15;
    static constexpr int RowHeight = 23;

    // titles: the data columns' titles; widths: every column's width, the
    // row-number column first.
    EntryGrid(Dialogs &dialogs, const QStringList &titles, const QList<int> &widths, int amountColumn,
              QWidget *parent = nullptr);

    int amountColumn() const { return amountColumn_; }

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void clearData();

    // Columns the user may edit in place; row numbers never are.
    void setEditableColumns(const QSet<int> &columns) { editable_ = columns; }
    // Read-only: no editing and no context menu.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // The row and column last selected: the target of the line commands.
    int targetRow() const { return targetRow_; }
    int targetColumn() const { return targetColumn_; }
    void selectCell(int row, int column);

    // What a finished edit of an amount cell leaves in the cell.
    void applyAmountEdit(int row, const QString &typed);

    // Shows the message with the keyboard on the offending amount cell, before
    // and after, so that nothing typed next is lost.
    void reportBadAmount(int row, const QString &message);

    // Characters an amount cell accepts as typed keys.
    static bool isAcceptedAmountText(const QString &text);

signals:
    // After the amount cell of the row was edited and normalised.
    void amountEdited(int row);
    void cellEdited(int row, int column);
    void targetChanged(int row, int column);

protected:
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    Dialogs &dialogs_;
    int amountColumn_;
    QSet<int> editable_;
    bool readOnly_ = false;
    int targetRow_ = 0;
    int targetColumn_ = 1;
    int editingRow_ = -1;
    int editingColumn_ = -1;
    int pendingRow_ = -1;
    int pendingColumn_ = -1;
};
