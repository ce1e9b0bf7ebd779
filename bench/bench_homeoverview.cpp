// The home overview on a book of 100,000 posted vouchers and 10 bank
// accounts (target: 50 ms), beside what SQLite alone needs for the same
// statements read to the same depth.

#include <QCoreApplication>
#include <QHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "vouchers/bankaccounts.h"
#include "benchsupport.h"
#include "store/dates.h"
#include "home/homeoverview.h"
#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "store/settings.h"

namespace {
// The 100,000 vouchers are spread at 100 per day, so they cover 1,000 consecutive dates starting
// at FirstDay.
constexpr int Vouchers = 100000;
constexpr int PerDay = 100;
constexpr int Partners = 500;
constexpr int Accounts = 10; // 银行存款 itself and nine below it
const QDate FirstDay(2023, 6, 1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchBook book;
    DataModule &dm = book.dm;
    Database &db = dm.db();
    db.transaction([&] {
        for (int i = 0; i < Partners; ++i)
            db.exec(
                QStringLiteral(
                    "insert into customer_wldw(单位名称,parentid,pro,jsum,dsum) values(?,'22','det',?,?)"),
                {QStringLiteral("单位%1").arg(i), 1000.0 + i, 1500.0 - i});
        // Index 0 holds the fixed id 25. The loop below adds the other nine accounts using the ids
        // BankAccounts::add returns, so the list ends with Accounts entries.
        QList<int> accounts{25};
        for (int i = 1; i < Accounts; ++i) {
            int id = 0;
            BankAccounts::add(db, QStringLiteral("银行帐户%1").arg(i), &id);
            accounts << id;
        }
        // The running sum of signed amounts for each account, written into zhye on each of that
        // account's bank rows and later stored as the account's yefen.
        QHash<int, double> own;
        double cash = 0, bank = 0;
        for (int n = 0; n < Vouchers; ++n) {
            const QString date = Dates::toText(FirstDay.addDays(n / PerDay));
            const QString number = QStringLiteral("QT%1").arg(n);
            // Amounts run from 0.5 to 996.5 and are negative when n is a multiple of 3. For
            // example, n=3 gives -3.5 and n=4 gives +4.5.
            const double a = (n % 997) + 0.5;
            db.exec(QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,说明,pro) "
                                   "values(?,?,'收入单','摘要','zs')"),
                    {date, number});
            db.exec(
                QStringLiteral(
                    "insert into customer_lsz_total(录入时间,金额,余额,单据编号,realje) values(?,?,0,?,?)"),
                {date, a, number, n % 3 ? a : -a});
            // Odd n go to the cash journal and even n to the bank journal, each with its own
            // running balance in 余额.
            if (n % 2) {
                cash += n % 3 ? a : -a;
                db.exec(QStringLiteral(
                            "insert into customer_lsz_xj(录入时间,金额,余额,单据编号) values(?,?,?,?)"),
                        {date, n % 3 ? a : -a, cash, number});
            } else {
                bank += n % 3 ? a : -a;
                // Even vouchers rotate through the accounts: n=0 goes to accounts[0], n=2 to
                // accounts[1], and n=20 back to accounts[0].
                const int account = accounts[(n / 2) % Accounts];
                own[account] += n % 3 ? a : -a;
                db.exec(QStringLiteral("insert into customer_lsz_bank(录入时间,金额,余额,单据编号,zhid,zhye) "
                                       "values(?,?,?,?,?,?)"),
                        {date, n % 3 ? a : -a, bank, number, account, own[account]});
            }
        }
        // The cash and bank totals are stored as two-decimal text, so the overview starts from the
        // balances that were just built.
        Settings s(db);
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yecash"), Money::fromDouble(cash).toTwoDecimals());
        s.set(QStringLiteral("bankmoney"), Money::fromDouble(bank).toTwoDecimals());
        // The loop starts at 1, so id 25's yefen is left as it was. The other nine get their sums
        // in fen.
        for (int i = 1; i < Accounts; ++i)
            db.exec(QStringLiteral("update customer_yhzh set yefen=? where zhid=?"),
                    {qint64(Money::fromDouble(own[accounts[i]]).fen()), accounts[i]});
    });
    // The last voucher's date: (100,000 - 1) / 100 = 999 days after FirstDay.
    const QDate today = FirstDay.addDays((Vouchers - 1) / PerDay);

    QList<double> ours, alone;
    // 31 × 100 = 3,100 rows. The cash and bank reads take half each because vouchers alternate
    // between the two.
    const int depth = 31 * PerDay; // journal rows of the last 30 days and the month
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer t;
        t.start();
        const HomeOverview::Figures f = HomeOverview::load(db, today);
        ours << t.nsecsElapsed() / 1e6;
        // A load that returns no recent rows or the wrong number of accounts ends the run with 1
        // instead of reporting a time.
        if (f.recent.isEmpty() || f.accounts.size() != Accounts)
            return 1;
        t.restart();
        double sink = 0;
        // Each row's column 1 is added into sink, so every row is actually read, not just stepped
        // over.
        auto read = [&](const QString &sql) {
            db.forEach(sql, {}, [&](const QSqlQuery &q) { sink += q.value(1).toDouble(); });
        };
        read(QStringLiteral(
                 "select 录入时间, 金额, realje from customer_lsz_total order by rowid desc limit %1")
                 .arg(depth));
        read(
            QStringLiteral("select 录入时间, 金额, 余额 from customer_lsz_xj order by 帐款编号 desc limit %1")
                .arg(depth / 2));
        read(QStringLiteral(
                 "select 录入时间, 金额, 余额 from customer_lsz_bank order by 帐款编号 desc limit %1")
                 .arg(depth / 2));
        read(QStringLiteral("select 1, sum(jsum-dsum) from customer_wldw"));
        read(QStringLiteral("select 编号, 日期 from customer_lc order by 编号 desc limit 8"));
        read(QStringLiteral("select id, parentid from customer_kjkm where parentid<>'mother' order by id"));
        read(QStringLiteral("select zhid, yefen from customer_yhzh"));
        alone << t.nsecsElapsed() / 1e6;
        // This comparison makes sink a used value, so the reads it sums count as work. The print
        // almost never fires.
        if (sink == 12345.678)
            std::printf("-");
    }
    std::printf("home overview on %d vouchers, %d bank accounts: %.1f ms (median of 21; target <= 50 ms)\n",
                Vouchers, Accounts, median(ours));
    // The ratio is the overview's median time over SQLite's median time for the same reads.
    std::printf("SQLite alone, the same statements to the same depth: %.1f ms; ratio %.2f\n", median(alone),
                median(ours) / median(alone));
    return 0;
}
