// Closed periods stay closed: after a month-end or a year-end close nothing
// dated before the first open day is posted (from a window, a draft or an
// imported file) or reversed, also when the close came about meanwhile.
#include <QTest>

#include "vouchers/closedperiod.h"
#include "closing/monthclose.h"
#include "closing/yearclose.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/draftstore.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "vouchers/voucherimport.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {
// Fixed dates: MonthEnd ends the closed November, YearEnd ends the closed year, and Today lies
// after both.
const QDate Today(2026, 3, 10);
const QDate MonthEnd(2025, 11, 30);
const QDate YearEnd(2025, 12, 31);

// "month": November closed; "year": the year closed after November;
// "year only": the year closed without a month-end close before it.
void closeBook(TestBook &book, const QString &closes)
{
    FakeDialogs dialogs;
    // "month" runs only the month close, "year" runs the month close and then the year close,
    // "year only" runs only the year close, and "none" runs neither.
    if (closes.startsWith(QStringLiteral("month")) || closes == u"year")
        MonthClose(book.db(), dialogs)
            .close(QStringLiteral("十一月"), QDate(2025, 11, 1), MonthEnd, QStringLiteral("9527"));
    if (closes.startsWith(QStringLiteral("year")))
        YearClose(book.dm(), dialogs).close(QStringLiteral("2025年"), YearEnd, Today);
}

// A one-line cash expense of 80, numbered XF1 unless another number is given.
Voucher expense(const QDate &date, const QString &number = QStringLiteral("XF1"))
{
    return lines(VoucherKind::CashExpense, date, number, {{"房租", 50, "80"}});
}

qint64 count(Database &db, const char *table)
{
    // Counts the rows of the table through the alias n.
    return db.selectOne(QStringLiteral("select count(*) as n from ") + QLatin1String(table))
        .integer(QStringLiteral("n"));
}
} // namespace

class TestClosedPeriods : public QObject {
    Q_OBJECT
private slots:
    void firstOpenDay_data()
    {
        QTest::addColumn<QString>("closes");
        QTest::addColumn<QDate>("open");
        QTest::newRow("no close") << "none" << QDate();
        QTest::newRow("month") << "month" << QDate(2025, 12, 1);
        QTest::newRow("year after a month") << "year" << QDate(2026, 1, 1);
        QTest::newRow("year only") << "year only" << QDate(2026, 1, 1);
    }
    void firstOpenDay()
    {
        QFETCH(QString, closes);
        QFETCH(QDate, open);
        TestBook book;
        closeBook(book, closes);
        // value_or turns "no close" (no first open day) into a null date, so it can be compared
        // with the row's value.
        QCOMPARE(ClosedPeriod::firstOpenDay(book.db()).value_or(QDate()), open);
    }

    // Both sides of each boundary, by every way a voucher reaches the engine.
    void postingAroundTheCloses_data()
    {
        QTest::addColumn<QString>("closes");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("posts");
        QTest::addColumn<QString>("route"); // engine, draft (saved before the close), import
        // Each of the ten cases is generated once per route, giving thirty rows whose names end
        // with the route.
        for (const char *route : {"engine", "draft", "import"}) {
            auto row = [&](const char *name, const char *closes, QDate date, bool posts) {
                QTest::addRow("%s, %s", name, route) << closes << date << posts << route;
            };
            row("no close", "none", QDate(2025, 2, 1), true);
            row("month: the day before its end", "month", QDate(2025, 11, 29), false);
            row("month: its end", "month", MonthEnd, false);
            row("month: the day after", "month", QDate(2025, 12, 1), true);
            row("year: early in the closed year", "year", QDate(2025, 2, 1), false);
            row("year: after the last month-end", "year", QDate(2025, 12, 15), false);
            row("year: its end", "year", YearEnd, false);
            row("year: the day after", "year", QDate(2026, 1, 1), true);
            row("year only: its end", "year only", YearEnd, false);
            row("year only: the day after", "year only", QDate(2026, 1, 1), true);
        }
    }
    void postingAroundTheCloses()
    {
        QFETCH(QString, closes);
        QFETCH(QDate, date);
        QFETCH(bool, posts);
        QFETCH(QString, route);
        TestBook book;
        Database &db = book.db();
        setBalances(db, QStringLiteral("1000"), QStringLiteral("1000"));
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        std::optional<qint64> draft;
        if (route == u"draft")
            draft = engine.saveDraft(expense(date), std::nullopt).draftKey;
        closeBook(book, closes);
        // The settings are snapshotted after the close, so a refused post can be shown to leave
        // every setting as it was.
        const QString settings =
            dump(db, QStringLiteral("select setname,restr from setting order by setname")).join(u'\n');

        if (route == u"import") {
            VoucherImport::Options o;
            o.yes = true;
            const QByteArray csv = "日期,类型,单据编号,经手人,科目,金额\n"
                                   + date.toString(Qt::ISODate).toUtf8() + ",现金支出,XF1,qorvu,房租,80\n";
            const VoucherImport::Result r = VoucherImport::run(db, csv, o);
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
            QCOMPARE(r.posted.size(), posts ? 1 : 0);
            if (!posts) {
                QCOMPARE(r.refused.size(), 1);
                QCOMPARE(r.refused.first().text(),
                         QStringLiteral("第2行（单据 XF1）：") + ClosedPeriod::DateClosed);
            }
        } else {
            const OkResult r = engine.post(expense(date), draft);
            QCOMPARE(r.outcome, posts ? OkOutcome::Posted : OkOutcome::Stopped);
            QCOMPARE(dialogs.messages, posts ? QStringList() : QStringList{ClosedPeriod::DateClosed});
        }
        // Each posted voucher adds one row to each of the two tables, and a refused one adds none.
        QCOMPARE(count(db, "customer_lc"), posts ? 1 : 0);
        QCOMPARE(count(db, "customer_lsz_xj"), posts ? 1 : 0);
        if (!posts)
            QCOMPARE(
                dump(db, QStringLiteral("select setname,restr from setting order by setname")).join(u'\n'),
                settings);
    }

