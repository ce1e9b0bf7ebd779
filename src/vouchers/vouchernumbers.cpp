#include "vouchers/vouchernumbers.h"

#include <QSet>

#include "store/database.h"

QString VoucherNumbers::stem(const QString &prefix, const QDate &day)
{
    return prefix + day.toString(QStringLiteral("yyyyMMdd"));
}

QString VoucherNumbers::runningText(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

QString VoucherNumbers::next(const Database &db, const QString &prefix, const QDate &today)
{
    const QString s = stem(prefix, today);
    // Every number of the day sorts between the stem and the stem followed by
    // ':' (the character after '9'), so the index serves one range scan.
    QSet<QString> taken;
    db.forEach(QStringLiteral("select 单据编号 from customer_lc where 单据编号>? and 单据编号<?"),
               {s, s + u':'}, [&](const QSqlQuery &q) { taken.insert(q.value(0).toString()); });
    for (int n = 1; n <= 9999; ++n) {
        const QString candidate = s + runningText(n);
        if (!taken.contains(candidate))
            return candidate;
    }
    return {};
}

bool VoucherNumbers::isFree(const Database &db, const QString &number)
{
    return db.selectOne(QStringLiteral("select 1 from customer_lc where 单据编号=? limit 1"), {number})
        .isNull();
}
