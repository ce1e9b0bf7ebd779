/*
 * Tests bank reconciliation matching: MatchEngine pairing statement rows with journal items by day
 * and amount, and MatchStore keeping such pairs for an account in the book. The engine rows feed
 * plain items and compare the result as sorted text. The stored tests post vouchers through the
 * fixture, import a statement through StatementStore, then run autoMatch and manual add and undo
 * against it.
 */
#include <QTest>

#include "bank/bankschema.h"
#include "bank/matchengine.h"
#include "bank/matchstore.h"
#include "bankfixture.h"
#include "support/testbook.h"

using namespace BankFixture;

namespace {
using Items = QList<MatchEngine::Item>;

// "s:j" per pair ("s:j+k" for one statement row with several), ";" between.
QString pairsText(const MatchEngine::Result &r)
{
    // Each pair prints as the statement index, a colon and its journal indexes joined by +;
    // sorting makes the text independent of the order pairs come out in.
    QStringList out;
    for (const MatchEngine::Pair &p : r.pairs) {
        QStringList js;
        for (int j : p.journal)
            js << QString::number(j);
        out << QString::number(p.statement) + u':' + js.join(u'+');
    }
    out.sort();
    return out.join(u';');
}

// An offer is a statement row left unpaired with candidates to choose from; they print joined by
// commas.
QString offersText(const MatchEngine::Result &r)
{
    QStringList out;
    for (const MatchEngine::Offer &o : r.offers) {
        QStringList js;
        for (int j : o.candidates)
            js << QString::number(j);
        out << QString::number(o.statement) + u':' + js.join(u',');
    }
    out.sort();
    return out.join(u';');
}
} // namespace

Q_DECLARE_METATYPE(Items)

class TestMatching : public QObject {
    Q_OBJECT
private slots:
    // Each item is a day and a signed amount; a row lists the expected pairs and offers by index,
    // empty for none.
    void engine_data()
    {
        QTest::addColumn<Items>("statement");
        QTest::addColumn<Items>("journal");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("offers");
        QTest::newRow("exact") << Items{{10, 10000}} << Items{{10, 10000}} << 3 << "0:0"
                               << "";
        // Days may differ by up to the tolerance: two days passes at 3, four days fails at 3, and
        // two days fails at 1.
        QTest::newRow("two days late, inside tolerance")
            << Items{{12, 10000}} << Items{{10, 10000}} << 3 << "0:0"
            << "";
        QTest::newRow("outside tolerance") << Items{{14, 10000}} << Items{{10, 10000}} << 3 << ""
                                           << "";
        QTest::newRow("tolerance set to one day") << Items{{12, 10000}} << Items{{10, 10000}} << 1 << ""
                                                  << "";
        QTest::newRow("other amount") << Items{{10, 10000}} << Items{{10, 10001}} << 3 << ""
                                      << "";
        // Amounts must agree in sign as well as size.
        QTest::newRow("money in is not money out") << Items{{10, -10000}} << Items{{10, 10000}} << 3 << ""
                                                   << "";
        // With equal amounts on the same day nothing is paired, and each statement row is offered
        // every candidate.
        QTest::newRow("two equal amounts on one day: offered")
            << Items{{10, 50000}, {10, 50000}} << Items{{10, 50000}, {10, 50000}} << 3 << ""
            << "0:0,1;1:0,1";
        // A match is unique on both sides: one voucher, two statement rows.
        QTest::newRow("two statement rows, one voucher: offered")
            << Items{{10, 50000}, {10, 50000}} << Items{{10, 50000}} << 3 << ""
            << "0:0;1:0";
        // The day-10 row takes the day-10 entry first, leaving the day-12 entry to the day-12 row.
        QTest::newRow("same day first, then the nearer")
            << Items{{10, 10000}, {12, 10000}} << Items{{10, 10000}, {12, 10000}} << 3 << "0:0;1:1"
            << "";
        QTest::newRow("one row, two candidates a day either side")
            << Items{{10, 10000}} << Items{{9, 10000}, {11, 10000}} << 3 << ""
            << "0:0,1";
        // 10000 + 15000 + 5000 makes 30000, the day-11 entry being within tolerance; the -5000
        // entry has the wrong sign and stays out.
        QTest::newRow("one statement row for three vouchers")
            << Items{{10, 30000}} << Items{{10, 10000}, {10, 15000}, {11, 5000}, {10, -5000}} << 3
            << "0:0+1+2"
            << "";
        // 100 + 200 and 150 + 150 both make 300, so the row is neither paired nor offered.
        QTest::newRow("one to many, two ways to make the sum: left alone")
            << Items{{10, 300}} << Items{{10, 100}, {10, 200}, {10, 150}, {10, 150}} << 3 << ""
            << "";
        // The 300 row takes the single 300 entry rather than 100 + 200, and the 100 row then takes
        // entry 0.
        QTest::newRow("one to one comes before one to many")
            << Items{{10, 300}, {10, 100}} << Items{{10, 100}, {10, 200}, {10, 300}} << 3 << "0:2;1:0"
            << "";
    }
    void engine()
    {
        QFETCH(Items, statement);
        QFETCH(Items, journal);
        QFETCH(int, tolerance);
        QFETCH(QString, pairs);
        QFETCH(QString, offers);
        const MatchEngine::Result r = MatchEngine::run(statement, journal, tolerance);
        QCOMPARE(pairsText(r), pairs);
        QCOMPARE(offersText(r), offers);
    }

