#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// The two statements a month-end close freezes, as grids and as the stored
// texts of customer_yjbackup.
struct MonthSnapshots {
    QList<QStringList> profitLoss; // label, period amount, cumulative amount
    QList<int> profitLossIds;      // syb_kmidlist
    QList<QStringList> assets;     // label, amount
    QList<int> fixedAssetIds;      // zc_gdzclist

    QString profitLossText() const;
    QString profitLossIdText() const;
    QString assetText() const;
    QString fixedAssetIdText() const;
};

namespace Snapshots {
// The asset statement names its three totals: 资产合计 (the assets),
// 负债合计 (the payables) and, last, 净资产. Closes stored before the
// last row existed kept the net figure under 资产合计 and left 负债合计
// empty; CloseViewer reads both.
inline const QString NetAssets = QStringLiteral("净资产");

// The profit-and-loss statement of the period: one grouped sum over the
// combined journal for every leaf subject, carried amounts from customer_sybsum.
// keptApartExpenseId: the expense subject whose amount keeps its sign.
void buildProfitLoss(const Database &db, const QDate &start, const QDate &end,
                     const QString &keptApartExpenseId, MonthSnapshots &out);
// The asset statement; refills customer_wlz with the period's partner
// balances on the way. step is called once per statement row with the rows
// done and the rows in all. Cash and bank are their balances at the end of
// the last day, by date.
void buildAssets(Database &db, const QDate &start, const QDate &end, MonthSnapshots &out,
                 const std::function<void(int done, int total)> &step = {});
} // namespace Snapshots