    // Another program closes the year while the gap question is up: the
    // check under the write lock refuses.
    void closedWhileAsking()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, QStringLiteral("1000"), QStringLiteral("1000"));
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        // A first voucher in the open December posts, so the next one raises the confirmation
        // during which the close happens.
        QCOMPARE(engine.post(expense(QDate(2025, 12, 1))).outcome, OkOutcome::Posted);
        // A second connection with its own name, on the same book folder, plays the program that
        // closes the year.
        Database other(QStringLiteral("closing-program"));
        QVERIFY(TestBook::openAgain(other, book.folder()));
        dialogs.onConfirm = [&] {
            // Moving lastjc to 2026-1-1 closes all of December while the question is up.
            other.exec(QStringLiteral("update setting set restr='2026-1-1' where setname='lastjc'"));
        };
        QCOMPARE(engine.post(expense(QDate(2025, 12, 20), QStringLiteral("XF2"))).outcome,
                 OkOutcome::Stopped);
        QCOMPARE(dialogs.confirmations.size(), 1);
        QCOMPARE(dialogs.messages, QStringList{ClosedPeriod::DateClosed});
        // Only the first voucher reached the tables.
        QCOMPARE(count(db, "customer_lc"), 1);
        QCOMPARE(count(db, "customer_lsz_xj"), 1);
        other.close();
    }

    // A voucher dated on the close's end is refused, one dated the day after
    // is not; before the confirmation, or under the write lock when the
    // close came about while the question was up.
    void reversalAroundTheCloses_data()
    {
        QTest::addColumn<QString>("closes");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("meanwhile");
        QTest::addColumn<bool>("reverses");
        for (const bool meanwhile : {false, true}) {
            const char *when = meanwhile ? ", meanwhile" : "";
            QTest::addRow("month: its end%s", when) << "month" << MonthEnd << meanwhile << false;
            QTest::addRow("month: the day after%s", when)
                << "month" << QDate(2025, 12, 1) << meanwhile << true;
            QTest::addRow("year: its end%s", when) << "year" << YearEnd << meanwhile << false;
            QTest::addRow("year: the day after%s", when) << "year" << QDate(2026, 1, 1) << meanwhile << true;
        }
    }
    void reversalAroundTheCloses()
    {
        QFETCH(QString, closes);
        QFETCH(QDate, date);
        QFETCH(bool, meanwhile);
        QFETCH(bool, reverses);
        TestBook book;
        Database &db = book.db();
        setBalances(db, QStringLiteral("1000"), QStringLiteral("1000"));
        FakeDialogs posting;
        // Posted before any close, with separate dialogs so that only the reversal's messages are
        // counted.
        const qint64 key = PostingEngine(db, posting, Today).post(expense(date)).postedKey;
        QVERIFY(key > 0);
        // What a year-end close leaves of the year (its vouchers go to the
        // archive; this one came in later): lastjc, and no month listed.
        auto close = [&] {
            // A month close runs for real. A year close is imitated by moving lastjc to the day
            // after YearEnd and emptying the month list.
            if (closes == u"month") {
                FakeDialogs d;
                MonthClose(db, d).close(QStringLiteral("十一月"), QDate(2025, 11, 1), MonthEnd,
                                        QStringLiteral("9527"));
            } else {
                Settings(db).setDate(QStringLiteral("lastjc"), YearEnd.addDays(1));
                db.exec(QStringLiteral("delete from customer_yjlist"));
            }
        };
        FakeDialogs dialogs;
        // With meanwhile set, the close runs inside the confirmation, so the check before the
        // question passes and the one under the write lock must refuse.
        if (meanwhile)
            dialogs.onConfirm = close;
        else
            close();
        const qint64 reversing = ReversalEngine(db, dialogs, Today).reverse(key);
        QCOMPARE(reversing > 0, reverses);
        QCOMPARE(dialogs.messages, reverses ? QStringList() : QStringList{ReversalEngine::InClosedPeriod});
        // A question is asked when the close comes meanwhile or when the reversal goes ahead. A
        // close made beforehand refuses before asking.
        QCOMPARE(dialogs.confirmations.size(), meanwhile || reverses ? 1 : 0);
        QCOMPARE(count(db, "customer_lc"), reverses ? 2 : 1);
        // The original's hr becomes 1 once reversed. It stays null, read as 0, when refused.
        QCOMPARE(dump(db, QStringLiteral("select coalesce(hr,0) from customer_lc where 编号=?"), {key}),
                 QStringList{reverses ? QStringLiteral("1") : QStringLiteral("0")});
    }
};

QTEST_GUILESS_MAIN(TestClosedPeriods)
#include "tst_closedperiods.moc"
