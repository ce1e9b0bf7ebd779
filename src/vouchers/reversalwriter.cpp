/*
 * Writes the rows of a red reversal inside the engine's transaction. markOriginal must run first
 * and succeed. write then inserts the reversing `customer_lc` row and reverses each journal in
 * posting's order: combined, partner, cash, then bank. Each journal step marks the original's rows
 * with `hr` 1 and stops if none were marked. Otherwise it copies the marked rows through RowCopy
 * with negated amounts, the new 单据编号, and running balances continued from the current setting or
 * partner sums. Statements go through run or copy, which call step so the test hook sees a running
 * statement index.
 */
#include "vouchers/reversalwriter.h"

#include "vouchers/bankaccounts.h"
#include "vouchers/closedperiod.h"
#include "store/database.h"
#include "store/money.h"
#include "store/rowcopy.h"
#include "vouchers/postingwriter.h"

namespace {
QVariant num(Money m)
{
    return PostingWriter::stored(m);
}
} // namespace

// Calls the hook with the index of the statement just executed, then counts it, so the first
// statement has index 0.
void ReversalWriter::step()
{
    if (afterWrite_)
        afterWrite_(statements_);
    ++statements_;
}

int ReversalWriter::run(const QString &sql, const QVariantList &params)
{
    const int n = db_.exec(sql, params);
    step();
    return n;
}

// Only an update of exactly one row counts. A missing key or any failed condition updates nothing
// and gives false.
bool ReversalWriter::markOriginal(qint64 key)
{
    // The same rules as the engine's refusal: not reversed, not a reversing
    // entry, dated on or after the first open day (an unreadable date is not).
    return run(QStringLiteral("update customer_lc set hr=1 where 编号=? and coalesce(hr,0)=0"
                              " and coalesce(hrfix,0)=0 and not exists(select 1 from (select ")
                   + ClosedPeriod::firstOpenDaySql()
                   + QStringLiteral(" as e) where e is not null and (datevalue(customer_lc.日期) is null"
                                    " or datevalue(customer_lc.日期) < e))"),
               {key})
           == 1;
}

qint64 ReversalWriter::write(const Row &original, const QString &number)
{
    const QString was = original.text(QStringLiteral("单据编号"));
    const QString kind = original.text(QStringLiteral("单据类型"));

    // The original's own values, copied inside the engine.
    const qint64 key = original.integer(QStringLiteral("编号"));
    qint64 reversing = 0;
    // Each column entry is the select column a parameter copies, and -1 hands that parameter to
    // the fill. Here 单据编号 gets the new number, 说明 gets the mark text, and d_je gets the original's
    // amount (select column 10) negated. The row is written with hr 0 and hrfix 1, which marks it
    // as a reversing voucher.
    copy(QStringLiteral("select 日期,单据类型,经手人,d_ghdw,d_sm,d_zy,d_data,pro,d_id,d_wldwid,d_je,d_zh"
                        " from customer_lc where 编号=?"),
         key,
         QStringLiteral(
             "insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,d_data,pro,d_id,"
             "d_wldwid,d_je,d_zh,hr,hrfix) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,1)"),
         {0, -1, 1, -1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 11}, [&](int parameter, const RowCopy::Source &row) {
             switch (parameter) {
             case 1: return QVariant(number);
             case 3: return QVariant(markText(was));
             default: return num(-row.money(10));
             }
         });
    // Taken right after the voucher insert, before any journal insert changes the last id.
    reversing = RowCopy::lastInsertId(db_);

    // Posting's order: combined journal (from the cash before the money
    // moves), partner ledger, then cash and bank. The cash does not move
    // before the cash journal, so it is read once, and only when needed.
    const bool open = PostingWriter::bookIsOpen(db_);
    std::optional<Money> cash;
    auto cashNow = [&] {
        if (!cash)
            cash = PostingWriter::balanceSetting(db_, open ? QStringLiteral("yecash")
                                                           : QStringLiteral("initcash"));
        return *cash;
    };
    // Only a 收入单 subtracts its amounts from the combined journal's running balance; every other
    // kind adds them back.
    reverseCombined(cashNow, was, number, kind == QStringLiteral("收入单"));
    reversePartner(original.text(QStringLiteral("d_wldwid")), was, number);
    reverseMoney(false, cashNow, was, number);
    reverseMoney(
        true,
        [&] {
            return PostingWriter::balanceSetting(db_, open ? QStringLiteral("bankmoney")
                                                           : QStringLiteral("initbankmoney"));
        },
        was, number);
    return reversing;
}

// Every journal marks the original's rows, then copies each inside the
// engine with its amounts negated and its running balance continued from
// the current one. A journal the voucher never touched costs one statement.
int ReversalWriter::copy(const QString &select, const QVariant &key, const QString &insert,
                         const QList<int> &columns, const RowCopy::Fill &fill)
{
    const int copied = RowCopy::copy(db_, select, {key}, insert, columns, fill);
    step();
    return copied;
}

