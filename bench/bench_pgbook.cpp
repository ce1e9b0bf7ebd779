// A book on a PostgreSQL server (the one libpq's PG* variables name): one
// posting, the month's money-flow ledger, the partner reconciliation and a
// month-end close on a book of many vouchers. Each beside PostgreSQL alone
// doing the same work: the statements the program sent, recorded with their
// values and replayed through a plain connection (writes in a transaction
// that is rolled back, plus one bare commit where the program commits).
//
//   scripts/pgcluster.sh start /tmp/pgbench
//   scripts/pgcluster.sh run /tmp/pgbench build/bench_pgbook [vouchers]
//   scripts/pgcluster.sh stop /tmp/pgbench

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "benchsupport.h"
#include "closing/monthclose.h"
#include "reports/moneyledger.h"
#include "reports/reconciliation.h"
#include "store/bookfactory.h"
#include "store/booklocation.h"
#include "store/dates.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "vouchers/postingengine.h"
#include "vouchers/vouchernumbers.h"

namespace {
using Statement = SentStatement;
// Fill dates voucher n on FirstDay + n/100, so 100,000 vouchers span 1,000 days.
constexpr int PerDay = 100;
constexpr int Partners = 200;
// Postings before the timed ones are neither kept nor replayed; only the 200 samples make up each
// median.
constexpr int Warmup = 100;
constexpr int Samples = 200;
const QDate FirstDay(2000, 1, 1);

using Statements = QList<Statement>;

// Never returns; stopBench ends the run with the reason.
[[noreturn]] void stop(const QString &why)
{
    stopBench("bench_pgbook", why);
}

// The filled book's partners and last day.
struct Filled {
    // Ids as text, as the voucher and ledger columns store them.
    QStringList partners;
    QDate lastDay;
};

// Seeded with 42, so every run builds the same book for a given count. Partners go in one
// transaction, and vouchers in transactions of at most 10,000.
Filled fill(Database &db, int vouchers)
{
    Filled f;
    QRandomGenerator rng(42);
    db.transaction([&] {
        for (int i = 0; i < Partners; ++i) {
            db.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) "
                                   "values(?,?,'22','0','customer')"),
                    {QStringLiteral("单位%1").arg(i), QStringLiteral("DW%1").arg(i)});
            f.partners << QString::number(db.lastInsertId());
        }
    });
    const QString kinds[] = {QStringLiteral("收入单"), QStringLiteral("现金支出"), QStringLiteral("往来支出"),
                             QStringLiteral("提现转帐")};
    const QString prefixes[] = {QStringLiteral("QT"), QStringLiteral("XF"), QStringLiteral("YF"),
                                QStringLiteral("TX")};
    int done = 0;
    while (done < vouchers) {
        db.transaction([&] {
            const int end = std::min(vouchers, done + 10000);
            for (; done < end; ++done) {
                const QDate day = FirstDay.addDays(done / PerDay);
                const QString date = Dates::toText(day);
                const int roll = rng.bounded(10);
                // roll 0–3 gives income (40%), 4–6 cash expense (30%), 7–8 partner payment (20%),
                // and 9 transfer (10%).
                const int k = roll < 4 ? 0 : roll < 7 ? 1 : roll < 9 ? 2 : 3;
                // The running part is done%100+1, which is 1 to 100 and distinct within each day,
                // since each day holds exactly 100 vouchers.
                const QString number =
                    VoucherNumbers::stem(prefixes[k], day) + VoucherNumbers::runningText(done % PerDay + 1);
                const QString partner = f.partners[rng.bounded(Partners)];
                // bounded(1, 100000) excludes 100000, so amounts run from 0.01 to 999.99.
                const double a = rng.bounded(1, 100000) / 100.0;
                db.exec(QStringLiteral(
                            "insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_data,pro,d_id,"
                            "d_wldwid,d_je,d_zh) values(?,?,?,'摘要','qorvu-超级管理员','科目↑1↑↓',"
                            "'zs','40|',?,?,'现金')"),
                        {date, number, kinds[k], k == 0 || k == 2 ? partner : QString(), a});
                // Only income (a debit) and partner payment (a credit) touch the partner ledger.
                if (k == 0 || k == 2)
                    db.exec(QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,wldwid) "
                                           "values(?,?,'行',?,?,0,?)"),
                            {date, number, k == 0 ? a : 0.0, k == 0 ? 0.0 : a, partner});
                // Transfers get no subject row.
                if (k != 3)
                    db.exec(QStringLiteral(
                                "insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,"
                                "单据编号,kmid) values(?,'单位','科目',?,0,'现金',?,'40')"),
                            {date, a, number});
                // Every voucher has a cash row; only cash expense is negative.
                db.exec(
                    QStringLiteral("insert into customer_lsz_xj(录入时间,收支种类,金额,余额,类别,单据编号) "
                                   "values(?,?,?,0,'现金',?)"),
                    {date, kinds[k], k == 1 ? -a : a, number});
            }
        });
    }
    // With 100,000 vouchers, (99999)/100 = 999 days after 2000-01-01, which is 2002-9-26.
    f.lastDay = FirstDay.addDays((vouchers - 1) / PerDay);
    db.transaction([&] {
        // The bound is the last day of the month before lastDay's month. For 2002-9-26 it is
        // 2002-8-31, and the loop stops once m+1 passes it, so the last month listed is July 2002.
        for (QDate m(FirstDay.year(), FirstDay.month(), 1);
             m.addMonths(1) <= f.lastDay.addDays(-f.lastDay.day()); m = m.addMonths(1))
            db.exec(
                QStringLiteral("insert into customer_yjlist(monthname,istartdate,ienddate) values(?,?,?)"),
                {m.toString(QStringLiteral("yyyy年M月")), Dates::toText(m),
                 Dates::toText(m.addMonths(1).addDays(-1))});
        // Per-partner debit and credit totals from the ledger rows. wldwid is text, so the id is
        // cast with ::text, because PostgreSQL won't compare text with an integer.
        db.exec(
            QStringLiteral("update customer_wldw set jsum=(select coalesce(sum(j),0) from customer_lsz_wlfx"
                           " where wldwid=customer_wldw.id::text), dsum=(select coalesce(sum(d),0)"
                           " from customer_lsz_wlfx where wldwid=customer_wldw.id::text)"));
        // Written inside the same transaction as the month list and totals. lastjc is the first
        // day of lastDay's month.
        Settings s(db);
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yecash"), QStringLiteral("100000"));
        s.set(QStringLiteral("bankmoney"), QStringLiteral("100000"));
        s.setDate(QStringLiteral("lastjc"), QDate(f.lastDay.year(), f.lastDay.month(), 1));
    });
    return f;
}

