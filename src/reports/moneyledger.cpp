/*
 * Reads the cash and bank journals for the money-flow ledger in two steps: rangeKeys or searchKeys
 * first produce the ordered list of journal keys (帐款编号), then fetch loads one slice of that list
 * as display rows, so a caller can page through a long list without repeating the search. balance
 * reads the stored current or opening amount, and balanceAt subtracts from it what moved after a
 * given day. The period helpers read the closed months from customer_yjlist. ensureIndexes creates
 * the date-text indexes that the range seeks of dateRangeRowids need.
 */
#include "reports/moneyledger.h"

#include <QSqlDriver>
#include <sqlite3.h>

#include "common/amounts.h"
#include "vouchers/bankaccounts.h"
#include "reports/daterangesql.h"
#include "store/database.h"
#include "store/datevalue.h"
#include "store/settings.h"

// Every bank account shares one journal table; its rows are told apart by zhid, where null counts
// as 25.
QString MoneyLedger::journal(LedgerAccount a)
{
    return a == LedgerAccount::Cash ? QStringLiteral("customer_lsz_xj") : QStringLiteral("customer_lsz_bank");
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

// The "if not exists" form lets this run again on a database that already has the indexes.
void MoneyLedger::ensureIndexes(Database &db)
{
    db.exec(QStringLiteral("create index if not exists ix_xj_date on customer_lsz_xj(录入时间)"));
    db.exec(QStringLiteral("create index if not exists ix_bank_date on customer_lsz_bank(录入时间)"));
}

namespace {
// A year can hold tens of thousands of keys: they are read straight from
// the engine, without a QVariant per row.
QList<qint64> keysOf(const Database &db, const QString &sql, const QVariantList &params)
{
    const QSqlDatabase qdb = db.handle();
    // The raw engine is used only when the Qt driver hands out a sqlite3 pointer; any other driver
    // reads the keys through db.forEach.
    const QVariant h = qdb.isValid() && qdb.driver() ? qdb.driver()->handle() : QVariant();
    sqlite3 *raw = h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0
                       ? *static_cast<sqlite3 *const *>(h.data())
                       : nullptr;
    QList<qint64> keys;
    if (!raw) {
        db.forEach(sql, params, [&](const QSqlQuery &q) { keys << q.value(0).toLongLong(); });
        return keys;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(raw, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(raw)));
    // The list holds each converted buffer until the statement is finalized, because SQLITE_STATIC
    // tells SQLite not to copy the bound bytes.
    QList<QByteArray> bound;
    bound.reserve(params.size());
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        if (v.typeId() == QMetaType::QString) {
            bound << v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, bound.last().constData(), int(bound.last().size()), SQLITE_STATIC);
        } else if (v.typeId() == QMetaType::QByteArray) {
            bound << v.toByteArray();
            sqlite3_bind_blob(st, i + 1, bound.last().constData(), int(bound.last().size()), SQLITE_STATIC);
        } else {
            // Any value that is neither text nor bytes is bound as a 64-bit integer through
            // toLongLong.
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        keys << sqlite3_column_int64(st, 0);
    // The message is read while the statement still exists; the statement is finalized before the
    // throw, so it is released on failure too.
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(raw));
    sqlite3_finalize(st);
    if (!error.isEmpty())
        throw DbError(error);
    return keys;
}
} // namespace

QList<qint64> MoneyLedger::rangeKeys(const Database &db, LedgerAccount a, const QDate &start,
                                     const QDate &end, std::optional<int> bankAccount)
{
    // The union arms return keys in no order, so both queries below sort by k to give entry order.
    const SqlCondition c = dateRangeRowids(journal(a), QStringLiteral("录入时间"), start, end);
    // One account's rows are found by joining the keys back to the bank journal and filtering on
    // zhid.
    if (a == LedgerAccount::Bank && bankAccount) {
        QVariantList params = c.params;
        params << *bankAccount;
        return keysOf(db,
                      QStringLiteral("select r.k from (%1) r join customer_lsz_bank b on b.帐款编号=r.k"
                                     " where coalesce(b.zhid,25)=? order by r.k")
                          .arg(c.sql),
                      params);
    }
    return keysOf(db, QStringLiteral("select k from (%1) order by k").arg(c.sql), c.params);
}

