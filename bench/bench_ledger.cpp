// The money-flow ledger over 100,000 posted vouchers spread over two years
// (70% cash, 30% bank): opening on a month and on a year to the first screen
// of rows, the search by number, and laying out a 1,000-row report. Each
// figure is printed beside what SQLite alone needs for the same statements.
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

#include "reports/daterangesql.h"
#include "reports/listreports.h"
#include "reports/moneyledger.h"
#include "reports/windows/ledgermodel.h"
#include "reports/windows/tfmstats_xjlsz.h"
#include "context/appcontext.h"
#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "store/datevalue.h"
#include "support/fakedialogs.h"

namespace {

constexpr int Vouchers = 100000;
// The number of rows fetched for a first screen, both by the ledger and by the bare SQLite reads.
constexpr int Screen = 40; // rows of a first screen

double ms(const QElapsedTimer &t)
{
    // Elapsed time in milliseconds, taken from the nanosecond count.
    return t.nsecsElapsed() / 1e6;
}

// The same statement on a bare sqlite3 connection: prepare, bind, step all.
struct Raw {
    sqlite3 *db = nullptr;
    // The connection is opened read-only, and datevalue is registered so statements calling
    // datevalue() can be prepared. The schema query up front keeps schema loading out of the timed
    // runs.
    explicit Raw(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        registerDateValue(db);
        run(QStringLiteral("select count(*) from sqlite_master"), {}); // reads the schema once
    }
    ~Raw() { sqlite3_close(db); }
    // Rows returned; fullScanSteps gets the table-scan steps.
    int run(const QString &sql, const QVariantList &params, int *fullScanSteps = nullptr)
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray s = sql.toUtf8();
        sqlite3_prepare_v2(db, s.constData(), int(s.size()), &st, nullptr);
        // The bytes bound with SQLITE_STATIC are not copied by SQLite, so they are kept alive here
        // until the statement is finalized.
        QList<QByteArray> keep;
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params[i];
            // Strings bind as text and byte arrays as blobs. Every other type goes through
            // toLongLong and binds as an int64.
            if (v.typeId() == QMetaType::QString) {
                keep << v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, keep.last().constData(), int(keep.last().size()), SQLITE_STATIC);
            } else if (v.typeId() == QMetaType::QByteArray) {
                keep << v.toByteArray();
                sqlite3_bind_blob(st, i + 1, keep.last().constData(), int(keep.last().size()), SQLITE_STATIC);
            } else {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            }
        }
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Each column is fetched as text so every row is converted, as a caller reading the
            // values would.
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sqlite3_column_text(st, c);
            ++n;
        }
        // SQLITE_STMTSTATUS_FULLSCAN_STEP counts the steps taken through full-table scans, which
        // shows whether a statement used an index.
        if (fullScanSteps)
            *fullScanSteps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
        sqlite3_finalize(st);
        return n;
    }
};

void report(const char *what, double ours, double sqlite)
{
    // The ratio falls back to 0 when the SQLite time is 0, so there is no division by zero.
    qInfo("%-44s %8.2f ms   SQLite alone %8.2f ms   ratio %5.2f", what, ours, sqlite,
          sqlite > 0 ? ours / sqlite : 0.0);
}

} // namespace

