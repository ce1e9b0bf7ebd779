/*
 * Tests the desk registry kept in a book's customer_desks table. Each running program registers a
 * desk with begin, may keep it alive with beat and removes it with end; a desk silent for longer
 * than StaleSeconds no longer counts. All calls get explicit times offset from one fixed instant,
 * so liveness comes from the times passed in; only the bookTime test reads the real clock. Book
 * wraps a fresh TestBook with the desk schema in place, and its start aborts the run if a setup
 * desk is refused. Later tests cover the single hold taken for closing work, which blocks postings
 * from every other live desk.
 */
#include <QTest>
#include <QTimeZone>

#include "desks/desks.h"
#include "store/database.h"
#include "support/failingtrigger.h"
#include "support/testbook.h"

namespace {
// Fixed UTC instant that every test offsets with addSecs, so staleness depends only on the
// difference: Now.addSecs(StaleSeconds + 1) is one second past the limit for a desk started at
// Now.
const QDateTime Now(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC);

// Builds a Desk with id 0 and its two trailing members value-initialised; program defaults to the
// window program, so rows that differ only in program can be set against it.
Desks::Desk desk(const QString &no, const QString &name, const QString &computer,
                 const QString &program = QStringLiteral("dunvell"))
{
    return {0, no, name, computer, program, {}, {}};
}

struct Book {
    TestBook book;
    // Members initialise in declaration order, so book is fully built before this reference into
    // its database is taken.
    Database &db = book.db();
    // Every Desks call needs the desk tables, so each Book creates them once in its constructor.
    Book() { Desks::ensureSchema(db); }
    qint64 start(const Desks::Desk &d, const QDateTime &at = Now)
    {
        QString refusal;
        // begin gives the new desk's id, or no value with the reason written into refusal.
        const std::optional<qint64> id = Desks::begin(db, d, at, &refusal);
        // qFatal ends the whole test program, so a refused setup desk cannot let a test go on with
        // a desk missing.
        if (!id)
            qFatal("refused: %s", qPrintable(refusal));
        return *id;
    }
    // Counts stale rows as well as live ones, so a test can see whether begin cleared a stale
    // desk.
    int rows() { return int(db.selectOne("select count(*) as n from customer_desks").integer("n")); }
};
} // namespace

class TestDesks : public QObject {
    Q_OBJECT
private slots:
    // Each row is a second begin made after desk 0001 has started on the first computer. Only the
    // same user on the same computer with the same program, within StaleSeconds, is refused; the
    // command-line program counts as a separate desk.
    void sameUserOnSameComputerOnlyOnce_data()
    {
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("welcome");
        QTest::newRow("same user, same computer") << "0001"
                                                  << "前台电脑"
                                                  << "dunvell" << 10 << false;
        QTest::newRow("same user, another computer") << "0001"
                                                     << "财务电脑"
                                                     << "dunvell" << 10 << true;
        QTest::newRow("another user, same computer") << "0002"
                                                     << "前台电脑"
                                                     << "dunvell" << 10 << true;
        QTest::newRow("the command line beside the window") << "0001"
                                                            << "前台电脑"
                                                            << "dunvell-cli" << 10 << true;
        QTest::newRow("the first desk is gone") << "0001"
                                                << "前台电脑"
                                                << "dunvell" << Desks::StaleSeconds + 1 << true;
    }
    void sameUserOnSameComputerOnlyOnce()
    {
        QFETCH(QString, no);
        QFETCH(QString, computer);
        QFETCH(QString, program);
        QFETCH(int, secondsLater);
        QFETCH(bool, welcome);
        Book b;
        b.start(desk("0001", "张三", "前台电脑"));
        QString refusal;
        const auto id =
            Desks::begin(b.db, desk(no, "某人", computer, program), Now.addSecs(secondsLater), &refusal);
        QCOMPARE(id.has_value(), welcome);
        // A refusal text is set exactly when begin returns no id.
        QCOMPARE(refusal.isEmpty(), welcome);
        // The message names the person of the new desk and the computer, and it tells the user to
        // wait before retrying after a crash.
        if (!welcome)
            QCOMPARE(refusal, QString("某人已在前台电脑上登录，同一用户在同一台电脑上只能登录一次。"
                                      "（程序若是异常退出的，请一分半钟后再试。）"));
        // A desk that stopped beating is cleared by the next one that starts.
        QCOMPARE(b.rows(), secondsLater > Desks::StaleSeconds ? 1 : welcome ? 2 : 1);
    }

    // Where a lock elsewhere keeps a second such program out (a file book),
    // the same entry is a crashed run's own and is taken over.
    void takenOverAfterACrash()
    {
        Book b;
        b.start(desk("0001", "张三", "前台电脑"));
        QString refusal;
        // Only 5 seconds have passed, well inside StaleSeconds, so the takeover comes from the
        // trailing true and not from staleness; the row count stays at one.
        QVERIFY(Desks::begin(b.db, desk("0001", "张三", "前台电脑"), Now.addSecs(5), &refusal, true));
        QVERIFY(refusal.isEmpty());
        QCOMPARE(b.rows(), 1);
    }

