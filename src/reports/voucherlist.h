#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "reports/listreports.h"

class Database;

// One posted voucher as the voucher list shows it.
struct VoucherListRow {
    QString date, number, kind, partner, handler, summary;
    // Received or paid; the grid total where there is none. A reversing
    // voucher shows the negative of its original, whatever the kind.
    Money amount;
    QString mark; // "已冲销", or "冲销" + the reversed number; empty otherwise
    bool reversal() const { return !mark.isEmpty(); }
};

// The posted vouchers of a date range, in entry order. Totals are per kind
// and leave reversed vouchers and their reversals out: together they moved
// nothing.
namespace VoucherList {
struct KindTotal {
    QString kind; // 单据类型
    Money amount;
    int count = 0;
};
QList<KindTotal> totals(const QList<VoucherListRow> &rows);
QList<VoucherListRow> range(const Database &db, const QDate &start, const QDate &end);
QString title(const QString &company, const QString &startText, const QString &endText);
BandedReport report(const QString &title, const QList<VoucherListRow> &rows);
TableShape table(const QString &title, const QList<VoucherListRow> &rows);
} // namespace VoucherList
