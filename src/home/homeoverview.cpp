#include "home/homeoverview.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVector>
#include <functional>
#include <optional>

#include "vouchers/bankaccounts.h"
#include "store/dates.h"
#include "store/database.h"
#include "store/settings.h"

namespace HomeOverview {

namespace {

// Rows of one day follow each other: their date text is read once.
class DateReader {
public:
    QDate operator()(const QString &text)
    {
        if (text != last_) {
            last_ = text;
            date_ = Dates::readStored(text);
        }
        return date_;
    }

private:
    QString last_;
    QDate date_;
};

// Walks a table from its newest row back while fn returns true.
void newestFirst(const Database &db, const QString &sql, const std::function<bool(const QSqlQuery &)> &fn)
{
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
    while (q.next()) {
        if (!fn(q))
            break;
    }
}

// End-of-day balances of one journal over the window, worked back from the
// balance now through the amounts. A reversed voucher and its reversal
// carry the same date and cancel out, so both are left out; the rows' own
// running balances cannot serve, as they still count the reversed voucher.
QVector<Money> dayBalances(const Database &db, const QString &table, const QDate &first, int days, Money now)
{
    QVector<Money> out(days, now);
    int fillTo = days - 1;
    Money running = now; // the balance before every row read so far
    DateReader dateOf;
    newestFirst(
        db,
        QStringLiteral("select 录入时间, 金额 from ") + table
            + QStringLiteral(" where coalesce(hr,0)<>1 and coalesce(hrfix,0)<>1 order by 帐款编号 desc"),
        [&](const QSqlQuery &q) {
            const QDate d = dateOf(q.value(0).toString());
            if (d.isValid()) {
                for (const qint64 index = first.daysTo(d); fillTo >= 0 && fillTo >= index; --fillTo)
                    out[fillTo] = running;
            }
            running -= Money::fromDouble(q.value(1).toDouble());
            return fillTo >= 0;
        });
    for (; fillTo >= 0; --fillTo)
        out[fillTo] = running;
    return out;
}

} // namespace

Figures load(const Database &db, const QDate &today, int days, int recentCount)
{
    Figures f;
    Settings settings(const_cast<Database &>(db));
    const bool open = settings.text(QStringLiteral("createion")).trimmed() != u"0";
    f.cash = settings.money(open ? QStringLiteral("yecash") : QStringLiteral("initcash"));
    f.bank = settings.money(open ? QStringLiteral("bankmoney") : QStringLiteral("initbankmoney"));
    for (const BankAccounts::Account &a : BankAccounts::list(db))
        f.accounts << AccountBalance{a.id, a.name, a.depth, a.balance};

    // This month's lines: income lines carry the grid total in `realje`,
    // expense lines its negative.
    const QDate monthStart(today.year(), today.month(), 1);
    DateReader dateOf;
    newestFirst(db,
                QStringLiteral("select 录入时间, 金额, realje, coalesce(hr,0)+coalesce(hrfix,0),"
                               " coalesce(kmid,'')='' and 收支种类 in ('收回欠款','支付欠款')"
                               " from customer_lsz_total order by rowid desc"),
                [&](const QSqlQuery &q) {
                    const QDate d = dateOf(q.value(0).toString());
                    if (d.isValid() && d < monthStart)
                        return false;
                    // A settlement moves money owed before, not this month's income.
                    if (!d.isValid() || d > today || q.value(3).toInt() != 0 || q.value(4).toBool())
                        return true;
                    const Money amount = Money::fromDouble(q.value(1).toDouble());
                    if (q.value(2).toDouble() < 0)
                        f.monthExpense += amount;
                    else
                        f.monthIncome += amount;
                    return true;
                });

    // The partners' totals are kept with every posting, so the balances need
    // no pass over the ledger.
    const Row owed = db.selectOne(
        QStringLiteral("select coalesce(sum(case when b>0 then b else 0 end),0) as r,"
                       " coalesce(sum(case when b<0 then -b else 0 end),0) as p from"
                       " (select cast(round(coalesce(jsum,0)*100) as integer)"
                       "  - cast(round(coalesce(dsum,0)*100) as integer) as b from customer_wldw)"));
    f.receivables = Money::fromFen(owed.integer(QStringLiteral("r")));
    f.payables = Money::fromFen(owed.integer(QStringLiteral("p")));

    db.forEach(QStringLiteral("select 编号, 日期, 单据编号, 单据类型, 说明,"
                              " coalesce(hr,0)=1 or coalesce(hrfix,0)=1 from customer_lc"
                              " order by 编号 desc limit ?"),
               {recentCount}, [&](const QSqlQuery &q) {
                   f.recent << RecentVoucher{q.value(0).toLongLong(), q.value(1).toString(),
                                             q.value(2).toString(),   q.value(3).toString(),
                                             q.value(4).toString(),   q.value(5).toBool()};
               });

    const QDate first = today.addDays(-(days - 1));
    const QVector<Money> cash = dayBalances(db, QStringLiteral("customer_lsz_xj"), first, days, f.cash);
    const QVector<Money> bank = dayBalances(db, QStringLiteral("customer_lsz_bank"), first, days, f.bank);
    for (int i = 0; i < days; ++i)
        f.days << DayBalance{first.addDays(i), cash[i], bank[i]};
    return f;
}

} // namespace HomeOverview