    void storedMatchesStayUntilUndone()
    {
        TestBook book;
        Database &db = book.db();
        BankSchema::ensure(db);
        VoucherFixture::setBalances(db, "0", "10000");
        const QString p = VoucherFixture::addPartner(db, "甲公司");
        // Vouchers of 5000, 1200 out, then 300 and 200 on one day, which the single 500 statement
        // row on the 9th must gather; the interest row has no voucher.
        QVERIFY(income(db, p, 2, "QT001", "5000"));
        QVERIFY(payment(db, p, 5, "YF001", "1200"));
        QVERIFY(income(db, p, 8, "QT002", "300"));
        QVERIFY(income(db, p, 8, "QT003", "200"));
        StatementStore store(db);
        store.import(bank(),
                     {{nov(2), Money::fromFen(500000), {}, "甲公司", "T1", "货款"},
                      {nov(6), Money::fromFen(-120000), {}, "甲公司", "T2", "付款"},
                      {nov(9), Money::fromFen(50000), {}, "甲公司", "T3", "两笔货款"},
                      {nov(20), Money::fromFen(1234), {}, "", "T4", "结息"}},
                     "a.csv", "UTF-8", "qorvu");
        MatchStore matches(db);
        const auto r = matches.autoMatch(bank(), 3, "qorvu");
        // Three of the four statement rows are matched; the interest row stays open with no offer.
        QCOMPARE(r.ticked, 3);
        QVERIFY(r.offers.isEmpty());
        QCOMPARE(matches.matches(bank()).size(), 3);
        // A second run finds nothing more and loses nothing.
        QCOMPARE(matches.autoMatch(bank(), 3, "qorvu").ticked, 0);
        QCOMPARE(matches.matches(bank()).size(), 3);

        const QList<StoredLine> lines = store.lines(bank());
        const QList<JournalEntry> journal = BankJournal::entries(db, bank());
        // Taken rows and unequal sums are refused; nothing changes.
        QCOMPARE(matches.add(bank(), lines[3].id, {journal[0].key}, "manual", "qorvu"), MatchStore::Taken);
        QCOMPARE(matches.undo(lines[0].id), true);
        // Once freed, journal[0] still cannot pair with the interest row: 12.34 against 5000.
        QCOMPARE(matches.add(bank(), lines[3].id, {journal[0].key}, "manual", "qorvu"), MatchStore::NotEqual);
        QCOMPARE(matches.add(bank(), lines[0].id, {}, "manual", "qorvu"), MatchStore::NothingChosen);
        QCOMPARE(matches.add(bank(), lines[0].id, {journal[0].key}, "manual", "qorvu"), QString());
        QCOMPARE(matches.matches(bank()).size(), 3);
        // Undoing a row with no match returns false.
        QCOMPARE(matches.undo(lines[3].id), false);
        // The one-to-many match holds both vouchers.
        for (const BankMatch &m : matches.matches(bank()))
            if (m.statementId == lines[2].id)
                QCOMPARE(m.journal.size(), 2);
    }

    void subAccountMatchesItsVouchers()
    {
        TestBook book;
        Database &db = book.db();
        BankSchema::ensure(db);
        VoucherFixture::setBalances(db, "0", "0");
        const int id = VoucherFixture::addAccount(db, "工行基本户", 25);
        const BankAccount sub{id, "工行基本户", 1};
        const QString p = VoucherFixture::addPartner(db, "甲公司");
        QVERIFY(income(db, p, 2, "QT001", "800", sub.name));
        QVERIFY(charge(db, 3, "XF001", "15", sub.name));
        // Posted to the bank as a whole, so neither this account's journal nor its matching sees
        // it.
        QVERIFY(income(db, p, 4, "QT002", "700")); // the bank as a whole: not this account
        QCOMPARE(BankJournal::entries(db, sub).size(), 2);
        // 800 in and 15 out.
        QCOMPARE(BankJournal::balanceAt(db, sub, nov(30)).toTwoDecimals(), QStringLiteral("785.00"));
        StatementStore(db).import(sub,
                                  {{nov(2), Money::fromFen(80000), {}, "", "", ""},
                                   {nov(3), Money::fromFen(-1500), {}, "", "", ""}},
                                  "a.csv", "UTF-8", "");
        QCOMPARE(MatchStore(db).autoMatch(sub, 3, "").ticked, 2);
        // The statement lines were imported for the account, so matching the bank as a whole ticks
        // nothing.
        QCOMPARE(MatchStore(db).autoMatch(bank(), 3, "").ticked, 0);
    }
};

QTEST_GUILESS_MAIN(TestMatching)
#include "tst_matching.moc"
