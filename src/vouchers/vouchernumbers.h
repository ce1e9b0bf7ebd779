#pragma once

#include <QDate>
#include <QString>

class Database;

// Voucher numbers: prefix + yyyyMMdd of the day of generation + a running
// number of at least three digits ("001".."999", "1000".."9999").
namespace VoucherNumbers {
// A typed number keeps at most this many characters; a generated one from
// the 1000th of a day on has one more.
constexpr int MaxTyped = 13;
inline const QString TooLong = QStringLiteral("单据编号不能超过13个字符");
inline const QString HasControl = QStringLiteral("单据编号不能含有换行、制表符等控制字符");
// Why the number (upper case, trimmed) cannot be stored, whoever supplies
// it; empty when it can.
QString problem(const QString &number);
// A typed number as the number field keeps it: control characters dropped,
// cut to MaxTyped, upper case.
QString asTyped(const QString &text);
// The first number of that day not held by a posted voucher; empty when all
// 9999 are taken. Remembers, per book and day, how far the numbers are taken
// without a gap, so that a take costs a few index look-ups however many
// numbers the day already holds (numbers are never freed but wholesale).
QString next(const Database &db, const QString &prefix, const QDate &today);
// No posted voucher (`customer_lc`) holds the number, in any letter case.
// Drafts are not consulted.
bool isFree(const Database &db, const QString &number);
// Makes the book itself refuse a second posted voucher with a number already
// posted (letter case aside): a unique index, or, on a book that already
// holds such duplicates (they stay), a trigger that refuses new ones. Once
// per book and run; true when the unique index is in place.
bool ensureUnique(Database &db);
// The stem prefix + yyyyMMdd and the running-number text of n.
QString stem(const QString &prefix, const QDate &day);
QString runningText(int n);
} // namespace VoucherNumbers