QList<qint64> MoneyLedger::searchKeys(const Database &db, LedgerAccount a, const QString &text,
                                      std::optional<int> bankAccount)
{
    // The backslash is escaped first, or the escapes added for "%" and "_" would be doubled; "a_%"
    // becomes "a\_\%" and the pattern "%a\_\%%".
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    const bool one = a == LedgerAccount::Bank && bankAccount;
    QVariantList params{QStringLiteral("%") + escaped + QStringLiteral("%")};
    if (one)
        params << *bankAccount;
    return keysOf(db,
                  QStringLiteral("select 帐款编号 from %1 where 单据编号 like ? escape '\\' %2"
                                 "order by 帐款编号")
                      .arg(journal(a), one ? QStringLiteral("and coalesce(zhid,25)=? ") : QString()),
                  params);
}

namespace {
QString shown(const QVariant &v)
{
    return Amounts::display(Money::fromDouble(v.toDouble()));
}
} // namespace

QList<LedgerRow> MoneyLedger::fetch(const Database &db, LedgerAccount a, const QList<qint64> &keys, int from,
                                    int count, bool accountBalance)
{
    QList<LedgerRow> out;
    // A negative from counts as 0, a negative count gives nothing, and the end never passes the
    // list's size.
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
    // Keys of a range lie close together; a search's may be spread over the
    // whole journal, and are then asked for one by one.
    QString where = QStringLiteral("帐款编号 between ? and ?");
    QVariantList params{lo, hi};
    // For a slice of 50 keys spanning more than 200 key values, the keys are listed one by one;
    // otherwise one between-range is read, and rows in it that are not in the slice are ignored by
    // the loop at the end.
    if (hi - lo > 4 * qint64(to - from)) {
        params.clear();
        for (int i = from; i < to; ++i)
            params << keys[i];
        where = QStringLiteral("帐款编号 in (%1)")
                    .arg(QStringList(params.size(), QStringLiteral("?")).join(u','));
    }
    // The account's own balance (zhye) is used only on the bank journal, falling back to 余额 where
    // it is null.
    const bool own = accountBalance && a == LedgerAccount::Bank;
    db.forEach(
        QStringLiteral("select 帐款编号,单据编号,录入时间,摘要,收支种类,操作员,金额,%3,备注,"
                       "hr,hrfix from %1 where %2")
            .arg(journal(a), where, own ? QStringLiteral("coalesce(zhye,余额)") : QStringLiteral("余额")),
        params, [&](const QSqlQuery &q) {
            LedgerRow r;
            r.key = q.value(0).toLongLong();
            r.number = q.value(1).toString();
            r.date = q.value(2).toString();
            r.summary = q.value(3).toString();
            r.kind = q.value(4).toString();
            r.handler = q.value(5).toString();
            r.amount = shown(q.value(6));
            r.balance = shown(q.value(7));
            r.remark = q.value(8).toString();
            // A row counts as reversed when either hr or hrfix is 1.
            r.reversed = q.value(9).toInt() == 1 || q.value(10).toInt() == 1;
            byKey.insert(r.key, r);
        });
    // The rows follow the order of keys, not that of the query; a key with no row gives a default
    // LedgerRow.
    for (int i = from; i < to; ++i)
        out << byKey.value(keys[i]);
    return out;
}

