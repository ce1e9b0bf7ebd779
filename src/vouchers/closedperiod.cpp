#include "vouchers/closedperiod.h"

#include "store/database.h"

QString ClosedPeriod::firstOpenDaySql()
{
    // An unreadable lastjc or end date counts as none (the book check names
    // it); the latest listed close still holds.
    return QStringLiteral(
        "(select max(d) from (select datevalue(restr) as d from setting where setname='lastjc'"
        " union all select datevalue(ienddate)+1 from"
        " (select ienddate from customer_yjlist order by 编号 desc limit 1)))");
}

std::optional<QDate> ClosedPeriod::firstOpenDay(const Database &db)
{
    const Row r = db.selectOne(QStringLiteral("select ") + firstOpenDaySql() + QStringLiteral(" as d"));
    if (r.value(QStringLiteral("d")).isNull())
        return std::nullopt;
    // datevalue() counts days from 1899-12-30.
    return QDate(1899, 12, 30).addDays(r.integer(QStringLiteral("d")));
}
