#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include "reports/moneyledger.h"

class Database;

// The ledger's rows. Only the row keys are read up front; the rows
// themselves are read a page at a time as the view asks for them.
class LedgerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 100;
    static const QStringList &headings();

    explicit LedgerModel(const Database &db, QObject *parent = nullptr);

    // accountBalance: 余额 shows each row's own account balance.
    void setRows(LedgerAccount account, QList<qint64> keys, bool accountBalance = false);
    void clear();
    LedgerAccount account() const { return account_; }
    const QList<qint64> &keys() const { return keys_; }
    // One row, read when not yet cached.
    LedgerRow row(int index) const;
    // Every row, in order (printing and export).
    QList<LedgerRow> allRows() const;
    int pagesRead() const { return int(pages_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    const Database &db_;
    LedgerAccount account_ = LedgerAccount::Cash;
    bool accountBalance_ = false;
    QList<qint64> keys_;
    mutable QHash<int, QList<LedgerRow>> pages_;
};
