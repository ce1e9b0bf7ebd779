#pragma once

#include <QDate>
#include <QString>
#include <optional>

class Database;

// Where the closed periods end. Both closes set `lastjc` to the day after
// their end date; a month-end close also lists itself in customer_yjlist,
// which a year-end close empties. Nothing dated before the first open day
// may be posted or reversed any more.
namespace ClosedPeriod {
// The first day still open: the later of `lastjc` and the day after the
// latest listed month-end close; nothing before the first close.
std::optional<QDate> firstOpenDay(const Database &db);
// The same as an SQL expression: datevalue()'s day number, null before the
// first close. For checks made under the write lock.
QString firstOpenDaySql();
// The message posting shows for a date before the first open day.
inline const QString DateClosed = QStringLiteral("单据日期不能小于或等于最后一次结算的日期");
} // namespace ClosedPeriod
