#include "reports/moneyledger.h"

#include "reports/daterangesql.h"
#include "store/database.h"
#include "store/datevalue.h"
#include "store/settings.h"

QString MoneyLedger::journal(LedgerAccount a)
{
    return a == LedgerAccount::Cash ? QStringLiteral("customer_lsz_xj")
                                    : QStringLiteral("customer_lsz_bank");
}

QString MoneyLedger::accountText(LedgerAccount a)
{
    return a == LedgerAccount::Cash ? QStringLiteral("现金") : QStringLiteral("银行存款");
}

std::optional<LedgerAccount> MoneyLedger::accountFromText(const QString &text)
{
    if (text == accountText(LedgerAccount::Cash))
        return LedgerAccount::Cash;
    if (text == accountText(LedgerAccount::Bank))
        return LedgerAccount::Bank;
    return std::nullopt;
}

void MoneyLedger::ensureIndexes(Database &db)
{
    db.exec(QStringLiteral("create index if not exists ix_xj_date on customer_lsz_xj(录入时间)"));
    db.exec(QStringLiteral("create index if not exists ix_bank_date on customer_lsz_bank(录入时间)"));
}

namespace {
QList<qint64> keysOf(const Database &db, const QString &sql, const QVariantList &params)
{
    QList<qint64> keys;
    db.forEach(sql, params, [&](const QSqlQuery &q) { keys << q.value(0).toLongLong(); });
    return keys;
}
}

QList<qint64> MoneyLedger::rangeKeys(const Database &db, LedgerAccount a, const QDate &start,
                                     const QDate &end)
{
    const SqlCondition c = dateRangeCondition(journal(a), QStringLiteral("录入时间"), start, end);
    return keysOf(db,
                  QStringLiteral("select 帐款编号 from %1 where %2 order by 帐款编号")
                      .arg(journal(a), c.sql),
                  c.params);
}

QList<qint64> MoneyLedger::searchKeys(const Database &db, LedgerAccount a, const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return keysOf(db,
                  QStringLiteral("select 帐款编号 from %1 where 单据编号 like ? escape '\\' "
                                 "order by 帐款编号")
                      .arg(journal(a)),
                  {QStringLiteral("%") + escaped + QStringLiteral("%")});
}

namespace {
QString twoDecimals(const QVariant &v)
{
    return Money::fromDouble(v.toDouble()).toTwoDecimals();
}
}

QList<LedgerRow> MoneyLedger::fetch(const Database &db, LedgerAccount a, const QList<qint64> &keys,
                                    int from, int count)
{
    QList<LedgerRow> out;
    from = std::max(0, from);
    const int to = std::min<qint64>(keys.size(), qint64(from) + std::max(0, count));
    if (from >= to)
        return out;
    qint64 lo = keys[from], hi = keys[from];
    for (int i = from; i < to; ++i) {
        lo = std::min(lo, keys[i]);
        hi = std::max(hi, keys[i]);
    }
    QHash<qint64, LedgerRow> byKey;
    db.forEach(QStringLiteral("select 帐款编号,单据编号,录入时间,摘要,收支种类,操作员,金额,余额,备注,"
                              "hr,hrfix from %1 where 帐款编号 between ? and ?")
                   .arg(journal(a)),
               {lo, hi}, [&](const QSqlQuery &q) {
                   LedgerRow r;
                   r.key = q.value(0).toLongLong();
                   r.number = q.value(1).toString();
                   r.date = q.value(2).toString();
                   r.summary = q.value(3).toString();
                   r.kind = q.value(4).toString();
                   r.handler = q.value(5).toString();
                   r.amount = twoDecimals(q.value(6));
                   r.balance = twoDecimals(q.value(7));
                   r.remark = q.value(8).toString();
                   r.reversed = q.value(9).toInt() == 1 || q.value(10).toInt() == 1;
                   byKey.insert(r.key, r);
               });
    for (int i = from; i < to; ++i)
        out << byKey.value(keys[i]);
    return out;
}

Money MoneyLedger::balance(const Database &db, LedgerAccount a)
{
    Settings s(const_cast<Database &>(db));
    const bool opened = s.text(QStringLiteral("createion")).trimmed() == u"1";
    if (a == LedgerAccount::Cash)
        return s.money(opened ? QStringLiteral("yecash") : QStringLiteral("initcash"));
    return s.money(opened ? QStringLiteral("bankmoney") : QStringLiteral("initbankmoney"));
}

QStringList MoneyLedger::periodChoices(const Database &db)
{
    QStringList out{ByRange};
    for (const Row &r : db.select(QStringLiteral("select monthname from customer_yjlist order by 编号")))
        out << r.text(QStringLiteral("monthname"));
    out << ThisMonth;
    return out;
}

QString MoneyLedger::periodFor(const Database &db, const QDate &start, const QDate &end,
                               const QDate &periodStart)
{
    if (start == periodStart)
        return ThisMonth;
    const Row r = db.selectOne(
        QStringLiteral("select monthname from customer_yjlist where datevalue(istartdate)=? and "
                       "datevalue(ienddate)=? order by 编号"),
        {dateSerial(start), dateSerial(end)});
    return r.isNull() ? ByRange : r.text(QStringLiteral("monthname"));
}

std::optional<std::pair<QDate, QDate>> MoneyLedger::monthRange(const Database &db, const QString &name)
{
    const Row r = db.selectOne(
        QStringLiteral("select istartdate,ienddate from customer_yjlist where monthname=? order by 编号"),
        {name});
    if (r.isNull())
        return std::nullopt;
    const QDate s = parseStoredDate(r.text(QStringLiteral("istartdate")));
    const QDate e = parseStoredDate(r.text(QStringLiteral("ienddate")));
    if (!s.isValid() || !e.isValid())
        return std::nullopt;
    return std::make_pair(s, e);
}

std::pair<QDate, QDate> MoneyLedger::defaultRange(const QDate &today, const QDate &periodStart)
{
    if (today >= periodStart)
        return {periodStart, today};
    return {periodStart, periodStart};
}

QString MoneyLedger::windowTitle(const QString &company, const QString &startText,
                                 const QString &endText, LedgerAccount a)
{
    return company + startText + QStringLiteral(" 至 ") + endText + QStringLiteral("钱流明细帐(")
        + accountText(a) + u')';
}

std::optional<std::pair<qint64, QString>> MoneyLedger::voucherOf(const Database &db,
                                                                 const QString &number)
{
    const Row r = db.selectOne(
        QStringLiteral("select 编号,单据类型 from customer_lc where 单据编号=? order by 编号"), {number});
    if (r.isNull())
        return std::nullopt;
    return std::make_pair(r.integer(QStringLiteral("编号")), r.text(QStringLiteral("单据类型")).trimmed());
}
