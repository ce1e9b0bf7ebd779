// Partner reconciliation, a partner's detail ledger and the cash journal
// report on 100,000 vouchers, 10,000 partners and 1,000,000 partner-ledger
// rows, generated with bulk SQL in one transaction. The grouped balance
// query is also timed on a bare sqlite3 connection, with the ratio.
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <ctime>

#include "reports/cashjournal.h"
#include "reports/partnerledger.h"
#include "reports/reconciliation.h"
#include "reports/windows/tfmstats_wlfx.h"
#include "reports/windows/tfmstats_wlfx_mx.h"
#include "reports/windows/tfmstats_xjrj.h"
#include "context/appcontext.h"
#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "store/datevalue.h"
#include "support/fakedialogs.h"

namespace {
// Converts the timer's nanoseconds to fractional milliseconds, so sub-millisecond runs keep their
// precision; for example, 2,500,000 ns gives 2.5 ms.
double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// CPU time of the process: the machine is shared, so wall time alone
// mostly measures the other users.
double cpuMs()
{
    timespec ts{};
    // CLOCK_PROCESS_CPUTIME_ID counts the CPU time of every thread in this process. Only the
    // difference between two calls means anything; for example, 3 s and 250,000,000 ns give 3250
    // ms.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// "yyyy-M-d" of a date expression, as every stored date is written.
QString shortDate(const QString &expr)
{
    // strftime pads its fields with zeros, and the integer casts strip them, so 2025-03-07 becomes
    // 2025-3-7. QString::arg fills every %1, so the expression appears in all three places.
    return QStringLiteral(
               "(cast(strftime('%Y',%1) as integer)||'-'||cast(strftime('%m',%1) as integer)||'-'||"
               "cast(strftime('%d',%1) as integer))")
        .arg(expr);
}

// Recursive counter yielding i from 0 to %1 inclusive, so Counter.arg(9999) gives 10,000 rows. It
// is prefixed to an insert … select … from n, so each table is generated by one statement.
const QString Counter =
    QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<%1) ");

// Balance per detail partner in integer fen: each debit and credit is rounded to fen before
// summing, so binary fractions don't build up over a hundred rows; 12.34 becomes 1234. The left
// join with coalesce gives 0 to a partner without rows. The ledger holds wldwid as text, so the
// partner id is cast to match.
const QString GroupedBalances =
    QStringLiteral("select w.id, w.单位名称, coalesce(b.fen, 0) from customer_wldw w "
                   "left join (select wldwid, sum(cast(round(coalesce(j,0)*100) as integer)) "
                   "- sum(cast(round(coalesce(d,0)*100) as integer)) as fen "
                   "from customer_lsz_wlfx group by wldwid) b on b.wldwid = cast(w.id as text) "
                   "where w.pro = 'det' order by w.id");
} // namespace

// One book is built in initTestCase and shared by every slot; each slot times the core call on its
// own and then the window that shows the same report.
class BenchPartnerReports : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Created in initTestCase once dir_ exists. Being declared after dir_, it is destroyed first,
    // so the connection closes before the folder is removed.
    std::unique_ptr<DataModule> dm_;
    FakeDialogs dialogs_;
    AppState state_;
    AppContext ctx_;
    // The lowest generated partner id, read back from the database, so that ledger rows and the
    // looked-up partner line up whatever id the table starts at.
    int firstPartner_ = 0;