// PostgreSQL alone: the statements through a plain connection; writes are
// rolled back so that the book stays as the program left it.
class Alone {
public:
    // A QPSQL connection named bench_alone, apart from the program's own. Only the database name
    // is set; everything else is left to the driver's defaults. A failure to open stops the run.
    explicit Alone(const PgConnection &c)
    {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_alone"));
        db_.setDatabaseName(c.dbname);
        if (!db_.open())
            stop(QStringLiteral("alone: ") + db_.lastError().text());
    }
    // Microseconds for the statements, in one transaction rolled back.
    double replay(const Statements &statements)
    {
        QElapsedTimer t;
        t.start();
        db_.transaction();
        for (const Statement &s : statements) {
            QSqlQuery q(db_);
            q.setForwardOnly(true);
            if (!q.prepare(s.sql))
                stop(QStringLiteral("alone: ") + q.lastError().text() + QStringLiteral(" in ") + s.sql);
            for (int i = 0; i < s.params.size(); ++i)
                q.bindValue(i, s.params[i]);
            if (!q.exec())
                stop(QStringLiteral("alone: ") + q.lastError().text() + QStringLiteral(" in ") + s.sql);
            // Fetches every row, so the result is transferred as the program would receive it.
            while (q.next()) {
            }
        }
        db_.rollback();
        return t.nsecsElapsed() / 1000.0;
    }
    // Microseconds for a transaction of one small update, committed.
    double bareCommit()
    {
        QElapsedTimer t;
        t.start();
        db_.transaction();
        QSqlQuery q(db_);
        q.exec(QStringLiteral("update setting set restr=restr where setname='lastdjno'"));
        db_.commit();
        return t.nsecsElapsed() / 1000.0;
    }

private:
    QSqlDatabase db_;
};

