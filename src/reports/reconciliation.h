#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "reports/listreports.h"
#include "store/money.h"

class Database;

// One line of customer_wlz.
struct BalanceRow {
    QString name;      // 单位全名
    Money receivable;  // 应收款
    Money payable;     // 应付款
    QString partnerId; // wldwid
};

// "往来对帐": every partner's all-time balance in customer_wlz.
namespace Reconciliation {
// done and total partners; called now and then while the table fills.
using Progress = std::function<void(int done, int total)>;

// Empties and refills customer_wlz in one transaction from a single grouped
// pass over the partner ledger, summed in whole fen. Returns the partners.
int rebuild(Database &db, const Progress &progress = {});

struct Totals {
    Money receivable, payable;
};
Totals totals(const Database &db);

// The base statement of the list, without an order clause.
QString baseStatement(bool hideZero);
QList<BalanceRow> list(const Database &db, bool hideZero, const QString &orderClause = {});

// The order clause is shared by both headings for the whole run: after a
// clause ending in "desc" the next is ascending, otherwise descending.
class SortOrder {
public:
    QString next(const QString &column);
    QString clause() const { return clause_; }
    void reset() { clause_.clear(); }
    static SortOrder &shared();

private:
    QString clause_;
};

// Drawn bold: a limit above 0 reached by the row.
bool isBold(const BalanceRow &row, Money receivableLimit, Money payableLimit);

QString title(const QString &company, const QString &startText, const QString &endText);
BandedReport report(const QString &title, const QString &receivableText, const QString &payableText,
                    const QList<BalanceRow> &rows);
TableShape table(const QString &title, const Totals &totals, const QList<BalanceRow> &rows);
} // namespace Reconciliation
