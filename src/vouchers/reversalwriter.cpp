#include "vouchers/reversalwriter.h"

#include <algorithm>

#include "store/database.h"
#include "store/money.h"
#include "vouchers/postingwriter.h"

namespace {
QVariant num(Money m)
{
    return m.toDouble();
}

QVariant partnerKey(const QString &id)
{
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(id);
}

Money amount(const QVariant &v)
{
    if (v.isNull())
        return Money();
    if (v.typeId() == QMetaType::QString)
        return Money::parse(v.toString()).value_or(Money());
    return Money::fromDouble(v.toDouble());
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

bool ReversalWriter::markOriginal(qint64 key)
{
    // The same rules as the engine's refusal: not reversed, not a reversing
    // entry, dated after the latest close (an unreadable date is not).
    return run(QStringLiteral("update customer_lc set hr=1 where 编号=? and coalesce(hr,0)=0"
                              " and coalesce(hrfix,0)=0 and not exists(select 1 from"
                              " (select datevalue(ienddate) as e from customer_yjlist order by 编号 desc limit 1)"
                              " where e is not null and (datevalue(customer_lc.日期) is null"
                              " or datevalue(customer_lc.日期) <= e))"),
               {key})
        == 1;
}

const QString ReversalWriter::VoucherColumns = QStringLiteral(
    "日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,d_data,pro,d_id,d_wldwid,d_je,d_zh");

namespace {
// The original's rows of every journal in one read; a sort in the engine
// would cost more than the read, so the order is put right after it. After
// the journal and the key come the money journals' 录入时间,客户名称,收支种类,
// 金额,类别,操作员,备注,realje,yfys,softcraft,kmid, or the partner ledger's
// idate,zy,j,d,showdate,wldwid.
const QString OriginalRows = QStringLiteral(
    "select 0 as journal,rowid,录入时间,客户名称,收支种类,金额,类别,操作员,备注,realje,yfys,softcraft,kmid"
    " from customer_lsz_total where 单据编号=? and coalesce(hrfix,0)=0 and coalesce(hr,0)=0"
    " union all select 1,编号,idate,zy,j,d,showdate,wldwid,null,null,null,null,null"
    " from customer_lsz_wlfx where djno=? and coalesce(hr,0)=0"
    " union all select 2,帐款编号,录入时间,客户名称,收支种类,金额,类别,操作员,备注,realje,yfys,softcraft,null"
    " from customer_lsz_xj where 单据编号=? and coalesce(hrfix,0)=0 and coalesce(hr,0)=0"
    " union all select 3,帐款编号,录入时间,客户名称,收支种类,金额,类别,操作员,备注,realje,yfys,softcraft,null"
    " from customer_lsz_bank where 单据编号=? and coalesce(hrfix,0)=0 and coalesce(hr,0)=0");
enum Journal { Combined, Ledger, Cash, Bank, Journals };
} // namespace

qint64 ReversalWriter::write(const Row &original, const QString &number)
{
    const QString was = original.text(QStringLiteral("单据编号"));
    const QString kind = original.text(QStringLiteral("单据类型"));

    // The original's own values: a posted voucher's never change.
    static const QStringList columns = VoucherColumns.split(u',');
    QVariantList voucher;
    for (const QString &c : columns)
        voucher << original.value(c);
    voucher[1] = number;
    voucher[3] = markText(was);
    voucher[12] = num(-amount(voucher[12]));
    run(QStringLiteral("insert into customer_lc(") + VoucherColumns
            + QStringLiteral(",hr,hrfix) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,1)"),
        voucher);
    const qint64 reversing = db_.lastInsertId();

    QList<QVariantList> read = db_.selectValues(OriginalRows, {was, was, was, was});
    std::sort(read.begin(), read.end(), [](const QVariantList &a, const QVariantList &b) {
        return std::pair(a[0].toInt(), a[1].toLongLong()) < std::pair(b[0].toInt(), b[1].toLongLong());
    });
    // Each journal's rows in the order they were written.
    QList<QVariantList> rows[Journals];
    for (QVariantList &v : read) {
        const int journal = v.takeFirst().toInt();
        v.removeFirst();
        rows[journal] << v;
    }
    // Posting's order: combined journal (from the cash before the money
    // moves), partner ledger, then cash and bank. The cash does not move
    // before the cash journal, so it is read once.
    const bool open = PostingWriter::bookIsOpen(db_);
    std::optional<Money> cash;
    auto cashNow = [&] {
        if (!cash)
            cash = PostingWriter::balanceSetting(db_, open ? QStringLiteral("yecash") : QStringLiteral("initcash"));
        return *cash;
    };
    if (!rows[Combined].isEmpty())
        reverseCombined(rows[Combined], cashNow(), was, number, kind == QStringLiteral("收入单"));
    if (!rows[Ledger].isEmpty())
        reversePartner(rows[Ledger], original.text(QStringLiteral("d_wldwid")), was, number);
    if (!rows[Cash].isEmpty())
        reverseMoney(rows[Cash], false, cashNow(), was, number);
    if (!rows[Bank].isEmpty())
        reverseMoney(rows[Bank], true,
                     PostingWriter::balanceSetting(db_, open ? QStringLiteral("bankmoney")
                                                             : QStringLiteral("initbankmoney")),
                     was, number);
    return reversing;
}

// A journal's copies in one statement: most vouchers have a few rows.
void ReversalWriter::insertRows(const QString &tableAndColumns, const QString &rowPlaceholders,
                                const QList<QVariantList> &rows)
{
    QString sql = QStringLiteral("insert into ") + tableAndColumns + QStringLiteral(" values") + rowPlaceholders;
    QVariantList params = rows.first();
    for (qsizetype i = 1; i < rows.size(); ++i) {
        sql += u',' + rowPlaceholders;
        params << rows[i];
    }
    run(sql, params);
}

// Every journal marks the original's rows and writes each again with its
// amounts negated and its running balance continued from the current one.
void ReversalWriter::reverseCombined(const QList<QVariantList> &rows, Money cash, const QString &original,
                                     const QString &number, bool income)
{
    run(QStringLiteral("update customer_lsz_total set hr=1 where 单据编号=? and coalesce(hrfix,0)=0"
                       " and coalesce(hr,0)=0"),
        {original});
    Money running = cash;
    QList<QVariantList> copies;
    for (const QVariantList &v : rows) {
        const Money a = amount(v[3]);
        running = income ? running - a : running + a;
        copies << QVariantList{v[0], v[1], v[2], num(-a), num(running), v[4], v[5], v[6], number,
                               num(-amount(v[7])), v[8], markText(original), v[9], v[10]};
    }
    insertRows(QStringLiteral("customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,"
                              "realje,yfys,摘要,softcraft,kmid,hr,hrfix)"),
               QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,1)"), copies);
}

void ReversalWriter::reverseMoney(const QList<QVariantList> &rows, bool bank, Money balance,
                                  const QString &original, const QString &number)
{
    const QString table = bank ? QStringLiteral("customer_lsz_bank") : QStringLiteral("customer_lsz_xj");
    run(QStringLiteral("update ") + table
            + QStringLiteral(" set hr=1 where 单据编号=? and coalesce(hrfix,0)=0 and coalesce(hr,0)=0"),
        {original});
    QList<QVariantList> copies;
    for (const QVariantList &v : rows) {
        const Money a = amount(v[3]);
        balance -= a;
        copies << QVariantList{v[0], v[1], v[2], num(-a), num(balance), v[4], v[5], v[6], number,
                               num(-amount(v[7])), v[8], markText(original), v[9]};
    }
    insertRows(table + QStringLiteral("(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,realje,"
                                      "yfys,摘要,softcraft,hr,hrfix)"),
               QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,0,1)"), copies);
    const QString key = bank ? QStringLiteral("bankmoney") : QStringLiteral("yecash");
    // Before the book is open posting moved nothing but the journals; the
    // running balance it reads is the opening one, which never moves.
    if (db_.exec(QStringLiteral("update setting set restr=? where setname=?"), {balance.toTwoDecimals(), key}) != 1)
        throw PostingRefused(QStringLiteral("帐套设置中缺少") + key + QStringLiteral("，单据未冲销。"));
    step();
}

void ReversalWriter::reversePartner(const QList<QVariantList> &rows, const QString &partnerId,
                                    const QString &original, const QString &number)
{
    // The ledger has one mark only: both the reversed rows and the
    // reversing ones carry `hr`, so no reader counts either.
    run(QStringLiteral("update customer_lsz_wlfx set hr=1 where djno=? and coalesce(hr,0)=0"), {original});
    auto [j, d] = PostingWriter::partnerSums(db_, partnerId);
    QList<QVariantList> copies;
    for (const QVariantList &v : rows) {
        const Money rj = amount(v[2]);
        const Money rd = amount(v[3]);
        j -= rj;
        d -= rd;
        copies << QVariantList{v[0], number, v[1], num(-rj), num(-rd), num(j - d), v[4], v[5]};
    }
    insertRows(QStringLiteral("customer_lsz_wlfx(idate,djno,zy,j,d,ye,showdate,wldwid,hr)"),
               QStringLiteral("(?,?,?,?,?,?,?,?,1)"), copies);
    run(QStringLiteral("update customer_wldw set jsum=?,dsum=? where id=?"), {num(j), num(d), partnerKey(partnerId)});
}
