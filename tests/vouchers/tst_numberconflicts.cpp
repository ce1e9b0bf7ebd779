// Another desk posts the number a voucher was about to take. A generated
// number gives way to the next free one of its kind and day, unseen by the
// user; a typed one is the user's and is refused, nothing written.
#include <QTest>

#include "audit/audit.h"
#include "store/database.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "vouchers/voucherimport.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {
// The date handed to PostingEngine as the current day; every generated number in the rows below
// carries this day as 20260310, followed by a three-digit counter.
const QDate Today(2026, 3, 10);

// The count(*) prefix is glued onto sql, so sql is a table name that may be followed by a where
// clause; the single row's column n is returned.
qint64 countOf(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.selectOne(QStringLiteral("select count(*) as n from ") + sql, params)
        .integer(QStringLiteral("n"));
}

void takeNumbers(Database &db, const QStringList &numbers)
{
    for (const QString &n : numbers)
        db.exec(QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,pro)"
                               " values('2026-3-10',?,'现金支出','zs')"),
                {n});
}
} // namespace

class TestNumberConflicts : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the kind of number, the voucher date, the numbers taken before posting, the
    // numbers the other desk takes during the first-posting question, and the number expected on
    // the posted voucher.
    void takenNumber_data()
    {
        QTest::addColumn<bool>("generated");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("takenBefore");
        QTest::addColumn<QStringList>("takenMeanwhile"); // while the first-posting question is up
        QTest::addColumn<QString>("posted");             // empty: refused

        const QString n1 = QStringLiteral("XF20260310001");
        const QString n2 = QStringLiteral("XF20260310002");
        const QString n3 = QStringLiteral("XF20260310003");
        QTest::newRow("generated, free") << true << n1 << Today << QStringList{} << QStringList{} << n1;
        QTest::newRow("generated, taken before OK")
            << true << n1 << Today << QStringList{n1} << QStringList{} << n2;
        // Nothing clashes at the first check, but n1 and n2 appear before the write, so the
        // voucher skips both and lands on n3.
        QTest::newRow("generated, taken under the write lock")
            << true << n1 << Today << QStringList{} << QStringList{n1, n2} << n3;
        // The first clash moves n1 to n2, then the other desk takes n2, so a second move is
        // needed: n3.
        QTest::newRow("generated, taken both times")
            << true << n1 << Today << QStringList{n1} << QStringList{n2} << n3;
        // The next free number is the day's first free one.
        QTest::newRow("generated, a gap below")
            << true << n2 << Today << QStringList{n2} << QStringList{} << n1;
        // A window left open over midnight: the number keeps its own day.
        QTest::newRow("generated the day before the voucher's date")
            << true << n1 << Today.addDays(1) << QStringList{n1} << QStringList{} << n2;
        // A typed number is refused whether the clash is seen at the first check or only once the
        // write lock is held.
        QTest::newRow("typed, taken before OK")
            << false << n1 << Today << QStringList{n1} << QStringList{} << QString();
        QTest::newRow("typed, taken under the write lock")
            << false << n1 << Today << QStringList{} << QStringList{n1} << QString();
        // A number too short for the XF-day-counter form is refused like a typed one, even though
        // it is flagged as generated.
        QTest::newRow("marked generated but not of the generated form")
            << true << QStringLiteral("XF7") << Today << QStringList{QStringLiteral("XF7")} << QStringList{}
            << QString();
        // A QT number on a cash expense is not of this voucher's kind, so it is not renumbered and
        // is refused.
        QTest::newRow("marked generated but of another kind")
            << true << QStringLiteral("QT20260310001") << Today
            << QStringList{QStringLiteral("QT20260310001")} << QStringList{} << QString();
    }
    void takenNumber()
    {
        QFETCH(bool, generated);
        QFETCH(QString, number);
        QFETCH(QDate, date);
        QFETCH(QStringList, takenBefore);
        QFETCH(QStringList, takenMeanwhile);
        QFETCH(QString, posted);

        TestBook book;
        Database &db = book.db();
        // Passing false leaves the book unopened, so post asks the first-posting question, and
        // that confirmation is where the other desk writes.
        setBalances(db, QStringLiteral("300"), QStringLiteral("0"), false);
        takeNumbers(db, takenBefore);
        // A second connection on the same book folder stands for another desk writing between the
        // first check and the write.
        Database other(QStringLiteral("other-desk"));
        QVERIFY(TestBook::openAgain(other, book.folder()));
        FakeDialogs dialogs;
        // The list is cleared after the first call, so any later confirmation does not insert the
        // same numbers again and trip the unique numbers twice.
        dialogs.onConfirm = [&] {
            takeNumbers(other, takenMeanwhile);
            takenMeanwhile.clear();
        };
        Audit::ensureTable(db);
        // The audit log count is taken before posting, so a refusal can be shown to have logged
        // nothing.
        const qint64 logged = countOf(db, QStringLiteral("customer_czrz"));

        Voucher v = lines(VoucherKind::CashExpense, date, number, {{"房租", 50, "80"}});
        // This flag decides the outcome of a clash: true renumbers without a message, false
        // refuses.
        v.numberGenerated = generated;
        const OkResult r = PostingEngine(db, dialogs, Today).post(v);
        other.close();

        // Only rows from takeNumbers have pro 'zs' and a null d_data, so this is the count to
        // expect in customer_lc when nothing was posted.
        const qint64 others = countOf(db, QStringLiteral("customer_lc where pro='zs' and d_data is null"));
        if (posted.isEmpty()) {
            QCOMPARE(r.outcome, OkOutcome::Stopped);
            QCOMPARE(dialogs.messages, QStringList{PostingEngine::NumberTaken});
            QCOMPARE(countOf(db, QStringLiteral("customer_lc")), others);
            QCOMPARE(countOf(db, QStringLiteral("customer_lsz_xj")), 0);
            QCOMPARE(countOf(db, QStringLiteral("customer_czrz")), logged);
            // Even though the first-posting question was asked, a refusal must not open the book
            // or move the 300 cash balance.
            QCOMPARE(setting(db, QStringLiteral("createion")), QStringLiteral("0"));
            QCOMPARE(setting(db, QStringLiteral("yecash")), QStringLiteral("300"));
            return;
        }
        QCOMPARE(r.outcome, OkOutcome::Posted);
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.join(u'\n')));
        QCOMPARE(r.number, posted);
        // renumbered is true only when the posted number differs from the one the voucher came
        // with; for "generated, free" both are n1.
        QCOMPARE(r.renumbered, posted != number);
        QCOMPARE(dump(db, QStringLiteral("select 单据编号 from customer_lc where 编号=?"), {r.postedKey}),
                 QStringList{posted});
        QCOMPARE(dump(db, QStringLiteral("select 单据编号, 金额 from customer_lsz_xj")),
                 QStringList{posted + QStringLiteral("|-80")});
        // The audit entry for the posting names the number actually used, not the one first
        // requested.
        QCOMPARE(
            dump(db, QStringLiteral("select object from customer_czrz where kind=?"), {Audit::Kind::Posting}),
            QStringList{posted});
        QCOMPARE(countOf(db, QStringLiteral("customer_lc")), others + 1);
        QVERIFY(Audit::check(db).whole());
    }

    // An imported line without a number gets a generated one: the report
    // lists the number it was posted under.
    void importedNumberTaken_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("posted"); // empty: refused
        // The file leaves the number empty, so the importer generates 001; that number is taken
        // just before posting, so the line moves to 002.
        QTest::newRow("generated") << QString() << QStringLiteral("XF20260310002");
        // A number read from the file counts as typed, so the clash refuses the line.
        QTest::newRow("from the file") << QStringLiteral("XF20260310001") << QString();
    }
    void importedNumberTaken()
    {
        QFETCH(QString, number);
        QFETCH(QString, posted);
        TestBook book;
        Database &db = book.db();
        setBalances(db, QStringLiteral("300"), QStringLiteral("0"));
        VoucherImport::beforePosting = [&](int) { takeNumbers(db, {QStringLiteral("XF20260310001")}); };
        VoucherImport::Options o;
        // With partial set, a refused line is reported in r.refused while r.error stays empty, as
        // the checks below expect.
        o.partial = true;
        const QByteArray csv = "日期,类型,单据编号,经手人,科目,金额\n2026-03-10,现金支出," + number.toUtf8()
                               + ",qorvu,房租,80\n";
        const VoucherImport::Result r = VoucherImport::run(db, csv, o);
        VoucherImport::beforePosting = {};
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        if (posted.isEmpty()) {
            QCOMPARE(r.posted.size(), 0);
            QCOMPARE(r.refused.size(), 1);
            QCOMPARE(r.refused[0].text(),
                     QStringLiteral("第2行（单据 XF20260310001）：") + PostingEngine::NumberTaken);
            QCOMPARE(countOf(db, QStringLiteral("customer_lsz_xj")), 0);
            return;
        }
        QCOMPARE(r.refused.size(), 0);
        QCOMPARE(r.posted.size(), 1);
        QCOMPARE(r.posted[0].number, posted);
        QCOMPARE(dump(db, QStringLiteral("select 单据编号 from customer_lsz_xj")), QStringList{posted});
    }

    // Every number of the day taken: the generated number has nowhere to go.
    void dayUsedUp()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, QStringLiteral("300"), QStringLiteral("0"));
        QStringList all;
        // The width of 3 only pads: 1 gives 001 and 1000 gives 1000, so every counter from 001 to
        // 9999 for the day is taken.
        for (int n = 1; n <= 9999; ++n)
            all << QStringLiteral("XF20260310%1").arg(n, 3, 10, QLatin1Char('0'));
        db.transaction([&] { takeNumbers(db, all); });
        FakeDialogs dialogs;
        Voucher v =
            lines(VoucherKind::CashExpense, Today, QStringLiteral("XF20260310001"), {{"房租", 50, "80"}});
        v.numberGenerated = true;
        QCOMPARE(PostingEngine(db, dialogs, Today).post(v).outcome, OkOutcome::Stopped);
        // The used-up message is prefixed by the voucher's date written as 2026-3-10.
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("2026-3-10 ") + PostingEngine::NumbersUsedUp});
        QCOMPARE(countOf(db, QStringLiteral("customer_lsz_xj")), 0);
    }

    // Two desks that both checked the date before either wrote: the later
    // day posted first keeps the earlier one out, as it would have at the
    // first check.
    void laterDayPostedMeanwhile_data()
    {
        QTest::addColumn<QString>("otherDate");
        QTest::addColumn<bool>("posts");
        // Another voucher on the same day as this one does not block it, so it posts.
        QTest::newRow("the same day") << QStringLiteral("2026-3-10") << true;
        // A voucher dated the 11th, written during the question, makes the 10th an earlier date
        // than the last voucher, so the post is stopped.
        QTest::newRow("a later day") << QStringLiteral("2026-3-11") << false;
    }
    void laterDayPostedMeanwhile()
    {
        QFETCH(QString, otherDate);
        QFETCH(bool, posts);
        TestBook book;
        Database &db = book.db();
        // The book is left unopened so the first-posting question gives the other desk its moment
        // to write.
        setBalances(db, QStringLiteral("300"), QStringLiteral("0"), false);
        Database other(QStringLiteral("other-desk"));
        QVERIFY(TestBook::openAgain(other, book.folder()));
        FakeDialogs dialogs;
        dialogs.onConfirm = [&] {
            other.exec(QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,pro)"
                                      " values(?,'XF20260311001','现金支出','zs')"),
                       {otherDate});
            // Cleared after the first call so the other desk inserts only once.
            dialogs.onConfirm = {};
        };
        const Voucher v =
            lines(VoucherKind::CashExpense, Today, QStringLiteral("XF20260310001"), {{"房租", 50, "80"}});
        const OkResult r = PostingEngine(db, dialogs, Today).post(v);
        other.close();
        QCOMPARE(r.outcome, posts ? OkOutcome::Posted : OkOutcome::Stopped);
        QCOMPARE(countOf(db, QStringLiteral("customer_lsz_xj")), posts ? 1 : 0);
        if (!posts) {
            QCOMPARE(dialogs.messages, QStringList{QStringLiteral("不允许单据日期小于上一笔单据日期！")});
            // A stop after the first-posting question still leaves the book unopened.
            QCOMPARE(setting(db, QStringLiteral("createion")), QStringLiteral("0"));
        }
    }
};

QTEST_MAIN(TestNumberConflicts)
#include "tst_numberconflicts.moc"
