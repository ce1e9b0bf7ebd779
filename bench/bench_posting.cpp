// Cost of one posting (number lookup, checks, writes and the durable commit)
// in a small book and in a book of 100,000 posted vouchers.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "benchsupport.h"
#include "store/dates.h"
#include "common/dialogs.h"
#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "vouchers/postingengine.h"
#include "vouchers/vouchernumbers.h"

namespace {
// Fill dates voucher n on FirstDay + n/100, and timed postings run 100 a day after the last day.
constexpr int PerDay = 100;
constexpr int Partners = 200;
// Timed postings per median. 300 sorted samples put p10, median and p90 at indices 30, 150 and
// 270.
constexpr int Samples = 300;
// Postings before the timed ones: the write-ahead log reaches its working size.
constexpr int Warmup = 300;
const QDate FirstDay(2000, 1, 1);

// dm is built from dir.path(), which works only because dir is declared first. Destruction runs in
// reverse, so the book closes before its folder is removed.
struct Book {
    QTemporaryDir dir;
    DataModule dm{dir.path()};
    QStringList partners;
    QDate lastDay;
};

// Fills the book with `vouchers` posted vouchers and their journal rows, in
// big transactions; dates run PerDay vouchers a day from FirstDay.
void fill(Book &book, int vouchers)
{
    // Seeded with 42, so every run builds the same book. Vouchers go in transactions of at most
    // 20,000.
    Database &db = book.dm.db();
    QRandomGenerator rng(42);
    db.transaction([&] {
        for (int i = 0; i < Partners; ++i) {
            db.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) "
                                   "values(?,?,'22','0','customer')"),
                    {QStringLiteral("单位%1").arg(i), QStringLiteral("DW%1").arg(i)});
            book.partners << QString::number(db.lastInsertId());
        }
    });
    const QString kinds[] = {QStringLiteral("收入单"), QStringLiteral("现金支出"), QStringLiteral("往来支出"),
                             QStringLiteral("提现转帐")};
    const QString prefixes[] = {QStringLiteral("QT"), QStringLiteral("XF"), QStringLiteral("YF"),
                                QStringLiteral("TX")};
    int done = 0;
    while (done < vouchers) {
        db.transaction([&] {
            const int end = std::min(vouchers, done + 20000);
            for (; done < end; ++done) {
                const QDate day = FirstDay.addDays(done / PerDay);
                const QString date = Dates::toText(day);
                const int roll = rng.bounded(10);
                // roll 0–3 gives income (40%), 4–6 cash expense (30%), 7–8 partner payment (20%),
                // and 9 transfer (10%).
                const int k = roll < 4 ? 0 : roll < 7 ? 1 : roll < 9 ? 2 : 3;
                const QString number =
                    VoucherNumbers::stem(prefixes[k], day) + VoucherNumbers::runningText(done % PerDay + 1);
                const QString partner = book.partners[rng.bounded(Partners)];
                const double a = rng.bounded(1, 100000) / 100.0;
                db.exec(
                    QStringLiteral(
                        "insert into "
                        "customer_lc(日期,单据编号,单据类型,说明,经手人,d_data,pro,d_id,d_wldwid,d_je,d_zh) "
                        "values(?,?,?,'摘要','qorvu-超级管理员','科目↑1↑↓','zs','40|',?,?,'现金')"),
                    {date, number, kinds[k], k == 0 || k == 2 ? partner : QString(), a});
                // Income and partner payment get two partner-ledger rows, each carrying the full
                // amount.
                if (k == 0 || k == 2) {
                    for (int line = 0; line < 2; ++line)
                        db.exec(QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,wldwid) "
                                               "values(?,?,'行',?,?,0,?)"),
                                {date, number, k == 0 ? a : 0.0, k == 0 ? 0.0 : a, partner});
                }
                if (k != 3)
                    db.exec(QStringLiteral(
                                "insert into "
                                "customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,单据编号,kmid) "
                                "values(?,'单位','科目',?,0,'现金',?,'40')"),
                            {date, a, number});
                // The cash amount is positive for every kind.
                db.exec(
                    QStringLiteral("insert into customer_lsz_xj(录入时间,收支种类,金额,余额,类别,单据编号) "
                                   "values(?,?,?,0,'现金',?)"),
                    {date, kinds[k], a, number});
            }
        });
    }
    // With 100,000 vouchers this is 999 days after 2000-01-01, 2002-9-26; with 1,000 it is day 9.
    book.lastDay = FirstDay.addDays((vouchers - 1) / PerDay);
    db.transaction([&] {
        // Month-end closes up to the month before the last day.
        for (QDate m(FirstDay.year(), FirstDay.month(), 1);
             m.addMonths(1) <= book.lastDay.addDays(-book.lastDay.day()); m = m.addMonths(1))
            db.exec(
                QStringLiteral("insert into customer_yjlist(monthname,istartdate,ienddate) values(?,?,?)"),
                {m.toString(QStringLiteral("yyyy年M月")), Dates::toText(m),
                 Dates::toText(m.addMonths(1).addDays(-1))});
        // The partners' totals as postings keep them.
        db.exec(
            QStringLiteral("update customer_wldw set jsum=(select coalesce(sum(j),0) from customer_lsz_wlfx"
                           " where wldwid=customer_wldw.id), dsum=(select coalesce(sum(d),0)"
                           " from customer_lsz_wlfx where wldwid=customer_wldw.id)"));
        // Written in the same transaction as the month list and partner totals.
        Settings s(db);
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yecash"), QStringLiteral("100000"));
        s.set(QStringLiteral("bankmoney"), QStringLiteral("100000"));
    });
}

