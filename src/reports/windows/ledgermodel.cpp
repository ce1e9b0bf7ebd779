/*
 * A table model for the money ledger that holds only the row keys and reads full rows through
 * MoneyLedger::fetch in pages of PageSize. Pages are cached in pages_ and dropped whenever the
 * rows are replaced. data and headerData follow the column order of headings.
 */
#include "reports/windows/ledgermodel.h"

#include <QBrush>
#include <QColor>

#include "store/database.h"

// The column order here must match the cases in data.
const QStringList &LedgerModel::headings()
{
    static const QStringList h{QStringLiteral("单据编号"), QStringLiteral("日期"),   QStringLiteral("摘要"),
                               QStringLiteral("项目"),     QStringLiteral("经手人"), QStringLiteral("金额"),
                               QStringLiteral("余额"),     QStringLiteral("说明")};
    return h;
}

LedgerModel::LedgerModel(const Database &db, QObject *parent) : QAbstractTableModel(parent), db_(db) {}

// The cached pages belong to the old keys, so they are cleared inside the reset, before the views
// ask again.
void LedgerModel::setRows(LedgerAccount account, QList<qint64> keys, bool accountBalance)
{
    beginResetModel();
    account_ = account;
    accountBalance_ = accountBalance;
    keys_ = std::move(keys);
    pages_.clear();
    endResetModel();
}

void LedgerModel::clear()
{
    // The account and the row keys set by setRows are what fetch reads from. clear keeps the
    // current account and drops only the rows.
    setRows(account_, {});
}

// Row 250 lies on page 2 at offset 50. A missing page is fetched as 100 rows starting at key 200.
// An index outside the keys gives an empty row.
LedgerRow LedgerModel::row(int index) const
{
    if (index < 0 || index >= keys_.size())
        return {};
    const int page = index / PageSize;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        // A long scroll would otherwise keep every page; the view needs few.
        if (pages_.size() > 200)
            pages_.clear();
        it = pages_.insert(
            page, MoneyLedger::fetch(db_, account_, keys_, page * PageSize, PageSize, accountBalance_));
    }
    const int offset = index % PageSize;
    // When fetch returns fewer rows than asked, a short last page, an index past its end gives an
    // empty row.
    return offset < it->size() ? it->at(offset) : LedgerRow();
}

// Reads in batches of 1000 keys straight from the database, bypassing the page cache and leaving
// it untouched.
QList<LedgerRow> LedgerModel::allRows() const
{
    QList<LedgerRow> out;
    for (int from = 0; from < keys_.size(); from += 1000)
        out += MoneyLedger::fetch(db_, account_, keys_, from, 1000, accountBalance_);
    return out;
}

int LedgerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(keys_.size());
}

int LedgerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headings().size());
}

QVariant LedgerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        const LedgerRow r = row(index.row());
        switch (index.column()) {
        case 0: return r.number;
        case 1: return r.date;
        case 2: return r.summary;
        case 3: return r.kind;
        case 4: return r.handler;
        case 5: return r.amount;
        case 6: return r.balance;
        case 7: return r.remark;
        }
    } else if (role == Qt::ForegroundRole) {
        // Reversed rows are drawn red and all others black. Each call reads the row through row(),
        // so it may fetch a page.
        return QBrush(row(index.row()).reversed ? QColor(Qt::red) : QColor(Qt::black));
    } else if (role == Qt::TextAlignmentRole) {
        if (index.column() == 5 || index.column() == 6)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant LedgerModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < headings().size())
        return headings()[section];
    return QAbstractTableModel::headerData(section, o, role);
}
