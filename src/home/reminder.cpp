/*
 * Lists the partners whose balance has reached a limit. findLines() sums each partner's j and d
 * columns in fen from customer_lsz_wlfx. It then walks customer_wldw in id order and keeps each
 * partner for which exceeds() holds, together with its contact details.
 */
#include "home/reminder.h"

#include <QHash>

#include "store/fensum.h"
#include "store/database.h"

namespace Reminder {

bool exceeds(Money balance, Money receivableLimit, Money payableLimit)
{
    // A positive balance is checked against the receivable limit. A zero limit turns that side
    // off, and reaching the limit exactly counts: a balance of 500 against a limit of 500 gives
    // true.
    if (balance > Money())
        return !receivableLimit.isZero() && balance >= receivableLimit;
    // A negative balance is compared by its size, so -800 against a payable limit of 500 exceeds.
    if (balance < Money())
        return !payableLimit.isZero() && payableLimit <= balance.abs();
    return false;
}

QList<ReminderLine> findLines(const Database &db, Money receivableLimit, Money payableLimit)
{
    QList<ReminderLine> lines;
    // With both limits zero no partner can exceed, so both queries are skipped.
    if (receivableLimit.isZero() && payableLimit.isZero())
        return lines;

    // Summed in whole fen, so that a settled partner's balance is exactly 0.
    QHash<QString, Money> balances;
    // The result of ensure() decides how FenSum::of writes the two sums.
    const bool fast = FenSum::ensure(db);
    db.forEach(QStringLiteral("select wldwid, ") + FenSum::of(QStringLiteral("j"), fast)
                   + QStringLiteral(", ") + FenSum::of(QStringLiteral("d"), fast)
                   + QStringLiteral(" from customer_lsz_wlfx group by wldwid"),
               {}, [&](const QSqlQuery &q) {
                   balances.insert(q.value(0).toString(),
                                   Money::fromFen(q.value(1).toLongLong() - q.value(2).toLongLong()));
               });

    db.forEach(QStringLiteral("select id, 单位名称, 简称, 联系人, 联系电话 from customer_wldw "
                              "order by id"),
               {}, [&](const QSqlQuery &q) {
                   const QString id = q.value(0).toString();
                   // A partner with no journal rows gets a zero Money from value() and is never
                   // listed.
                   const Money balance = balances.value(id);
                   if (!exceeds(balance, receivableLimit, payableLimit))
                       return;
                   ReminderLine line;
                   line.partnerId = q.value(0).toInt();
                   line.name = q.value(1).toString();
                   line.code = q.value(2).toString();
                   line.contact = q.value(3).toString();
                   line.phone = q.value(4).toString();
                   line.balance = balance;
                   lines << line;
               });
    return lines;
}

} // namespace Reminder
