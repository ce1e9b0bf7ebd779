/*
 * Reads one money account's journal rows and its book balance from the database. For the 银行存款
 * account, only customer_lsz_bank rows count. For accounts below it, customer_lc vouchers that
 * have no bank row with the same 单据编号 are added, positive for 收入单 and negative for the two expense
 * kinds. Amounts become integer fen through round(x*100), and rows with hr or hrfix set are
 * excluded on both sides.
 */
#include "bank/bankjournal.h"

#include "vouchers/bankaccounts.h"
#include <QHashFunctions>

#include "store/database.h"
#include "store/datevalue.h"
#include "store/settings.h"
#include "vouchers/voucher.h"

// Hashes both fields that the defaulted operator== compares, so JournalKey can key a QHash.
size_t qHash(const JournalKey &k, size_t seed)
{
    return qHashMulti(seed, k.table, k.id);
}

namespace {
// Vouchers on an account below 银行存款 from before such accounts had bank
// rows: income comes in, the two expense kinds go out.
const QString LcSigned = QStringLiteral(
    "case when 单据类型='收入单' then 1 else -1 end * cast(round(coalesce(d_je,0)*100) as integer)");
const QString LcWhere = QStringLiteral(
    "d_zh=? and 单据类型 in ('收入单','往来支出','现金支出') and coalesce(hr,0)=0 and coalesce(hrfix,0)=0"
    " and not exists(select 1 from customer_lsz_bank b where b.单据编号=customer_lc.单据编号)");
// A bank row with a null zhid counts as belonging to account 25.
const QString BankWhere = QStringLiteral("coalesce(zhid,25)=? and coalesce(hr,0)=0 and coalesce(hrfix,0)=0");

bool isBank(const BankAccount &a)
{
    return a.id == MoneyAccountNames::BankId;
}
} // namespace

QList<JournalEntry> BankJournal::entries(const Database &db, const BankAccount &account)
{
    QList<JournalEntry> out;
    // Each call yields a reader tagged with its own copy of the table name, all appending to the
    // same out list. The columns must come in the order id, date, signed fen, number, summary,
    // counterparty.
    auto read = [&](const QString &table) {
        return [&out, table](const QSqlQuery &q) {
            JournalEntry e;
            e.key = {table, q.value(0).toLongLong()};
            e.date = parseStoredDate(q.value(1).toString());
            e.amount = Money::fromFen(q.value(2).toLongLong());
            e.number = q.value(3).toString();
            e.summary = q.value(4).toString();
            e.counterparty = q.value(5).toString();
            out << e;
        };
    };
    // The lc rows come first and the bank rows after, each block ordered by its own id, not by
    // date.
    if (!isBank(account))
        db.forEach(QStringLiteral("select 编号,日期,") + LcSigned
                       + QStringLiteral(",单据编号,说明,d_ghdw from customer_lc where ") + LcWhere
                       + QStringLiteral(" order by 编号"),
                   {account.name}, read(QStringLiteral("lc")));
    db.forEach(
        QStringLiteral("select 帐款编号,录入时间,cast(round(金额*100) as integer),单据编号,摘要,客户名称 "
                       "from customer_lsz_bank where ")
            + BankWhere + QStringLiteral(" order by 帐款编号"),
        {account.id}, read(QStringLiteral("bank")));
    return out;
}

Money BankJournal::balanceAt(const Database &db, const BankAccount &account, const QDate &date)
{
    // datevalue(...)<=day compares day numbers, so every row dated on `date` counts, whatever its
    // time.
    const qint64 day = dateSerial(date);
    const Row r = db.selectOne(QStringLiteral("select coalesce(sum(cast(round(金额*100) as integer)),0) as s "
                                              "from customer_lsz_bank where ")
                                   + BankWhere + QStringLiteral(" and datevalue(录入时间)<=?"),
                               {account.id, day});
    // Example: an opening of 100.00 and bank rows of +50.00 and -20.00 up to the day give 130.00.
    Money sum = BankAccounts::opening(db, account.id) + Money::fromFen(r.integer(QStringLiteral("s")));
    // Older vouchers are added only where entries() lists them too, so the balance and the journal
    // agree.
    if (!isBank(account)) {
        const Row lc = db.selectOne(QStringLiteral("select coalesce(sum(") + LcSigned
                                        + QStringLiteral("),0) as s from customer_lc where ") + LcWhere
                                        + QStringLiteral(" and datevalue(日期)<=?"),
                                    {account.name, day});
        sum += Money::fromFen(lc.integer(QStringLiteral("s")));
    }
    return sum;
}