Money MoneyLedger::balance(const Database &db, LedgerAccount a, std::optional<int> bankAccount)
{
    if (a == LedgerAccount::Bank && bankAccount)
        return BankAccounts::balance(db, *bankAccount);
    // Settings takes a non-const Database, hence the cast.
    Settings s(const_cast<Database &>(db));
    // The book counts as opened only when "createion" is "1" after trimming; then the current
    // amount is read, else the opening one.
    const bool opened = s.text(QStringLiteral("createion")).trimmed() == u"1";
    if (a == LedgerAccount::Cash)
        return s.money(opened ? QStringLiteral("yecash") : QStringLiteral("initcash"));
    return s.money(opened ? QStringLiteral("bankmoney") : QStringLiteral("initbankmoney"));
}

Money MoneyLedger::balanceAt(const Database &db, LedgerAccount a, const QDate &day,
                             std::optional<int> bankAccount)
{
    const bool one = a == LedgerAccount::Bank && bankAccount;
    QVariantList params{dateSerial(day)};
    if (one)
        params << *bankAccount;
    // Each 金额 is rounded to whole fen before summing, so the sum is exact integer arithmetic
    // rather than a sum of doubles.
    const Row later = db.selectOne(QStringLiteral("select sum(cast(round(金额*100) as integer)) as s from ")
                                       + journal(a) + QStringLiteral(" where datevalue(录入时间) > ?")
                                       + (one ? QStringLiteral(" and coalesce(zhid,25) = ?") : QString()),
                                   params);
    // With a current balance of 1000.00 and later rows of +300.00 and -50.00, the sum is 25000
    // fen, and the end-of-day balance is 750.00.
    return balance(db, a, one ? bankAccount : std::nullopt)
           - Money::fromFen(later.integer(QStringLiteral("s")));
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
    // Any range that starts on the period start counts as this month, whatever its end.
    if (start == periodStart)
        return ThisMonth;
    // Otherwise the closed month whose stored start and end match both dates by datevalue, the
    // first by 编号; with none, the choice is the date range.
    const Row r =
        db.selectOne(QStringLiteral("select monthname from customer_yjlist where datevalue(istartdate)=? and "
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
    // Dates that parseStoredDate cannot read give nothing, like an unknown name.
    const QDate s = parseStoredDate(r.text(QStringLiteral("istartdate")));
    const QDate e = parseStoredDate(r.text(QStringLiteral("ienddate")));
    if (!s.isValid() || !e.isValid())
        return std::nullopt;
    return std::make_pair(s, e);
}

std::pair<QDate, QDate> MoneyLedger::defaultRange(const QDate &today, const QDate &periodStart)
{
    // A period start later than today gives that single day.
    if (today >= periodStart)
        return {periodStart, today};
    return {periodStart, periodStart};
}

std::pair<QDate, QDate> MoneyLedger::openingRange(const Database &db, const QDate &today,
                                                  const QDate &periodStart)
{
    if (today >= periodStart)
        return {periodStart, today};
    // The latest closed month is the one with the highest 编号; if there is none, or its dates
    // cannot be read, the single day at the period start is used.
    const Row r =
        db.selectOne(QStringLiteral("select monthname from customer_yjlist order by 编号 desc limit 1"));
    if (!r.isNull()) {
        if (const auto range = monthRange(db, r.text(QStringLiteral("monthname"))))
            return *range;
    }
    return {periodStart, periodStart};
}

QString MoneyLedger::windowTitle(const QString &company, const QString &startText, const QString &endText,
                                 LedgerAccount a)
{
    return company + startText + QStringLiteral(" 至 ") + endText + QStringLiteral("钱流明细帐(")
           + accountText(a) + u')';
}

std::optional<std::pair<qint64, QString>> MoneyLedger::voucherOf(const Database &db, const QString &number)
{
    // When several posted vouchers share the number, the one with the lowest 编号 is returned.
    const Row r = db.selectOne(
        QStringLiteral("select 编号,单据类型 from customer_lc where 单据编号=? order by 编号"), {number});
    if (r.isNull())
        return std::nullopt;
    return std::make_pair(r.integer(QStringLiteral("编号")), r.text(QStringLiteral("单据类型")).trimmed());
}
