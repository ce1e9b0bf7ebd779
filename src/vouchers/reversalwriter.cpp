#include "vouchers/reversalwriter.h"

#include "store/database.h"
#include "store/money.h"
#include "vouchers/postingwriter.h"

namespace {
QVariant partnerKey(const QString &id)
{
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(id);
}

// An amount column in whole fen, for sums that must not drift.
QString fen(const QString &column)
{
    return QStringLiteral("cast(round(") + column + QStringLiteral("*100) as integer)");
}
} // namespace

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

qint64 ReversalWriter::write(const Row &original, const QString &number)
{
    const QString was = original.text(QStringLiteral("单据编号"));
    const QString kind = original.text(QStringLiteral("单据类型"));
    const qint64 key = original.integer(QStringLiteral("编号"));

    run(QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,d_data,"
                       "pro,d_id,d_wldwid,d_je,d_zh,hr,hrfix) "
                       "select 日期,?,单据类型,?,经手人,d_ghdw,d_sm,d_zy,d_data,pro,d_id,d_wldwid,"
                       "-d_je,d_zh,0,1 from customer_lc where 编号=?"),
        {number, markText(was), key});
    const qint64 reversing = db_.lastInsertId();
    run(QStringLiteral("update customer_lc set hr=1 where 编号=?"), {key});

    // Posting's order: combined journal (from the cash before the money
    // moves), partner ledger, then cash and bank.
    const auto [cash, bank] = PostingWriter::startingBalances(db_);
    reverseCombined(cash, was, number, kind == QStringLiteral("收入单"));
    const QString partner = original.text(QStringLiteral("d_wldwid"));
    if (!partner.trimmed().isEmpty())
        reversePartner(partner, was, number);
    reverseMoney(false, cash, was, number);
    reverseMoney(true, bank, was, number);
    return reversing;
}

// Every journal copies the original's rows with their amounts negated in one
// statement, the running balances continued in whole fen in the order the
// rows were written, then marks the originals.
void ReversalWriter::reverseCombined(Money cash, const QString &original, const QString &number,
                                     bool income)
{
    const int copied = run(
        QStringLiteral("insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,操作员,"
                       "备注,单据编号,realje,yfys,摘要,softcraft,kmid,hr,hrfix) "
                       "select 录入时间,客户名称,收支种类,-金额,(?-?*(select sum(")
            + fen(QStringLiteral("x.金额"))
            + QStringLiteral(") from customer_lsz_total x where x.单据编号=t.单据编号 and x.rowid<=t.rowid"
                             " and coalesce(x.hrfix,0)=0 and coalesce(x.hr,0)=0))/100.0,类别,操作员,备注,?,"
                             "-realje,yfys,?,softcraft,kmid,0,1 from customer_lsz_total t where 单据编号=?"
                             " and coalesce(hrfix,0)=0 and coalesce(hr,0)=0 order by rowid"),
        {qint64(cash.fen()), income ? 1 : -1, number, markText(original), original});
    if (copied > 0)
        run(QStringLiteral("update customer_lsz_total set hr=1 where 单据编号=? and coalesce(hrfix,0)=0"
                           " and coalesce(hr,0)=0"),
            {original});
}

void ReversalWriter::reverseMoney(bool bank, Money balance, const QString &original, const QString &number)
{
    const QString table = bank ? QStringLiteral("customer_lsz_bank") : QStringLiteral("customer_lsz_xj");
    const int copied = run(
        QStringLiteral("insert into ") + table
            + QStringLiteral("(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,realje,"
                             "yfys,摘要,softcraft,hr,hrfix) select 录入时间,客户名称,收支种类,-金额,(?-(select sum(")
            + fen(QStringLiteral("x.金额")) + QStringLiteral(") from ") + table
            + QStringLiteral(" x where x.单据编号=t.单据编号 and x.帐款编号<=t.帐款编号 and coalesce(x.hrfix,0)=0"
                             " and coalesce(x.hr,0)=0))/100.0,类别,操作员,备注,?,-realje,yfys,?,softcraft,0,1 from ")
            + table
            + QStringLiteral(" t where 单据编号=? and coalesce(hrfix,0)=0 and coalesce(hr,0)=0 order by 帐款编号"),
        {qint64(balance.fen()), number, markText(original), original});
    if (copied == 0)
        return;
    run(QStringLiteral("update ") + table
            + QStringLiteral(" set hr=1 where 单据编号=? and coalesce(hrfix,0)=0 and coalesce(hr,0)=0"),
        {original});
    const QString key = bank ? QStringLiteral("bankmoney") : QStringLiteral("yecash");
    // The last copied row holds the balance the account is left with. Before
    // the book is open posting moved nothing but the journals; the running
    // balance it reads is the opening one, which never moves.
    if (db_.exec(QStringLiteral("update setting set restr=(select printf('%.2f',余额) from ") + table
                     + QStringLiteral(" where 帐款编号=?) where setname=?"),
                 {db_.lastInsertId(), key})
        != 1)
        throw PostingRefused(QStringLiteral("帐套设置中缺少") + key + QStringLiteral("，单据未冲销。"));
    step();
}

void ReversalWriter::reversePartner(const QString &partnerId, const QString &original,
                                    const QString &number)
{
    const auto [j, d] = PostingWriter::partnerSums(db_, partnerId);
    // The ledger has one mark only: both the reversed rows and the
    // reversing ones carry `hr`, so no reader counts either.
    const int copied = run(
        QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,showdate,wldwid,hr) "
                       "select idate,?,zy,-j,-d,(?-(select sum(")
            + fen(QStringLiteral("x.j")) + u'-' + fen(QStringLiteral("x.d"))
            + QStringLiteral(") from customer_lsz_wlfx x where x.djno=t.djno and x.编号<=t.编号"
                             " and coalesce(x.hr,0)=0))/100.0,showdate,wldwid,1 from customer_lsz_wlfx t"
                             " where djno=? and coalesce(hr,0)=0 order by 编号"),
        {number, qint64((j - d).fen()), original});
    if (copied == 0)
        return;
    run(QStringLiteral("update customer_lsz_wlfx set hr=1 where djno=? and coalesce(hr,0)=0"), {original});
    // The partner's totals move by the copied rows, in whole fen.
    run(QStringLiteral("update customer_wldw set jsum=(?+(select sum(") + fen(QStringLiteral("j"))
            + QStringLiteral(") from customer_lsz_wlfx where djno=?))/100.0,dsum=(?+(select sum(")
            + fen(QStringLiteral("d"))
            + QStringLiteral(") from customer_lsz_wlfx where djno=?))/100.0 where id=?"),
        {qint64(j.fen()), number, qint64(d.fen()), number, partnerKey(partnerId)});
}
