#pragma once

#include <QDate>
#include <QString>

class Database;

// Voucher numbers: prefix + yyyyMMdd of the day of generation + a running
// number of at least three digits ("001".."999", "1000".."9999").
namespace VoucherNumbers {
// The first number of that day not held by a posted voucher; empty when all
// 9999 are taken. Reads the day's numbers in one query.
QString next(const Database &db, const QString &prefix, const QDate &today);
// No posted voucher (`customer_lc`) holds the number. Drafts are not consulted.
bool isFree(const Database &db, const QString &number);
// The stem prefix + yyyyMMdd and the running-number text of n.
QString stem(const QString &prefix, const QDate &day);
QString runningText(int n);
}
