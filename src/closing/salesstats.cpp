/*
 * Rebuilds the sales-statistics work table customer_stats_xsybb from the period's sales lines and
 * keeps a copy of it under a name derived from the period. build empties the table and then makes
 * two passes, for cs "server" and "customer". Each pass inserts one row per selfid, with its sums
 * and its average price. A 合计 row with cs 'hj' is computed over the rows just inserted. Amounts
 * are summed as integer fen so that the totals do not drift.
 */
#include "closing/salesstats.h"

#include <cmath>

#include "store/database.h"
#include "store/datevalue.h"
#include "store/money.h"

namespace {
// Two decimals, halves to even.
double roundPrice(double value)
{
    // std::nearbyint follows the current rounding mode, which defaults to round-half-to-even:
    // 0.125 becomes 12.5 fen, which rounds to 12, giving 0.12.
    return std::nearbyint(value * 100.0) / 100.0;
}
} // namespace

QString SalesStats::tableName(const QDate &start, const QDate &end)
{
    // Month and day are not zero-padded: month 1 and day 5 produce #1#5, not #01#05.
    return QStringLiteral("customer_yjxsybb_%1#%2#%3_%4#%5#%6")
        .arg(start.year())
        .arg(start.month())
        .arg(start.day())
        .arg(end.year())
        .arg(end.month())
        .arg(end.day());
}

QString SalesStats::quoted(const QString &table)
{
    QString name = table;
    // Embedded quotes are doubled before wrapping, so a"b becomes "a""b".
    name.replace(u'"', QStringLiteral("\"\""));
    return u'"' + name + u'"';
}

void SalesStats::build(Database &db, const QDate &start, const QDate &end)
{
    db.exec(QStringLiteral("delete from customer_stats_xsybb"));
    const QString insert =
        QStringLiteral("insert into customer_stats_xsybb(spname,selfid,parentid,xscount,xsjj,xsje,lr,cs,"
                       "xscounthj,xsjjhj,xsjehj,lrhj) values(?,?,?,?,?,?,?,?,?,?,?,?)");
    // The name and parent come from the item's lowest-编号 line with the same cs and hr<>1, whatever
    // its date. The sums cover only lines in the period.
    for (const QString &cs : {QStringLiteral("server"), QStringLiteral("customer")}) {
        // Grouped sums of the period, with the name and parent of each item's
        // first line (of any date).
        const Rows items = db.select(
            QStringLiteral(
                "select s.selfid as selfid, s.q as q, s.z as z, s.p as p, f.spname as spname, "
                "f.parentid as parentid from ("
                "  select selfid, sum(icount) as q, sum(cast(round(zj*100) as integer)) as z, "
                "  sum(cast(round(lrsum*100) as integer)) as p from customer_lsz_xs "
                "  where cs=? and (datevalue(idate) between ? and ?) and hr<>1 group by selfid"
                ") s left join customer_lsz_xs f on f.编号=("
                "  select min(编号) from customer_lsz_xs x where x.selfid=s.selfid and x.cs=? and x.hr<>1"
                ") order by s.selfid"),
            {cs, dateSerial(start), dateSerial(end), cs});
        for (const Row &r : items) {
            const double q = r.number(QStringLiteral("q"));
            const double z = Money::fromFen(r.integer(QStringLiteral("z"))).toDouble();
            const double p = Money::fromFen(r.integer(QStringLiteral("p"))).toDouble();
            // The average price is the amount divided by the quantity, rounded to two decimals:
            // 10.00 over 3 gives 3.33. It is 0 when the quantity is 0.
            const double avg = q != 0 ? roundPrice(z / q) : 0.0;
            // The …hj columns of an item row repeat the row's own quantity, average, amount and
            // profit.
            db.exec(insert, {r.text(QStringLiteral("spname")), r.text(QStringLiteral("selfid")),
                             r.text(QStringLiteral("parentid")), q, avg, z, p, cs, q, avg, z, p});
        }
    }
    // coalesce turns an empty table into zeros, so the 合计 row is written even when there were no
    // sales.
    const Row totals = db.selectOne(
        QStringLiteral("select coalesce(sum(xscount),0) as q, coalesce(sum(xsjj),0) as j, "
                       "coalesce(sum(cast(round(xsje*100) as integer)),0) as z, "
                       "coalesce(sum(cast(round(lr*100) as integer)),0) as p from customer_stats_xsybb"));
    const double q = totals.number(QStringLiteral("q"));
    const double z = Money::fromFen(totals.integer(QStringLiteral("z"))).toDouble();
    const double p = Money::fromFen(totals.integer(QStringLiteral("p"))).toDouble();
    // The total average is also 0 when every item's average price is 0.
    const double avg = q != 0 && totals.number(QStringLiteral("j")) != 0 ? roundPrice(z / q) : 0.0;
    // Only lrhj is filled among the …hj columns of the totals row.
    db.exec(QStringLiteral(
                "insert into customer_stats_xsybb(spname,selfid,parentid,xscount,xsjj,xsje,lr,cs,lrhj) "
                "values('合计','-','-',?,?,?,?,'hj',?)"),
            {q, avg, z, p, p});

    const QString table = quoted(tableName(start, end));
    // Dropping first lets a repeated close of the same dates replace its copy. The column list
    // matches the one MonthUndo uses to copy such a table back.
    db.execScript(QStringLiteral("drop table if exists ") + table);
    db.execScript(QStringLiteral("create table ") + table
                  + QStringLiteral(" as select spname,selfid,parentid,cs,xscount,xsjj,xsje,lr,xscounthj,"
                                   "xsjjhj,xsjehj,lrhj from customer_stats_xsybb"));
}