private slots:
    // QTest runs this once, before any benchmark slot.
    void initTestCase()
    {
        QString error;
        QVERIFY2(BookFactory::createDataFolder(dir_.path(), &error), qPrintable(error));
        dm_ = std::make_unique<DataModule>(dir_.path());
        QVERIFY2(dm_->connect(&error), qPrintable(error));
        Database &db = dm_->db();
        QElapsedTimer t;
        t.start();
        // Every bulk insert sits in one transaction, so the million rows are written without a
        // commit per statement.
        db.transaction([&] {
            // 10,000 detail partners under parent 22, each with a distinct short code C10000000+i.
            db.exec(
                Counter.arg(9999)
                + QStringLiteral("insert into customer_wldw(单位名称,简称,联系电话,联系人,parentid,sys,pro) "
                                 "select '往来单位'||i, 'C'||(10000000+i), '0755-'||(20000000+i*7919 % "
                                 "9000000), '联系人'||i, "
                                 "'22','0','det' from n"));
            // The ledger insert binds this id as ?, giving row i the partner firstPartner_ +
            // i%10000, which is 100 rows per partner. The day is i*730/1000000 after 2025-01-01,
            // about 1,370 rows a day over two years. Two thirds of the rows are debits (i%3≠0) and
            // one third are credits.
            firstPartner_ =
                int(db.selectOne(QStringLiteral("select min(id) m from customer_wldw where pro='det'"))
                        .integer(QStringLiteral("m")));
            // Partner ledger: a million rows over two years.
            db.exec(
                Counter.arg(999999)
                    + QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,showdate,wldwid) "
                                     "select %1, 'QT'||i, '收入：销售收入', case when i%3<>0 then "
                                     "abs(random()%1000000)/100.0 else 0 end, "
                                     "case when i%3=0 then abs(random()%1000000)/100.0 else 0 end, 0, %1, "
                                     "cast(? + i%10000 as text) from n")
                          .arg(shortDate(QStringLiteral("date('2025-01-01','+'||(i*730/1000000)||' days')"))),
                {firstPartner_});
            // 100,000 vouchers over two years: income, cash expense, transfer both ways.
            const QString day = shortDate(QStringLiteral("date('2025-01-01','+'||(i*730/100000)||' days')"));
            // i%4 picks the kind: 25,000 income vouchers, 50,000 cash expenses and 25,000
            // transfers. The number V||i ties each voucher to its cash and subject rows below.
            db.exec(
                Counter.arg(99999)
                + QStringLiteral(
                      "insert into customer_lc(日期,单据编号,单据类型,说明,经手人,pro) select %1, 'V'||i, "
                      "case i%4 when 0 then '收入单' when 1 then '现金支出' when 2 then '现金支出' else "
                      "'提现转帐' end, "
                      "'x', 'qorvu-超级管理员', 'zs' from n")
                      .arg(day));
            // Cash rows follow the same i%4 kinds. Income is +150.5 and expense is −60.25.
            // Transfers alternate +200 and −200 by i%8: i=3 gives +200, i=7 gives −200. Every
            // fifth row (i%5=0) goes to a second operator.
            db.exec(Counter.arg(99999)
                    + QStringLiteral(
                          "insert into "
                          "customer_lsz_xj(录入时间,客户名称,收支种类,金额,余额,类别,操作员,单据编号,摘要) "
                          "select %1, '-', case i%4 when 0 then '其它收入' when 3 then '提现转帐' else "
                          "'现金支出' end, "
                          "case i%4 when 0 then 150.5 when 3 then (case when i%8=3 then 200 else -200 end) "
                          "else -60.25 end, "
                          "0, '现金', case when i%5=0 then '0002-李四' else 'qorvu-超级管理员' end, 'V'||i, "
                          "'摘要' from n")
                          .arg(day));
            // A subject row for each income (kmid 40) and expense (kmid 48) voucher, plus a second
            // income row (kmid 41) for each income voucher. Transfers get none, so 75,000 + 25,000
            // = 100,000 rows.
            db.exec(Counter.arg(99999)
                    + QStringLiteral("insert into customer_lsz_total(录入时间,收支种类,金额,单据编号,kmid) "
                                     "select %1, case i%4 when 0 then '销售收入' else '采购支出' end, "
                                     "case i%4 when 0 then 100.5 else 60.25 end, 'V'||i, case i%4 when 0 "
                                     "then '40' else '48' end "
                                     "from n where i%4 in (0,1,2) "
                                     "union all select %1, '服务收入', 50, 'V'||i, '41' from n where i%4=0")
                          .arg(day));
        });
        // Gives the query planner statistics on the freshly loaded tables before anything is
        // timed.
        db.exec(QStringLiteral("analyze"));
        qInfo("book built in %.0f ms: %lld vouchers, %lld partners, %lld partner-ledger rows", ms(t),
              db.selectOne(QStringLiteral("select count(*) n from customer_lc")).integer(QStringLiteral("n")),
              db.selectOne(QStringLiteral("select count(*) n from customer_wldw where pro='det'"))
                  .integer(QStringLiteral("n")),
              db.selectOne(QStringLiteral("select count(*) n from customer_lsz_wlfx"))
                  .integer(QStringLiteral("n")));
        // The windows read everything through ctx_. Today is fixed at 2026-12-31, the last
        // generated day, so results don't follow the machine's clock. The limit is 500,000 fen,
        // that is 5,000.00.
        ctx_.dm = dm_.get();
        ctx_.dialogs = &dialogs_;
        ctx_.state = &state_;
        state_.companyName = QStringLiteral("顺达商行");
        state_.periodStart = QDate(2026, 12, 1);
        state_.receivableLimit = Money::fromFen(500000);
        ctx_.today = [] { return QDate(2026, 12, 31); };
    }

    void reconciliation()
    {
        Database &db = dm_->db();
        // SQLite alone first, then ours; the best of three runs each, so
        // that neither pays for a cold cache or for another user's burst.
        sqlite3 *raw = nullptr;
        // A second, read-only connection on the same file, so SQLite's own time is measured
        // without the program's layer in between.
        sqlite3_open_v2(db.path().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        // Makes the connection load its schema before timing, so the first run doesn't pay for it.
        sqlite3_exec(raw, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        const QByteArray sql = GroupedBalances.toUtf8();
        QElapsedTimer t;
        // Each minimum starts far above any real time, so the first run always replaces it.
        double alone = 1e9, aloneCpu = 1e9, core = 1e9, coreCpu = 1e9;
        int n = 0;
        for (int run = 0; run < 3; ++run) {
            t.restart();
            const double c0 = cpuMs();
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &st, nullptr);
            n = 0;
            // Each column is read and discarded, so SQLite produces every value the program's
            // version would.
            while (sqlite3_step(st) == SQLITE_ROW) {
                sqlite3_column_int64(st, 0);
                sqlite3_column_text(st, 1);
                sqlite3_column_int64(st, 2);
                ++n;
            }
            sqlite3_finalize(st);
            alone = std::min(alone, ms(t));
            aloneCpu = std::min(aloneCpu, cpuMs() - c0);
        }
        sqlite3_close(raw);
        Reconciliation::Totals totals;
        QList<BalanceRow> rows;
        // Core time is rebuild, totals and list together, the best of three runs.
        for (int run = 0; run < 3; ++run) {
            t.restart();
            const double c0 = cpuMs();
            Reconciliation::rebuild(db);
            totals = Reconciliation::totals(db);
            rows = Reconciliation::list(db, true);
            core = std::min(core, ms(t));
            coreCpu = std::min(coreCpu, cpuMs() - c0);
        }

        t.restart();
        const double c0 = cpuMs();
        {
            // Scoped so the window is destroyed before the clock is read. processEvents lets the
            // events queued by show run once.
            Tfmstats_wlfx w(ctx_);
            w.show();
            QCoreApplication::processEvents();
        }
        const double window = ms(t), windowCpu = cpuMs() - c0;
        qInfo("reconciliation: balances + customer_wlz + totals + list (%lld rows, 应收 %s): "
              "%8.2f ms wall, %8.2f ms CPU",
              static_cast<long long>(rows.size()), qPrintable(totals.receivable.toTwoDecimals()), core,
              coreCpu);
        // Each ratio is core over alone, with 0 printed if a baseline measured zero.
        qInfo("   grouped balance query, SQLite alone (%d partners): %8.2f ms wall, %8.2f ms CPU; "
              "ratio %5.2f wall, %5.2f CPU",
              n, alone, aloneCpu, alone > 0 ? core / alone : 0.0, aloneCpu > 0 ? coreCpu / aloneCpu : 0.0);
        qInfo("   the window with its progress pie to the first screen: %8.2f ms wall, %8.2f ms CPU", window,
              windowCpu);
    }

    // Two data rows, one month and a whole year, both inside the generated 2025–2026 span.
    void cashJournal_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("month 2026-6") << QDate(2026, 6, 1) << QDate(2026, 6, 30);
        QTest::newRow("year 2026") << QDate(2026, 1, 1) << QDate(2026, 12, 31);
    }
    void cashJournal()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        Database &db = dm_->db();
        // The subject sets are computed before the timer starts, so only refresh is timed.
        const QSet<QString> income = CashJournal::subjectsBelow(db, 3);
        const QSet<QString> expense = CashJournal::subjectsBelow(db, 4);
        QElapsedTimer t;
        t.start();
        double c0 = cpuMs();
        const CashDay day = CashJournal::refresh(db, from, to, CashJournal::AllHandlers, income, expense);
        const double core = ms(t), coreCpu = cpuMs() - c0;
        // Counts the rows in the table that refresh fills, for the log line.
        const qint64 rows = db.selectOne(QStringLiteral("select count(*) n from customer_lsz_xjrj"))
                                .integer(QStringLiteral("n"));
        t.restart();
        {
            Tfmstats_xjrj w(ctx_);
            w.setRange(from, to);
            w.refresh();
            w.show();
            QCoreApplication::processEvents();
        }
        const double window = ms(t); // also refreshes today on opening
        qInfo("cash journal %-13s (%lld rows, %lld groups, 收入 %s): %8.2f ms wall, %8.2f ms CPU; "
              "window %8.2f ms wall",
              QTest::currentDataTag(), static_cast<long long>(rows),
              static_cast<long long>(day.income.size() + day.expense.size()),
              qPrintable(day.receipts.toShortText()), core, coreCpu, window);
    }

    // The ledger insert gives every partner id firstPartner_ + i%10000 exactly 100 rows, so all()
    // returns 100 rows here.
    void partnerDetailLedger()
    {
        Database &db = dm_->db();
        const QString id = QString::number(firstPartner_ + 4321);
        QElapsedTimer t;
        t.start();
        const double c0 = cpuMs();
        const QList<PartnerLedgerRow> rows = PartnerLedger::all(db, id);
        const double all = ms(t), allCpu = cpuMs() - c0;
        t.restart();
        // Rows for this partner are i = 4321 + 10000k. June 2026 is days 516–545, so i runs from
        // 706,850 to 747,945. That range holds 714321, 724321, 734321 and 744321, so four rows.
        const QList<PartnerLedgerRow> month =
            PartnerLedger::range(db, id, QDate(2026, 6, 1), QDate(2026, 6, 30));
        const double range = ms(t);
        t.restart();
        {
            // The window covers December 2026, the period that starts in state_.
            Tfmstats_wlfx_mx w(ctx_, QStringLiteral("往来单位4321"), id, QDate(2026, 12, 1),
                               QDate(2026, 12, 31));
            w.show();
            QCoreApplication::processEvents();
        }
        const double window = ms(t);
        qInfo("partner detail ledger: all %lld rows %6.2f ms wall (%6.2f ms CPU); a month (%lld rows) %6.2f "
              "ms; "
              "window with its rows %6.2f ms",
              static_cast<long long>(rows.size()), all, allCpu, static_cast<long long>(month.size()), range,
              window);
    }
};

QTEST_MAIN(BenchPartnerReports)
#include "bench_partnerreports.moc"