// Takes microseconds, prints milliseconds, and gives the ratio program/alone.
void report(const char *what, double program, double alone)
{
    std::printf("%-40s %10.2f ms   PostgreSQL alone %10.2f ms   ratio %.2f\n", what, program / 1000.0,
                alone / 1000.0, program / alone);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A count below 1000, or text that toInt reads as 0, is raised to 1000. With no argument the
    // count is 100,000.
    const int vouchers = argc > 1 ? std::max(1000, QByteArray(argv[1]).toInt()) : 100000;

    // A database of its own on the server, dropped at the end.
    Database admin(QStringLiteral("bench_admin"));
    QString error;
    // The admin connection only creates and drops the bench database.
    if (!admin.openPostgres(pgDatabase(qEnvironmentVariable("PGDATABASE", QStringLiteral("postgres"))),
                            &error))
        stop(error + QStringLiteral(" (run through scripts/pgcluster.sh run)"));
    // Named by process id, so two runs on one server don't collide; any leftover of the same name
    // is dropped first.
    const QString name = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
    admin.exec(QStringLiteral("drop database if exists %1").arg(name));
    // template0 with UTF8, so the encoding doesn't depend on template1's settings.
    admin.exec(QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(name));
    double postingMedian = 0, postingAlone = 0, ledger = 0, ledgerAlone = 0, recon = 0, reconAlone = 0,
           close = 0, closeAlone = 0;
    {
        // Holds the book location pointing at the server database. This scope closes the program's
        // connection, and Alone's, before the database is dropped.
        QTemporaryDir folder;
        if (!BookFactory::createPostgresBook(pgDatabase(name), &error)
            || !BookLocation::write(folder.path(), pgDatabase(name), &error))
            stop(error);
        DataModule dm(folder.path());
        if (!dm.connect(&error))
            stop(error);
        Database &db = dm.db();
        QElapsedTimer t;
        t.start();
        Filled f = fill(db, vouchers);
        // What autovacuum does to a book that grew over the years.
        db.exec(QStringLiteral("analyze"));
        std::printf("book of %d vouchers on %s filled in %.1f s\n", vouchers, qPrintable(db.describe()),
                    t.elapsed() / 1000.0);
        // Opened after fill, so its first replays find the finished book.
        Alone alone(pgDatabase(name));
        Statements recorded;
        // Records each statement the program sends, with its values. recorded is cleared before
        // every measured step, so each replay holds only that step.
        db.onStatement = [&](const QString &sql, const QVariantList &params) {
            recorded.append({sql, params});
        };

        // Postings: each from the number lookup to the commit.
        YesDialogs dialogs;
        QList<double> programTimes, aloneTimes;
        // Postings land on the days after the filled book's last day, 100 a day, cycling through
        // the partners.
        for (int i = 0; i < Warmup + Samples; ++i) {
            Voucher v;
            v.kind = VoucherKind::Income;
            const QDate day = f.lastDay.addDays(1 + i / PerDay);
            v.date = day;
            v.handler = QStringLiteral("qorvu-超级管理员");
            const int p = i % Partners;
            v.partnerId = f.partners[p];
            v.partnerName = QStringLiteral("单位%1").arg(p);
            v.account = i % 2 ? QStringLiteral("现金") : QStringLiteral("银行存款");
            v.lines[0] =
                VoucherLine{QStringLiteral("销售收入"), QStringLiteral("40"), QStringLiteral("30"), {}};
            v.lines[1] =
                VoucherLine{QStringLiteral("服务收入"), QStringLiteral("41"), QStringLiteral("20.5"), {}};
            v.paidAmount = QStringLiteral("50.50");
            recorded.clear();
            QElapsedTimer one;
            one.start();
            // The number lookup is inside the timing, as a posting starts with it.
            v.number = VoucherNumbers::next(db, QStringLiteral("QT"), day);
            if (PostingEngine(db, dialogs, day).post(v).outcome != OkOutcome::Posted)
                stop(QStringLiteral("posting stopped: ") + dialogs.lastMessage);
            const double us = one.nsecsElapsed() / 1000.0;
            if (i < Warmup)
                continue;
            programTimes << us;
            // The same statements once more, under another number: the
            // voucher numbers are unique.
            Statements again = recorded;
            // Only values exactly equal to the voucher number get the R suffix, so the replayed
            // inserts don't break the unique number. Texts that merely contain the number are left
            // alone.
            for (Statement &s : again)
                for (QVariant &value : s.params)
                    if (value.toString() == v.number)
                        value = v.number + QStringLiteral("R");
            // The replay is rolled back, so the commit's cost is added through one bare commit.
            aloneTimes << alone.replay(again) + alone.bareCommit();
        }
        postingMedian = median(programTimes);
        postingAlone = median(aloneTimes);

        // The month's ledger: the keys of the last full month, then its rows.
        const QDate monthStart(f.lastDay.year(), f.lastDay.month(), 1);
        // The previous full month: for lastDay 2002-9-26 this is 2002-8-1 to 2002-8-31.
        const QDate from = monthStart.addMonths(-1), to = monthStart.addDays(-1);
        // Runs before recorded is cleared and before the timer, so any index creation is neither
        // timed nor replayed.
        MoneyLedger::ensureIndexes(db);
        recorded.clear();
        t.restart();
        const QList<qint64> keys = MoneyLedger::rangeKeys(db, LedgerAccount::Cash, from, to);
        // Fetches the rows for every key, from offset 0 to the key count.
        const QList<LedgerRow> rows = MoneyLedger::fetch(db, LedgerAccount::Cash, keys, 0, int(keys.size()));
        ledger = t.nsecsElapsed() / 1000.0;
        ledgerAlone = alone.replay(recorded);
        std::printf("  the month's ledger: %lld rows\n", static_cast<long long>(rows.size()));

        // The partner reconciliation over every partner.
        recorded.clear();
        t.restart();
        // Only rebuild is timed here, not totals or the list.
        Reconciliation::rebuild(db);
        recon = t.nsecsElapsed() / 1000.0;
        reconAlone = alone.replay(recorded) + alone.bareCommit();

        // A month-end close of the open month.
        recorded.clear();
        MonthClose month(db, dialogs);
        t.restart();
        // Closes from the start of lastDay's month to three days past lastDay.
        month.close(QStringLiteral("测试月"), monthStart, f.lastDay.addDays(3), QStringLiteral("9527"));
        close = t.nsecsElapsed() / 1000.0;
        closeAlone = alone.replay(recorded) + alone.bareCommit();
        // Stops recording before recorded goes out of scope with the database connection.
        db.onStatement = {};
    }
    // Alone's connection was destroyed with the scope, so the named connection can be removed
    // here.
    QSqlDatabase::removeDatabase(QStringLiteral("bench_alone"));
    // with (force) ends any sessions still attached, so the drop doesn't wait on them.
    admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));

    std::printf("\n%d vouchers:\n", vouchers);
    report("posting, median of 200 (target <= 5 ms)", postingMedian, postingAlone);
    report("the month's ledger", ledger, ledgerAlone);
    report("partner reconciliation", recon, reconAlone);
    report("month-end close", close, closeAlone);
    // Met only if the median is at most 5,000 µs and at most twice PostgreSQL alone.
    std::printf("posting target: <= 5 ms and <= 2x PostgreSQL alone: %s\n",
                postingMedian <= 5000 && postingMedian <= 2 * postingAlone ? "met" : "NOT met");
    return 0;
}
