// Automatic bank matching over a year of a busy account: 20,000 statement
// rows against 20,000 bank-journal rows. Prints what SQLite alone needs to
// find the same candidate pairs (equal amount, dates within the tolerance)
// and the ratio.
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "bank/bankjournal.h"
#include "bank/bankschema.h"
#include "bank/matchengine.h"
#include "bank/matchstore.h"
#include "store/dates.h"
#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "store/datevalue.h"
#include "vouchers/voucher.h"

class BenchBankMatch : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<DataModule> dm_;
    static constexpr int Rows = 20000;
    static constexpr int Tolerance = 3;
    const BankAccount bank_{MoneyAccountNames::BankId, MoneyAccountNames::Bank, 0};

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(BookFactory::createDataFolder(dir_.path(), &error), qPrintable(error));
        dm_ = std::make_unique<DataModule>(dir_.path());
        QVERIFY2(dm_->connect(&error), qPrintable(error));
        Database &db = dm_->db();
        BankSchema::ensure(db);
        QRandomGenerator rng(20261212);
        const QDate start(2026, 1, 1);
        db.transaction([&] {
            for (int i = 0; i < Rows; ++i) {
                const QDate day = start.addDays(qint64(i) * 365 / Rows);
                // A tenth of the amounts are round figures that recur.
                qint64 fen =
                    rng.bounded(10) == 0 ? (1 + rng.bounded(20)) * 10000 : 100 + rng.bounded(5000000);
                if (rng.bounded(2) == 0)
                    fen = -fen;
                db.exec(QStringLiteral("insert into customer_lsz_bank(录入时间,金额,类别,单据编号,摘要) "
                                       "values(?,?,'银行存款',?,'')"),
                        {Dates::toText(day), double(fen) / 100.0, QStringLiteral("QT%1").arg(i)});
                // The bank books most a day or two later; a few lines are its own.
                const bool own = rng.bounded(50) == 0;
                const QDate booked = day.addDays(rng.bounded(3));
                const qint64 sfen = own ? -(100 + rng.bounded(5000)) : fen;
                db.exec(
                    QStringLiteral("insert into customer_yhdzd(zhid,idate,rq,jefen,zw) values('25',?,?,?,?)"),
                    {Dates::toText(booked), dateSerial(booked), sfen, QString::number(i)});
            }
        });
    }

    void matchAndStore()
    {
        Database &db = dm_->db();
        // SQLite alone: the candidate pairs of the same rule, from the same rows.
        QElapsedTimer t;
        t.start();
        qint64 candidates = 0;
        db.transaction([&] {
            db.execScript(QStringLiteral(
                "create temp table jb as select 帐款编号 as id, cast(round(金额*100) as integer) as fen, "
                "datevalue(录入时间) as rq from customer_lsz_bank;"
                "create index temp.ix_jb on jb(fen, rq);"));
            candidates =
                db.selectOne(
                      QStringLiteral("select count(*) as n from customer_yhdzd s join jb j on j.fen=s.jefen "
                                     "and j.rq between s.rq-? and s.rq+? where s.zhid='25'"),
                      {Tolerance, Tolerance})
                    .integer(QStringLiteral("n"));
            db.execScript(QStringLiteral("drop table temp.jb;"));
        });
        const qint64 sqliteMs = t.elapsed();

        // The engine alone, on rows already in memory.
        QList<MatchEngine::Item> s, j;
        for (const StoredLine &l : StatementStore(db).lines(bank_))
            s << MatchEngine::Item{dateSerial(l.line.date), l.line.amount.fen()};
        for (const JournalEntry &e : BankJournal::entries(db, bank_))
            j << MatchEngine::Item{dateSerial(e.date), e.amount.fen()};
        t.restart();
        const MatchEngine::Result r = MatchEngine::run(s, j, Tolerance);
        const qint64 engineMs = t.elapsed();

        // The whole automatic run: read both sides, match, store the ticks.
        t.restart();
        const MatchStore::AutoResult stored =
            MatchStore(db).autoMatch(bank_, Tolerance, QStringLiteral("bench"));
        const qint64 wholeMs = t.elapsed();
        QCOMPARE(stored.ticked, int(r.pairs.size()));

        qInfo("statement rows %d, journal rows %d, tolerance %d days", Rows, Rows, Tolerance);
        qInfo("ticked %d, offered %d, candidate pairs %lld", stored.ticked, int(stored.offers.size()),
              candidates);
        qInfo("engine alone (in memory):          %6lld ms", engineMs);
        qInfo("whole automatic run (read, store): %6lld ms", wholeMs);
        qInfo("SQLite alone, candidate query:     %6lld ms", sqliteMs);
        qInfo("ratio whole run / SQLite alone:    %6.2f",
              sqliteMs ? double(wholeMs) / double(sqliteMs) : 0.0);
    }
};

QTEST_GUILESS_MAIN(BenchBankMatch)
#include "bench_bankmatch.moc"