    void othersAreNamed()
    {
        Book b;
        const qint64 me = b.start(desk("0001", "张三", "前台电脑"));
        // With only its own desk registered, nothing is in the way.
        QVERIFY(!Desks::refuseWhileOthersWork(b.db, me, Now, "月结"));
        const qint64 li = b.start(desk("0002", "李四", "财务电脑"));
        // A desk with an empty name is listed by its number in the refusal, as the expected text
        // shows.
        b.start(desk("0003", "", "仓库电脑", "dunvell-cli"));
        // The refusal has one line per other desk, in start order, then a closing line naming the
        // operation that was passed in.
        const auto refusal = Desks::refuseWhileOthersWork(b.db, me, Now.addSecs(5), "月结");
        QVERIFY(refusal);
        QCOMPARE(
            *refusal,
            QString("李四在财务电脑上登录中…\n0003在仓库电脑上登录中…\n月结只能在其他电脑都退出后进行。"));
        // Logged out or silent too long: no longer in the way.
        Desks::end(b.db, li);
        // others leaves out the asking desk and the ended desk, so only the nameless desk remains.
        QCOMPARE(Desks::others(b.db, me, Now.addSecs(5)).size(), 1);
        // The remaining desk started at Now; at StaleSeconds + 1 it has been silent too long and
        // no longer blocks.
        QVERIFY(!Desks::refuseWhileOthersWork(b.db, me, Now.addSecs(Desks::StaleSeconds + 1), "月结"));
    }

    void aCloseHoldsPostingsOff()
    {
        Book b;
        const qint64 zhang = b.start(desk("0001", "张三", "前台电脑"));
        const qint64 li = b.start(desk("0002", "李四", "财务电脑"));
        // No hold has been taken yet, so posting is allowed.
        QVERIFY(!Desks::postingRefusal(b.db, li, Now));
        // take returns no value on success and the refusal text otherwise.
        QVERIFY(!Desks::take(b.db, zhang, "月结", Now));
        QCOMPARE(Desks::postingRefusal(b.db, li, Now).value_or(QString()),
                 QString("张三在前台电脑上正在月结，这段时间不能过帐，请稍后再试。"));
        QVERIFY(!Desks::postingRefusal(b.db, zhang, Now)); // its own work goes on
        // While a hold exists, a second one is refused, even for a different operation.
        QCOMPARE(Desks::take(b.db, li, "年结", Now).value_or(QString()),
                 QString("张三在前台电脑上正在月结，请稍后再试。"));
        // The next line proves that releasing from a desk that does not own the hold leaves it in
        // place.
        Desks::release(b.db, li); // not its hold: nothing happens
        QVERIFY(Desks::postingRefusal(b.db, li, Now));
        Desks::release(b.db, zhang);
        QVERIFY(!Desks::postingRefusal(b.db, li, Now));
    }

    void aHoldOfADeskThatIsGoneCountsForNothing()
    {
        Book b;
        const qint64 zhang = b.start(desk("0001", "张三", "前台电脑"));
        const qint64 li = b.start(desk("0002", "李四", "财务电脑"));
        QVERIFY(!Desks::take(b.db, zhang, "月结", Now));
        // Just past the stale limit for both desks started at Now, so zhang's hold no longer
        // counts.
        const QDateTime later = Now.addSecs(Desks::StaleSeconds + 1);
        QVERIFY(!Desks::postingRefusal(b.db, li, later));
        // li now takes the hold itself, so it holds it from here on.
        QVERIFY(!Desks::take(b.db, li, "月结", later));
        // Logging out gives the hold back at once.
        Desks::end(b.db, li);
        QVERIFY(!Desks::postingRefusal(b.db, zhang, later));
    }

    void aDeskClearedWhileAwayComesBack()
    {
        Book b;
        Desks::Desk me = desk("0001", "张三", "前台电脑");
        me.since = Now;
        qint64 id = b.start(me);
        // beat returns true while the desk's row is still there.
        QVERIFY(Desks::beat(b.db, id, me, Now.addSecs(Desks::BeatSeconds)));
        // Another desk starting after a long silence clears this one.
        const QDateTime later = Now.addSecs(Desks::BeatSeconds + Desks::StaleSeconds + 1);
        b.start(desk("0002", "李四", "财务电脑"), later);
        const qint64 old = id;
        // When its row is gone, beat returns false, registers the desk again and writes the new id
        // into id.
        QVERIFY(!Desks::beat(b.db, id, me, later));
        QVERIFY(id != old);
        // An asking id of 0 excludes nobody, so both live desks are counted.
        QCOMPARE(Desks::others(b.db, 0, later).size(), 2);
    }

    // A start that fails midway leaves the list as it was: the gone desk
    // it would have cleared is still there.
    void failedStartChangesNothing()
    {
        Book b;
        b.start(desk("0001", "张三", "前台电脑"));
        // Makes every insert into customer_desks fail, so begin's own insert throws.
        failingTrigger(b.db, "no_desk", "before insert", "customer_desks");
        QString refusal;
        // The start time is past StaleSeconds, so desk 0001 would be cleared if begin's work were
        // kept.
        QVERIFY_THROWS_EXCEPTION(DbError, Desks::begin(b.db, desk("0002", "李四", "财务电脑"),
                                                       Now.addSecs(Desks::StaleSeconds + 1), &refusal));
        QCOMPARE(b.rows(), 1);
    }

    void schemaOnce()
    {
        Book b;
        // A second ensureSchema on a book that already has the schema adds nothing: the hold table
        // still has exactly one row.
        Desks::ensureSchema(b.db);
        QCOMPARE(b.db.selectOne("select count(*) as n from customer_deskhold").integer("n"), 1);
    }

    // Liveness is judged by the book's clock, in UTC whatever the session's zone.
    void theBookKeepsTheTime()
    {
        Book b;
        // A zone far from UTC is set on the session, so a result that followed the session zone
        // would show up.
        if (b.db.isPostgres())
            b.db.exec(QStringLiteral("set time zone 'Asia/Kathmandu'"));
        const QDateTime t = Desks::bookTime(b.db);
        QVERIFY(t.isValid());
        QCOMPARE(t.timeSpec(), Qt::UTC);
        // A minute's tolerance allows for the database clock being slightly off from the
        // machine's.
        QVERIFY(qAbs(t.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    }
};

QTEST_MAIN(TestDesks)
#include "tst_desks.moc"