void ReversalWriter::reverseCombined(const std::function<Money()> &cash, const QString &original,
                                     const QString &number, bool income)
{
    if (run(QStringLiteral("update customer_lsz_total set hr=1 where 单据编号=? and coalesce(hrfix,0)=0"
                           " and coalesce(hr,0)=0"),
            {original})
        == 0)
        return;
    // The cash is read only once at least one row was marked, so a voucher with no combined rows
    // never reads the cash setting here.
    Money running = cash();
    copy(QStringLiteral(
             "select 录入时间,客户名称,收支种类,金额,类别,操作员,备注,realje,yfys,softcraft,kmid"
             " from customer_lsz_total where 单据编号=? and coalesce(hrfix,0)=0 and hr=1 order by rowid"),
         original,
         QStringLiteral(
             "insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,"
             "realje,yfys,摘要,softcraft,kmid,hr,hrfix) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,1)"),
         {0, 1, 2, -1, -1, 4, 5, 6, -1, -1, 8, -1, 9, 10}, [&](int parameter, const RowCopy::Source &row) {
             switch (parameter) {
             case 3: {
                 const Money a = row.money(3);
                 // An income row of 200 with cash 500 makes running 300, and the copy stores 金额
                 // -200 and 余额 300. The same row on another kind makes running 700.
                 running = income ? running - a : running + a;
                 return num(-a);
             }
             case 4: return num(running);
             case 8: return QVariant(number);
             case 9: return num(-row.money(7));
             default: return QVariant(markText(original));
             }
         });
}

void ReversalWriter::reverseMoney(bool bank, const std::function<Money()> &current, const QString &original,
                                  const QString &number)
{
    const QString table = bank ? QStringLiteral("customer_lsz_bank") : QStringLiteral("customer_lsz_xj");
    if (run(QStringLiteral("update ") + table
                + QStringLiteral(" set hr=1 where 单据编号=? and coalesce(hrfix,0)=0 and coalesce(hr,0)=0"),
            {original})
        == 0)
        return;
    // Unlike the combined journal, every row subtracts its amount whatever the voucher's kind.
    // With a balance of 1000 and a row of 300, the copy stores -300 and 余额 700, and 700.00 is
    // written to the setting.
    Money balance = current();
    // Bank rows keep their account; its balance follows below.
    const QString account = bank ? QStringLiteral(",zhid") : QString();
    // Bank copies append select column 10, zhid, as the last parameter.
    QList<int> columns{0, 1, 2, -1, -1, 4, 5, 6, -1, -1, 8, -1, 9};
    if (bank)
        columns << 10;
    copy(QStringLiteral("select 录入时间,客户名称,收支种类,金额,类别,操作员,备注,realje,yfys,softcraft")
             + account + QStringLiteral(" from ") + table
             + QStringLiteral(" where 单据编号=? and coalesce(hrfix,0)=0 and hr=1 order by 帐款编号"),
         original,
         QStringLiteral("insert into ") + table
             + QStringLiteral(
                 "(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,realje,yfys,摘要,softcraft")
             + account + QStringLiteral(",hr,hrfix) values(?,?,?,?,?,?,?,?,?,?,?,?,?")
             + (bank ? QStringLiteral(",?") : QString()) + QStringLiteral(",0,1)"),
         columns, [&](int parameter, const RowCopy::Source &row) {
             switch (parameter) {
             case 3: {
                 const Money a = row.money(3);
                 balance -= a;
                 return num(-a);
             }
             case 4: return num(balance);
             case 8: return QVariant(number);
             case 9: return num(-row.money(7));
             default: return QVariant(markText(original));
             }
         });
    // Called after the copies are inserted and given the number under which they were written.
    if (bank)
        BankAccounts::applyCopiedRows(db_, number);
    const QString key = bank ? QStringLiteral("bankmoney") : QStringLiteral("yecash");
    // Before the book is open posting moved nothing but the journals; the
    // running balance it reads is the opening one, which never moves.
    if (db_.exec(QStringLiteral("update setting set restr=? where setname=?"), {balance.toTwoDecimals(), key})
        != 1)
        throw PostingRefused(QStringLiteral("帐套设置中缺少") + key + QStringLiteral("，单据未冲销。"));
    // This update goes straight through db_, so its step is counted by hand.
    step();
}

void ReversalWriter::reversePartner(const QString &partnerId, const QString &original, const QString &number)
{
    // The ledger has one mark only: both the reversed rows and the
    // reversing ones carry `hr`, so no reader counts either.
    if (run(QStringLiteral("update customer_lsz_wlfx set hr=1 where djno=? and coalesce(hr,0)=0"), {original})
        == 0)
        return;
    // The sums are read after marking. Each copied row subtracts its j and d from them and stores
    // ye as j - d. With sums j 1000 and d 400, a row of d 300 is copied as d -300, d falls to 100
    // and ye is 900.
    auto [j, d] = PostingWriter::partnerSums(db_, partnerId);
    // Copies keep hr 1 and take the new number as djno; idate, zy, showdate and wldwid come from
    // the original row, and the fill's default slot is ye.
    copy(QStringLiteral("select idate,zy,j,d,showdate,wldwid from customer_lsz_wlfx where djno=? and hr=1"
                        " order by 编号"),
         original,
         QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,showdate,wldwid,hr)"
                        " values(?,?,?,?,?,?,?,?,1)"),
         {0, -1, 1, -1, -1, -1, 4, 5}, [&](int parameter, const RowCopy::Source &row) {
             switch (parameter) {
             case 1: return QVariant(number);
             case 3: {
                 const Money rj = row.money(2);
                 j -= rj;
                 return num(-rj);
             }
             case 4: {
                 const Money rd = row.money(3);
                 d -= rd;
                 return num(-rd);
             }
             default: return num(j - d);
             }
         });
    // The partner's stored totals end at the sums left after the last copied row.
    run(QStringLiteral("update customer_wldw set jsum=?,dsum=? where id=?"),
        {num(j), num(d), PostingWriter::partnerKey(partnerId)});
}
