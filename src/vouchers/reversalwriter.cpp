#include "vouchers/reversalwriter.h"

#include "store/database.h"
#include "store/money.h"
#include "vouchers/postingwriter.h"

namespace {
QVariant num(Money m)
{
    return m.toDouble();
}

// NULL stays NULL: readers tell "not written" from empty text.
QVariant orNull(const Row &r, const QString &column)
{
    const QString t = r.text(column);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant partnerKey(const QString &id)
{
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(id);
}
} // namespace

void ReversalWriter::run(const QString &sql, const QVariantList &params)
{
    db_.exec(sql, PostingWriter::withEmptyTexts(params));
    if (afterWrite_)
        afterWrite_(statements_);
    ++statements_;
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
    reverseCombined(was, number, kind == QStringLiteral("收入单"));
    const QString partner = original.text(QStringLiteral("d_wldwid"));
    if (!partner.trimmed().isEmpty())
        reversePartner(partner, was, number);
    reverseMoney(false, was, number);
    reverseMoney(true, was, number);
    return reversing;
}

void ReversalWriter::reverseCombined(const QString &original, const QString &number, bool income)
{
    const Rows rows = db_.select(
        QStringLiteral("select * from customer_lsz_total where 单据编号=? and coalesce(hrfix,0)=0"
                       " and coalesce(hr,0)=0 order by rowid"),
        {original});
    if (rows.isEmpty())
        return;
    Money running = PostingWriter::cashBalance(db_);
    for (const Row &r : rows) {
        const Money a = r.money(QStringLiteral("金额"));
        running = income ? running - a : running + a;
        run(QStringLiteral("insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,操作员,"
                           "备注,单据编号,realje,yfys,摘要,softcraft,kmid,hr,hrfix) "
                           "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,1)"),
            {r.text(QStringLiteral("录入时间")), r.text(QStringLiteral("客户名称")),
             r.text(QStringLiteral("收支种类")), num(-a), num(running), r.text(QStringLiteral("类别")),
             r.text(QStringLiteral("操作员")), r.text(QStringLiteral("备注")), number,
             num(-r.money(QStringLiteral("realje"))), orNull(r, QStringLiteral("yfys")),
             markText(original), r.text(QStringLiteral("softcraft")), r.text(QStringLiteral("kmid"))});
    }
    run(QStringLiteral("update customer_lsz_total set hr=1 where 单据编号=?"), {original});
}

void ReversalWriter::reverseMoney(bool bank, const QString &original, const QString &number)
{
    const QString table = bank ? QStringLiteral("customer_lsz_bank") : QStringLiteral("customer_lsz_xj");
    const Rows rows = db_.select(QStringLiteral("select * from ") + table
                                     + QStringLiteral(" where 单据编号=? and coalesce(hrfix,0)=0"
                                                      " and coalesce(hr,0)=0 order by 帐款编号"),
                                 {original});
    if (rows.isEmpty())
        return;
    Money balance = bank ? PostingWriter::bankBalance(db_) : PostingWriter::cashBalance(db_);
    for (const Row &r : rows) {
        const Money a = r.money(QStringLiteral("金额"));
        balance -= a;
        run(QStringLiteral("insert into ") + table
                + QStringLiteral("(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,realje,"
                                 "yfys,摘要,softcraft,hr,hrfix) values(?,?,?,?,?,?,?,?,?,?,?,?,?,0,1)"),
            {r.text(QStringLiteral("录入时间")), r.text(QStringLiteral("客户名称")),
             r.text(QStringLiteral("收支种类")), num(-a), num(balance), r.text(QStringLiteral("类别")),
             r.text(QStringLiteral("操作员")), r.text(QStringLiteral("备注")), number,
             num(-r.money(QStringLiteral("realje"))), orNull(r, QStringLiteral("yfys")),
             markText(original), r.text(QStringLiteral("softcraft"))});
    }
    run(QStringLiteral("update ") + table + QStringLiteral(" set hr=1 where 单据编号=?"), {original});
    const QString key = bank ? QStringLiteral("bankmoney") : QStringLiteral("yecash");
    // Before the book is open posting moved nothing but the journals; the
    // running balance it reads is the opening one, which never moves.
    if (db_.exec(QStringLiteral("update setting set restr=? where setname=?"),
                 {balance.toTwoDecimals(), key})
        != 1)
        throw PostingRefused(QStringLiteral("帐套设置中缺少") + key + QStringLiteral("，单据未冲销。"));
    if (afterWrite_)
        afterWrite_(statements_);
    ++statements_;
}

void ReversalWriter::reversePartner(const QString &partnerId, const QString &original,
                                    const QString &number)
{
    const Rows rows = db_.select(QStringLiteral("select * from customer_lsz_wlfx where djno=?"
                                                " and coalesce(hr,0)=0 order by 编号"),
                                 {original});
    auto [j, d] = PostingWriter::partnerSums(db_, partnerId);
    for (const Row &r : rows) {
        const Money rj = r.money(QStringLiteral("j"));
        const Money rd = r.money(QStringLiteral("d"));
        j -= rj;
        d -= rd;
        // The ledger has one mark only: both the reversed rows and the
        // reversing ones carry `hr`, so no reader counts either.
        run(QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,showdate,wldwid,hr) "
                           "values(?,?,?,?,?,?,?,?,1)"),
            {r.text(QStringLiteral("idate")), number, r.text(QStringLiteral("zy")), num(-rj), num(-rd),
             num(j - d), orNull(r, QStringLiteral("showdate")), r.text(QStringLiteral("wldwid"))});
    }
    if (rows.isEmpty())
        return;
    run(QStringLiteral("update customer_lsz_wlfx set hr=1 where djno=?"), {original});
    run(QStringLiteral("update customer_wldw set jsum=?,dsum=? where id=?"),
        {num(j), num(d), partnerKey(partnerId)});
}
