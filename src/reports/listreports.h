#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "reports/moneyledger.h"
#include "reportengine/reportlayout.h"
#include "reportengine/tableexport.h"

// The printed and exported forms of the report lists.
namespace ListReports {
// The money-flow ledger; both accounts print "现金流水帐" and "现金余额：".
BandedReport ledger(const QString &company, const QString &startText, const QString &endText,
                    const QString &balanceText, const QList<LedgerRow> &rows);
TableShape ledgerTable(const QString &title, const QString &accountText, const QString &balanceText,
                       const QList<LedgerRow> &rows);

// One line of the voucher detail list (customer_syb_mx).
struct DetailRow {
    qint64 key = 0;
    QString date, number, summary, amount;
    bool reversed = false;
};
BandedReport voucherDetail(const QString &title, const QList<DetailRow> &rows);
TableShape voucherDetailTable(const QString &title, const QList<DetailRow> &rows);
} // namespace ListReports
