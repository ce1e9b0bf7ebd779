// A posting for a partner with a long history against one for a new partner:
// the partner's running sums come from its totals, not from its ledger. Beside
// it, what SQLite alone needs for the same statements.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "benchsupport.h"
#include "common/dialogs.h"
#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "vouchers/postingengine.h"
#include "vouchers/vouchernumbers.h"

namespace {
// The ledger rows given to the long-standing partner only. The new partner has none.
constexpr int HistoryRows = 100000;
constexpr int Samples = 300;
const QDate Day(2026, 3, 10);

// The two lines are 30 and 20.5, which sum to the 50.50 paid amount.
Voucher incomeFor(const QString &partner, const QString &number)
{
    Voucher v;
    v.kind = VoucherKind::Income;
    v.date = Day;
    v.number = number;
    v.handler = QStringLiteral("qorvu-超级管理员");
    v.partnerId = partner;
    v.partnerName = QStringLiteral("单位") + partner;
    v.account = QStringLiteral("现金");
    v.lines[0] = VoucherLine{QStringLiteral("销售收入"), QStringLiteral("40"), QStringLiteral("30"), {}};
    v.lines[1] = VoucherLine{QStringLiteral("服务收入"), QStringLiteral("41"), QStringLiteral("20.5"), {}};
    v.paidAmount = QStringLiteral("50.50");
    return v;
}

// Median posting in microseconds, numbers from `first` on.
double postings(Database &db, const QString &partner, int first)
{
    YesDialogs dialogs;
    QList<double> times;
    for (int i = 0; i < Samples; ++i) {
        // The numbers are QT20260310 followed by first + i, so the runs starting at 5000, 1000 and
        // 2000 do not reuse each other's numbers.
        const QString number = QStringLiteral("QT20260310") + QString::number(first + i);
        QElapsedTimer t;
        t.start();
        const OkResult r = PostingEngine(db, dialogs, Day).post(incomeFor(partner, number));
        times << t.nsecsElapsed() / 1000.0;
        if (r.outcome != OkOutcome::Posted) {
            std::fprintf(stderr, "posting stopped: %s\n", qPrintable(dialogs.lastMessage));
            std::exit(1);
        }
    }
    return median(times);
}

// The statements of one such posting, bound and run in one transaction,
// without the engine around them.
double sqliteAlone(Database &db, const QString &partner, int first)
{
    QList<double> times;
    for (int i = 0; i < Samples; ++i) {
        // The QT20260311 prefix keeps these numbers apart from the engine's, even though both
        // start at 1000.
        const QString number = QStringLiteral("QT20260311") + QString::number(first + i);
        QElapsedTimer t;
        t.start();
        // The sequence is a duplicate-number check, the voucher row, the cash setting and partner
        // sums, two lines into wlfx and total, the credit line, then the partner, cash journal and
        // setting updates. The values are constants because only the cost is measured.
        db.transaction([&] {
            db.selectOne(QStringLiteral("select 1 from customer_lc where 单据编号=? limit 1"), {number});
            db.exec(
                QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,"
                               "d_data,pro,d_id,d_wldwid,d_je,d_zh) values(?,?,'收入单','s','h','p','','',"
                               "'d','zs','40|41|',?,50.5,'现金')"),
                {QStringLiteral("2026-3-10"), number, partner});
            db.selectOne(QStringLiteral("select restr from setting where setname='yecash'"));
            db.selectOne(QStringLiteral("select jsum,dsum from customer_wldw where id=?"),
                         {partner.toLongLong()});
            for (int l = 0; l < 2; ++l) {
                db.exec(QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,wldwid) "
                                       "values(?,?,'x',30,0,1,?)"),
                        {QStringLiteral("2026-3-10"), number, partner});
                db.exec(QStringLiteral(
                            "insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,操作员,"
                            "备注,单据编号,realje,yfys,摘要,softcraft,kmid) "
                            "values(?,'p','k',30,1,'现金','h','',?,50.5,'ys','s','no','40')"),
                        {QStringLiteral("2026-3-10"), number});
            }
            db.exec(
                QStringLiteral(
                    "insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,wldwid) values(?,?,'x',0,50.5,1,?)"),
                {QStringLiteral("2026-3-10"), number, partner});
            db.exec(QStringLiteral("update customer_wldw set jsum=?,dsum=? where id=?"),
                    {1.0, 1.0, partner.toLongLong()});
            db.exec(QStringLiteral(
                        "insert into customer_lsz_xj(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,"
                        "单据编号,realje,yfys,摘要,softcraft) values(?,'p','其它收入',50.5,1,'现金','h','',?,"
                        "50.5,'yf','s','no')"),
                    {QStringLiteral("2026-3-10"), number});
            db.exec(QStringLiteral("update setting set restr='1.00' where setname='yecash'"));
        });
        times << t.nsecsElapsed() / 1000.0;
    }
    return median(times);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchBook book;
    DataModule &dm = book.dm;
    Database &db = dm.db();
    QString old, fresh;
    db.transaction([&] {
        db.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro,jsum,dsum) "
                               "values('老客户','OLD','22','0','det',0,0)"));
        // lastInsertId becomes the partner id as text. It is bound as wldwid and parsed back with
        // toLongLong where id is compared.
        old = QString::number(db.lastInsertId());
        db.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro,jsum,dsum) "
                               "values('新客户','NEW','22','0','det',0,0)"));
        fresh = QString::number(db.lastInsertId());
        // 100,000 debit rows of 123456.78 each for the old partner.
        for (int i = 0; i < HistoryRows; ++i)
            db.exec(QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,wldwid) "
                                   "values('2026-1-1','QT1','x',123456.78,0,0,?)"),
                    {old});
        // jsum is set to the sum of those rows: 12,345,678 fen × 100,000 = 1,234,567,800,000 fen.
        // The LL suffix keeps this product from overflowing int.
        db.exec(QStringLiteral("update customer_wldw set jsum=? where id=?"),
                {Money::fromFen(12345678LL * HistoryRows).toDouble(), old.toLongLong()});
        Settings s(db);
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yecash"), QStringLiteral("100000"));
    });
    // The work, not the disk: every figure below runs without the flush.
    db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // A warm-up on the new partner using numbers from 5000. Its time is discarded.
    postings(db, fresh, 5000); // warm-up
    const double forOld = postings(db, old, 1000);
    const double forNew = postings(db, fresh, 2000);
    // Measured against the new partner, so both sides of the ratio post to the same short history.
    const double alone = sqliteAlone(db, fresh, 1000);
    std::printf("median posting, partner with %d ledger rows: %.0f us\n", HistoryRows, forOld);
    std::printf("median posting, new partner:                  %.0f us\n", forNew);
    // A ratio at or below 1 means the long ledger history adds no cost to a posting.
    std::printf("ratio long history / new partner: %.2f (target <= 1)\n", forOld / forNew);
    std::printf(
        "SQLite alone, the same statements in one transaction: %.0f us; engine / SQLite alone: %.2f\n", alone,
        forNew / alone);
    return 0;
}
