#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "reports/listreports.h"

class Database;

// One row of customer_lsz_wlfx as the partner detail ledger shows it.
struct PartnerLedgerRow {
    qint64 key = 0;                 // 编号
    QString showDate;               // showdate
    QString date;                   // idate
    QString number;                 // djno
    QString text;                   // zy
    QString debit, credit, balance; // j, d, ye with two decimals
    bool reversed = false;          // hr
};

// "往来明细帐": one partner's ledger rows.
namespace PartnerLedger {
// Every row of the partner, whatever the date, in entry order.
QList<PartnerLedgerRow> all(const Database &db, const QString &partnerId);
// The rows dated start..end.
QList<PartnerLedgerRow> range(const Database &db, const QString &partnerId, const QDate &start,
                              const QDate &end);
QString title(const QString &name, const QString &startText, const QString &endText);
BandedReport report(const QString &title, const QString &company, const QList<PartnerLedgerRow> &rows);
TableShape table(const QString &title, const QList<PartnerLedgerRow> &rows);
} // namespace PartnerLedger
