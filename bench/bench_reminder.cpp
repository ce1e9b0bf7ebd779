// The receivable/payable reminder over a large book: 10,000 partners and
// 1,000,000 partner-ledger rows.
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <QTemporaryDir>
#include <QTest>

#include "home/reminder.h"
#include "store/bookfactory.h"
#include "store/datamodule.h"

// Qt Test benchmark of the reminder over one large book: initTestCase fills a fresh book once,
// then each slot times a different way of getting the partners' totals from the same rows.
class BenchReminder : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Created only after the data folder exists; every slot uses its connection, so the slots
    // depend on initTestCase having filled the book.
    std::unique_ptr<DataModule> dm_;
    static constexpr int Partners = 10000;
    // One million rows spread over ten thousand partners gives about a hundred rows per partner.
    static constexpr int LedgerRows = 1000000;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(BookFactory::createDataFolder(dir_.path(), &error), qPrintable(error));
        dm_ = std::make_unique<DataModule>(dir_.path());
        QVERIFY2(dm_->connect(&error), qPrintable(error));
        Database &db = dm_->db();
        // A fixed seed gives the same partners, amounts and sides on every run, so timings from
        // different runs compare like with like.
        QRandomGenerator rng(20261212);
        // All inserts share one transaction, so the million rows pay for a single commit instead
        // of one each.
        db.transaction([&] {
            for (int i = 0; i < Partners; ++i)
                db.exec(QStringLiteral("insert into customer_wldw(单位名称, 简称, 联系电话, 联系人, "
                                       "parentid, pro) values(?, ?, '', '', '22', 'det')"),
                        {QStringLiteral("单位%1").arg(i), QStringLiteral("KH%1").arg(i)});
            for (int i = 0; i < LedgerRows; ++i) {
                // wldwid falls in 25..10024 and is stored as text; for example, bounded returning
                // 0 gives "25".
                const int partner = 25 + int(rng.bounded(Partners));
                // bounded(1000000) gives 0..999999 hundredths, so amounts run from 0.00 to 9999.99
                // with exactly two decimals; 123456 becomes 1234.56.
                const double amount = rng.bounded(1000000) / 100.0;
                // About half the rows are debits; the other column gets 0.0, so each row fills
                // exactly one side.
                const bool debit = rng.bounded(2) == 0;
                db.exec(QStringLiteral("insert into customer_lsz_wlfx(idate, djno, j, d, wldwid) "
                                       "values('2026-12-1', 'QT1', ?, ?, ?)"),
                        {debit ? amount : 0.0, debit ? 0.0 : amount, QString::number(partner)});
            }
        });
    }

    // Times one grouped pass with both limits at 5000000 fen, that is 50000.00.
    void groupedPass()
    {
        QList<ReminderLine> lines;
        // QBENCHMARK_ONCE runs the body a single time and reports that time.
        QBENCHMARK_ONCE
        {
            lines = Reminder::findLines(dm_->db(), Money::fromFen(5000000), Money::fromFen(5000000));
        }
        // The line count is printed so the result is visible and can be compared with
        // perPartnerQueries.
        qInfo("%lld lines", static_cast<long long>(lines.size()));
    }

    // The reminder's exact pass against SQLite's own grouped floating sum()
    // over the same rows, interleaved, medians of five runs each.
    void groupedPassAgainstSqliteAlone()
    {
        Database &db = dm_->db();
        QList<double> ours, alone;
        // Each run times our pass and then the bare grouped query, so both meet a similar cache
        // state.
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            const QList<ReminderLine> lines =
                Reminder::findLines(db, Money::fromFen(5000000), Money::fromFen(5000000));
            ours << t.nsecsElapsed() / 1e6;
            t.restart();
            // Summing column 1 forces every grouped row to be read; the QVERIFY also requires the
            // reminder to have listed something.
            double check = 0;
            db.forEach(QStringLiteral("select wldwid, sum(j), sum(d) from customer_lsz_wlfx group by wldwid"),
                       {}, [&](const QSqlQuery &q) { check += q.value(1).toDouble(); });
            alone << t.nsecsElapsed() / 1e6;
            QVERIFY(check > 0 && !lines.isEmpty());
        }
        // After sorting five timings, index 2 is the median.
        std::sort(ours.begin(), ours.end());
        std::sort(alone.begin(), alone.end());
        // The 1.5 target is only printed, not asserted, so a slow run does not fail the test.
        std::printf("reminder pass over %d rows: %.0f ms; SQLite alone (grouped sum()): %.0f ms; "
                    "ratio %.2f (target <= 1.5)\n",
                    LedgerRows, ours[2], alone[2], ours[2] / alone[2]);
    }

    // Two statements per partner, for comparison.
    void perPartnerQueries()
    {
        // With 10000 partners this makes one select plus 20000 single-row queries.
        int listed = 0;
        QBENCHMARK_ONCE
        {
            const Rows partners = dm_->db().select(QStringLiteral("select id from customer_wldw"));
            for (const Row &p : partners) {
                const QString id = p.text(QStringLiteral("id"));
                const Money j =
                    dm_->db()
                        .selectOne(QStringLiteral("select sum(j) as s from customer_lsz_wlfx where wldwid=?"),
                                   {id})
                        .money(QStringLiteral("s"));
                const Money d =
                    dm_->db()
                        .selectOne(QStringLiteral("select sum(d) as s from customer_lsz_wlfx where wldwid=?"),
                                   {id})
                        .money(QStringLiteral("s"));
                // The net j - d is tested with the same limits as the grouped slots, so the two
                // printed counts can be compared.
                if (Reminder::exceeds(j - d, Money::fromFen(5000000), Money::fromFen(5000000)))
                    ++listed;
            }
        }
        qInfo("%d lines", listed);
    }
};

// Runs the slots in declaration order without a GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(BenchReminder)
#include "bench_reminder.moc"