// A QTest harness. initTestCase builds one book, and the later slots all read that same book
// through dm_ and ctx_.
class BenchLedger : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<DataModule> dm_;
    FakeDialogs dialogs_;
    AppState state_;
    AppContext ctx_;

    // Keys for the range, then the last screen of rows, as the window does.
    void openRange(const char *what, const QDate &from, const QDate &to)
    {
        Database &db = dm_->db();
        QElapsedTimer t;
        t.start();
        // rangeKeys returns every key in the range. fetch then reads Screen rows starting at
        // keys.size() - Screen, which is the last 40.
        const QList<qint64> keys = MoneyLedger::rangeKeys(db, LedgerAccount::Cash, from, to);
        const QList<LedgerRow> rows =
            MoneyLedger::fetch(db, LedgerAccount::Cash, keys, int(keys.size()) - Screen, Screen);
        const double ours = ms(t);

        // The bare connection is opened before the timer restarts, so opening it is not counted in
        // SQLite's time.
        Raw raw(db.path());
        const SqlCondition c =
            dateRangeRowids(QStringLiteral("customer_lsz_xj"), QStringLiteral("录入时间"), from, to);
        t.restart();
        // The same SqlCondition the ledger builds, followed by a read of the last screen by key
        // range, from the 40th-last key to the last.
        raw.run(QStringLiteral("select k from (%1) order by k").arg(c.sql), c.params);
        raw.run(QStringLiteral("select * from customer_lsz_xj where 帐款编号 between ? and ?"),
                {keys.value(keys.size() - Screen), keys.value(keys.size() - 1)});
        const double sqlite = ms(t);
        report(qPrintable(QStringLiteral("%1 (%2 rows): keys + first screen").arg(what).arg(keys.size())),
               ours, sqlite);

        // The whole journal read through datevalue(), as a plain query would.
        int scanned = 0, scannedIndexed = 0;
        t.restart();
        // The same range found by calling datevalue() on every journal row. scanned records the
        // full-scan steps this costs.
        const int n = raw.run(QStringLiteral("select 帐款编号 from customer_lsz_xj where datevalue(录入时间) "
                                             "between ? and ? order by 帐款编号"),
                              {dateSerial(from), dateSerial(to)}, &scanned);
        const double full = ms(t);
        t.restart();
        raw.run(QStringLiteral("select k from (%1) order by k").arg(c.sql), c.params, &scannedIndexed);
        const double indexed = ms(t);
        qInfo("   datevalue() over the whole journal: %7.2f ms (%d rows, %d scan steps); "
              "through the date index: %7.2f ms (%d scan steps)",
              full, n, scanned, indexed, scannedIndexed);
        // The count from the full scan must equal the number of keys rangeKeys found, so both
        // paths select the same rows.
        QCOMPARE(n, keys.size());
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(BookFactory::createDataFolder(dir_.path(), &error), qPrintable(error));
        dm_ = std::make_unique<DataModule>(dir_.path());
        QVERIFY2(dm_->connect(&error), qPrintable(error));
        Database &db = dm_->db();
        MoneyLedger::ensureIndexes(db);
        // A fixed seed, so each run builds the same book.
        QRandomGenerator rng(20261212);
        QElapsedTimer t;
        t.start();
        db.transaction([&] {
            const QDate first(2025, 1, 1);
            double cash = 0, bank = 0;
            for (int i = 0; i < Vouchers; ++i) {
                // The vouchers are spread over 730 days. For example, i=50,000 gives day 365,
                // which is 2026-1-1.
                const QDate d = first.addDays(qint64(i) * 730 / Vouchers);
                // Month and day are not zero-padded, for example 2025-1-5.
                const QString date = QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
                // XF, then the date as yyyyMMdd, then i mod 1000 padded to three digits. For
                // example, i=1234 falls on day 9 and gives XF20250110234.
                const QString no = QStringLiteral("XF%1%2")
                                       .arg(d.toString(QStringLiteral("yyyyMMdd")))
                                       .arg(i % 1000, 3, 10, QLatin1Char('0'));
                // bounded(200000) gives 0..199,999. After shifting and dividing, amounts fall in
                // -1000.00..999.99.
                const double amount = (int(rng.bounded(200000)) - 100000) / 100.0;
                db.exec(
                    QStringLiteral(
                        "insert into customer_lc(日期,单据编号,单据类型,pro) values(?,?,'现金支出','zs')"),
                    {date, no});
                // About three in ten rows go to the bank journal. balance refers to whichever
                // running total that row updates.
                const bool toBank = rng.bounded(10) < 3;
                double &balance = toBank ? bank : cash;
                balance += amount;
                db.exec(
                    QStringLiteral(
                        "insert into %1(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,摘要) "
                        "values(?,'-','现金支出',?,?,'现金','qorvu-超级管理员','',?,'日常开支')")
                        .arg(toBank ? QStringLiteral("customer_lsz_bank")
                                    : QStringLiteral("customer_lsz_xj")),
                    {date, amount, balance, no});
            }
        });
        qInfo("book of %d vouchers built in %.0f ms", Vouchers, ms(t));
        // The context is wired up after the book is built, so the window slot sees the full data.
        ctx_.dm = dm_.get();
        ctx_.dialogs = &dialogs_;
        ctx_.state = &state_;
        state_.companyName = QStringLiteral("顺达商行");
    }

    void openOnAMonth() { openRange("month 2026-6", QDate(2026, 6, 1), QDate(2026, 6, 30)); }
    void openOnAYear() { openRange("year 2026", QDate(2026, 1, 1), QDate(2026, 12, 31)); }

    // The window itself: created, refreshed and painted with its first screen.
    void windowToFirstScreen_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("today");
        QTest::newRow("month") << QDate(2026, 6, 1) << QDate(2026, 6, 30);
        QTest::newRow("year") << QDate(2026, 1, 1) << QDate(2026, 12, 31);
    }
    void windowToFirstScreen()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, today);
        state_.periodStart = start;
        // The date is captured by value, so the window sees this row's day as today.
        ctx_.today = [today] { return today; };
        QElapsedTimer t;
        t.start();
        Tfmstats_xjlsz w(ctx_);
        w.show();
        // Runs the pending show and paint events inside the timed span.
        QCoreApplication::processEvents();
        const double ours = ms(t);
        qInfo("window to first screen, %-5s (%lld rows): %8.2f ms, %d pages of %d rows read",
              QTest::currentDataTag(), static_cast<long long>(w.model()->rowCount()), ours,
              w.model()->pagesRead(), LedgerModel::PageSize);
    }

    void search()
    {
        Database &db = dm_->db();
        QElapsedTimer t;
        t.start();
        // Finds the cash rows whose number contains 0701. The bare SQLite comparison uses like
        // '%0701%' with a backslash escape.
        const QList<qint64> keys = MoneyLedger::searchKeys(db, LedgerAccount::Cash, QStringLiteral("0701"));
        MoneyLedger::fetch(db, LedgerAccount::Cash, keys, 0, Screen);
        const double ours = ms(t);
        Raw raw(db.path());
        t.restart();
        raw.run(
            QStringLiteral(
                "select 帐款编号 from customer_lsz_xj where 单据编号 like ? escape '\\' order by 帐款编号"),
            {QStringLiteral("%0701%")});
        // Up to Screen keys, one ? placeholder each. 40 keys give forty comma-separated
        // placeholders.
        QVariantList first;
        for (qsizetype i = 0; i < std::min<qsizetype>(keys.size(), Screen); ++i)
            first << keys[i];
        raw.run(QStringLiteral("select * from customer_lsz_xj where 帐款编号 in (%1)")
                    .arg(QStringList(first.size(), QStringLiteral("?")).join(u',')),
                first);
        report(qPrintable(QStringLiteral("search \"0701\" (%1 rows)").arg(keys.size())), ours, ms(t));
    }

    void layoutThousandRows()
    {
        Database &db = dm_->db();
        // The first 1,000 keys that rangeKeys returns for the full two years.
        const QList<qint64> keys =
            MoneyLedger::rangeKeys(db, LedgerAccount::Cash, QDate(2025, 1, 1), QDate(2026, 12, 31))
                .mid(0, 1000);
        QElapsedTimer t;
        t.start();
        QList<LedgerRow> rows = MoneyLedger::fetch(db, LedgerAccount::Cash, keys, 0, 1000);
        const double fetch = ms(t);
        t.restart();
        // Only the layout is timed here. The rows were fetched and timed above.
        const ReportDocument doc =
            layoutReport(ListReports::ledger(QStringLiteral("顺达商行"), QStringLiteral("2025-1-1"),
                                             QStringLiteral("2026-12-31"), QStringLiteral("0.00"), rows));
        const double layout = ms(t);
        Raw raw(db.path());
        t.restart();
        // SQLite alone reads every cash row between the first and last of those keys.
        raw.run(QStringLiteral("select * from customer_lsz_xj where 帐款编号 between ? and ?"),
                {keys.first(), keys.last()});
        report("1,000 rows read for the report", fetch, ms(t));
        qInfo("1,000-row report laid out: %.2f ms, %lld pages", layout,
              static_cast<long long>(doc.pages.size()));
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(BenchLedger)
#include "bench_ledger.moc"
