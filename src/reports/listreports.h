#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "reports/moneyledger.h"
#include "reportengine/reportlayout.h"
#include "reportengine/tableexport.h"

// The printed and exported forms of the report lists.
namespace ListReports {
// The money-flow ledger of an account ("现金", "银行存款" or a bank
// account's name): "<account>流水帐" above, "<account>余额：" below.
BandedReport ledger(const QString &company, const QString &startText, const QString &endText,
                    const QString &balanceText, const QList<LedgerRow> &rows,
                    const QString &accountText = QStringLiteral("现金"));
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
