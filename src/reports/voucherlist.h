#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "reports/listreports.h"

class Database;

// One posted voucher as the voucher list shows it.
struct VoucherListRow {
    QString date, number, kind, partner, handler, summary;
    Money amount; // received or paid; the grid total where there is none
};

// The posted vouchers of a date range, in entry order.
namespace VoucherList {
QList<VoucherListRow> range(const Database &db, const QDate &start, const QDate &end);
QString title(const QString &company, const QString &startText, const QString &endText);
BandedReport report(const QString &title, const QList<VoucherListRow> &rows);
TableShape table(const QString &title, const QList<VoucherListRow> &rows);
}