// Posts income vouchers on the days after the book's last day, PerDay a day,
// each timed from the number lookup to the commit; returns the median of the
// timed ones in microseconds.
double medianPosting(Book &book)
{
    // Partners are picked from their own generator seeded with 7, so the timed sequence repeats
    // between runs.
    Database &db = book.dm.db();
    YesDialogs dialogs;
    QRandomGenerator rng(7);
    QList<double> times;
    for (int i = 0; i < Warmup + Samples; ++i) {
        Voucher v;
        v.kind = VoucherKind::Income;
        const QDate day = book.lastDay.addDays(1 + i / PerDay);
        v.date = day;
        v.handler = QStringLiteral("qorvu-超级管理员");
        const int p = rng.bounded(Partners);
        v.partnerId = book.partners[p];
        v.partnerName = QStringLiteral("单位%1").arg(p);
        v.account = i % 2 ? QStringLiteral("现金") : QStringLiteral("银行存款");
        v.lines[0] = VoucherLine{QStringLiteral("销售收入"), QStringLiteral("40"), QStringLiteral("30"), {}};
        v.lines[1] =
            VoucherLine{QStringLiteral("服务收入"), QStringLiteral("41"), QStringLiteral("20.5"), {}};
        v.paidAmount = QStringLiteral("50.50");
        QElapsedTimer t;
        t.start();
        v.number = VoucherNumbers::next(db, QStringLiteral("QT"), day);
        const OkResult r = PostingEngine(db, dialogs, day).post(v);
        // The time is taken before the outcome is checked; a failed posting ends the process with
        // the dialog's last message.
        if (i >= Warmup)
            times << t.nsecsElapsed() / 1000.0;
        if (r.outcome != OkOutcome::Posted) {
            std::fprintf(stderr, "posting stopped: %s\n", qPrintable(dialogs.lastMessage));
            std::exit(1);
        }
    }
    // Sorting gives the percentiles by index: with 300 samples, p10 is entry 30 and p90 is entry
    // 270.
    std::sort(times.begin(), times.end());
    std::printf("  p10 %.0f us, p90 %.0f us\n", times[times.size() / 10], times[times.size() * 9 / 10]);
    return times[times.size() / 2];
}

// A transaction of one small update: what the disk alone asks of each commit.
double medianBareCommit(Database &db)
{
    // Each transaction writes a new value, i, so every commit changes a row.
    QList<double> times;
    for (int i = 0; i < Samples; ++i) {
        QElapsedTimer t;
        t.start();
        db.transaction([&] {
            db.exec(QStringLiteral("update setting set restr=? where setname='lastdjno'"),
                    {QString::number(i)});
        });
        times << t.nsecsElapsed() / 1000.0;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double measure(int vouchers)
{
    // Each call builds a fresh book in its own temporary folder, removed when measure returns.
    Book book;
    QString error;
    // The folder is created first, then the already-constructed DataModule connects to it; either
    // failure exits.
    if (!BookFactory::createDataFolder(book.dir.path(), &error) || !book.dm.connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    QElapsedTimer t;
    t.start();
    fill(book, vouchers);
    std::printf("book of %d vouchers built in %.1f s\n", vouchers, t.elapsed() / 1000.0);
    const double median = medianPosting(book);
    std::printf("  median posting (number lookup to durable commit): %.0f us over %d postings\n", median,
                Samples);
    std::printf("  median bare durable commit of one small update: %.0f us\n",
                medianBareCommit(book.dm.db()));
    // The same without waiting for the disk: what the lookups and writes cost.
    book.dm.db().exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // The first run used 600 postings, 6 days after lastDay. Moving lastDay 7 days on starts the
    // second run on fresh days, clear of those numbers.
    book.lastDay = book.lastDay.addDays((Warmup + Samples) / PerDay + 1);
    const double work = medianPosting(book);
    std::printf("  median without the disk flush (synchronous=OFF): %.0f us\n", work);
    // Only the durable median is returned and compared in main.
    return median;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The same measurement on a 1,000- and a 100,000-voucher book; main checks that growth costs
    // at most 1.5 times.
    const double small = measure(1000);
    const double large = measure(100000);
    std::printf("ratio 100,000 / 1,000: %.2f (target <= 1.5); median at 100,000: %.3f ms (target <= 1 ms)\n",
                large / small, large / 1000.0);
    return 0;
}
