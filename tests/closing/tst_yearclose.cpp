/*
 * Drives YearClose over a test book and checks what one run leaves behind. Each archived table is
 * copied whole under a backup_<key>_ name, and the live tables are emptied except for the ledger
 * rows of partners still owing or owed. The year list and the closing settings are updated, and
 * leftover archive tables are cleaned up. Data-driven cases check that each validation stops the
 * close before anything is written. They also check that an exception thrown after any table, or
 * from a trigger on the year list insert, rolls the book back exactly. The helpers build the book
 * through MonthClose, so the year close has closed months to archive.
 */
#include <QtTest>

#include "closing/closeviewer.h"
#include "closing/monthclose.h"
#include "closing/monthundo.h"
#include "closing/yearclose.h"
#include "closingfixture.h"
#include "support/failingtrigger.h"
#include "support/schemadump.h"
#include "support/testbook.h"

using namespace ClosingFixture;

namespace {
// Every year close in this file is stamped with this date, and suggestedName also reads it.
const QDate ClosedOn(2008, 1, 5);

// Bundles the name, the end date text and the last close date as the start, always adding
// ClosedOn, so each test varies only the first three.
YearClose::Input input(const QString &name, const QString &end, const QDate &start)
{
    return {name, end, start, ClosedOn};
}

// A closed January and February on the golden book.
Golden twoClosedMonths(Database &db)
{
    // The same MonthClose object runs both closes, and secondMonth adds February's data in
    // between, so the February close has postings of its own.
    const Golden g = makeBook(db);
    FakeDialogs dialogs;
    MonthClose close(db, dialogs);
    close.run({QStringLiteral("一月"), QStringLiteral("2007-1-31"), QDate(2007, 1, 1), QStringLiteral("57")});
    secondMonth(db, g);
    close.run({QStringLiteral("二月"), QStringLiteral("2007-2-28"), QDate(2007, 2, 1), QStringLiteral("57")});
    // A draft dated after February is left unposted in customer_cg, and goldenYear expects it to
    // come through the year close unchanged.
    db.exec(QStringLiteral("insert into customer_cg(日期,单据编号,单据类型,pro) "
                           "values('2007-3-1','QT20070301001','收入单','cg')"));
    return g;
}

qint64 count(Database &db, const QString &table)
{
    // The table name is spliced in between double quotes rather than bound, since a placeholder
    // cannot name a table; the count comes back in column n.
    return db.selectOne(QStringLiteral("select count(*) as n from \"%1\"").arg(table))
        .integer(QStringLiteral("n"));
}
} // namespace

class TestYearClose : public QObject {
    Q_OBJECT
private slots:
    void goldenYear();
    void checksInOrder_data();
    void checksInOrder();
    void suggestedName();
    void failureLeavesBookUnchanged_data();
    void failureLeavesBookUnchanged();
};

void TestYearClose::goldenYear()
{
    TestBook book;
    Database &db = book.db();
    const Golden g = twoClosedMonths(db);
    // C buys on credit after February: the year ends with C owing and B owed.
    post(db, withPartner(VoucherKind::Income, QDate(2007, 3, 2), QStringLiteral("QT20070302001"), PartnerC,
                         g.c, QStringLiteral("现金"), QStringLiteral("0"), {{"租金收入", 42, "30"}}));
    // Snapshot of the ledger rows of B and C, taken after C's purchase; the close must leave
    // exactly these rows, in this order, in customer_lsz_wlfx.
    const QStringList kept = dump(db,
                                  QStringLiteral("select * from customer_lsz_wlfx where wldwid in (?,?) "
                                                 "order by 编号"),
                                  {g.b, g.c});
    // An archive of an earlier year, and leftovers of an old failed close.
    db.exec(QStringLiteral("insert into customer_backupyearlist(yearname,yearstart,yearend,tableahead) "
                           "values('2006年','2007-01-01','2007-12-31','2222222222')"));
    // The 2222222222 table belongs to the archive listed in the year list and must survive; the
    // 1111111111 table and the restore_ table have no year list row and are expected to be
    // dropped.
    db.execScript(QStringLiteral("create table backup_2222222222_customer_lc as select * from customer_lc;"
                                 "create table backup_1111111111_customer_lc as select * from customer_lc;"
                                 "create table restore_customer_lc as select * from customer_lc"));

    // Contents of each archived table before the close, compared below with its backup_<key>_
    // copy.
    QMap<QString, QStringList> before;
    for (const QString &t : YearClose::archivedTables())
        before[t] = dump(db, QStringLiteral("select * from ") + t);
    const QStringList drafts = dump(db, QStringLiteral("select * from customer_cg"));
    // customer_yjundo holds what the year's month closes would give back on
    // undo; the year-end close ends them and drops it.
    const auto schemaNow = [&] {
        // Leaves customer_yjundo out of the schema comparison, since it exists now and must be
        // gone afterwards.
        return schemaDump(db, QStringLiteral("customer_%"), {QStringLiteral("customer_yjundo")});
    };
    const QStringList schema = schemaNow();
    const QStringList partners = dump(db, QStringLiteral("select * from customer_wldw"));

    FakeDialogs dialogs;
    YearClose close(book.dm(), dialogs);
    QList<int> steps;
    // Records each step number as it is reported, to check that all seven arrive once and in
    // order.
    close.onStep = [&](int s) { steps << s; };
    const auto r =
        close.run(input(QStringLiteral("2007年"), QStringLiteral("2007-12-31"), QDate(2007, 3, 1)));
    // On failure the last dialog message is printed, which is where run reports why it stopped.
    QVERIFY2(r.done, qPrintable(dialogs.lastMessage()));
    QVERIFY(r.compacted);
    QVERIFY(book.dm().isConnected());
    // Seven steps, then a new period starting the day after the given end: 2007-12-31 gives
    // 2008-1-1.
    QCOMPARE(steps, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(r.newPeriodStart, QDate(2008, 1, 1));
    QCOMPARE(dialogs.confirmations,
             QStringList{QStringLiteral("年结算前请确定您已经做好了本年所有的月结算工作，继续吗？")});
    // The archive key is checked only for its shape: ten characters and no digit 9.
    QCOMPARE(r.key.size(), 10);
    QVERIFY(!r.key.contains(u'9'));

    // Every table archived whole; the archive holds exactly the rows before.
    for (const QString &t : YearClose::archivedTables())
        QCOMPARE(dump(db, QStringLiteral("select * from backup_%1_%2").arg(r.key, t)), before[t]);
    // Emptied, except the ledger rows of the partners still owing or owed.
    for (const QString &t : YearClose::archivedTables()) {
        // customer_lsz_wlfx alone keeps rows; its content is compared with the snapshot next.
        if (t != u"customer_lsz_wlfx")
            QCOMPARE(count(db, t), 0);
    }
    QCOMPARE(dump(db, QStringLiteral("select * from customer_lsz_wlfx order by 编号")), kept);
    // Grouping by partner with a numeric cast shows that only B and C remain, in numeric id order.
    QCOMPARE(
        dump(db,
             QStringLiteral(
                 "select wldwid from customer_lsz_wlfx group by wldwid order by cast(wldwid as integer)")),
        (QStringList{g.b, g.c}));
    // The drafts and the partner list must come through the close untouched.
    QCOMPARE(dump(db, QStringLiteral("select * from customer_cg")), drafts);
    QCOMPARE(dump(db, QStringLiteral("select * from customer_wldw")), partners);

    // The earlier archive row stays first, and the row appended after it carries r.key as its
    // table prefix.
    QCOMPARE(
        dump(db,
             QStringLiteral(
                 "select yearname,yearstart,yearend,tableahead from customer_backupyearlist order by rowid")),
        (QStringList{QStringLiteral("2006年|2007-01-01|2007-12-31|2222222222"),
                     QStringLiteral("2007年|2008-01-01|2008-12-31|") + r.key}));
    // lastjc moves to the new period start and jccount resets to 0.
    QCOMPARE(setting(db, QStringLiteral("lastjc")), QStringLiteral("2008-1-1"));
    QCOMPARE(setting(db, QStringLiteral("jccount")), QStringLiteral("0"));
    QCOMPARE(setting(db, QStringLiteral("yecash")), QStringLiteral("1194.50"));
    const QStringList tables = db.tables();
    // Among backup tables, only the archive listed in the year list survives; the unlisted
    // leftovers and customer_yjundo are gone.
    QVERIFY(tables.contains(QStringLiteral("backup_2222222222_customer_lc")));
    QVERIFY(!tables.contains(QStringLiteral("backup_1111111111_customer_lc")));
    QVERIFY(!tables.contains(QStringLiteral("restore_customer_lc")));
    QVERIFY(!tables.contains(QStringLiteral("customer_yjundo")));

    // The emptied tables keep their definitions, indexes and running keys.
    QCOMPARE(schemaNow(), schema);
    // Posts into the emptied voucher table; the expected key 8 holds only if the table's running
    // key survived the emptying.
    FakeDialogs postDialogs;
    const OkResult posted =
        PostingEngine(db, postDialogs, QDate(2008, 1, 2))
            .post(withPartner(VoucherKind::Income, QDate(2008, 1, 2), QStringLiteral("QT20080102001"),
                              PartnerB, g.b, QStringLiteral("现金"), QStringLiteral("10"),
                              {{"服务收入", 41, "10"}}));
    QCOMPARE(posted.outcome, OkOutcome::Posted);
    QCOMPARE(posted.postedKey, 8);

    // The archived year in the viewer.
    const auto years = CloseViewer::years(db);
    // Three years are listed, with the archived 2007年 last; years[0] has no closes.
    QCOMPARE(years.size(), 3);
    QCOMPARE(years[2].name, QStringLiteral("2007年"));
    const auto closes = CloseViewer::closes(db, years[2]);
    // Both month closes of 2007 move with it, and the second close's asset text opens with its
    // total of 7494.5.
    QCOMPARE(closes.size(), 2);
    QCOMPARE(closes[1].name, QStringLiteral("二月"));
    QCOMPARE(closes[1].assets.left(18), QStringLiteral("【 资产合计 】\t7494.5\t\r\n"));
    QVERIFY(CloseViewer::closes(db, years[0]).isEmpty());

    // A month name of the closed year and twelve closes are available again.
    MonthClose month(db, dialogs);
    // A month close reusing a month name of the archived year succeeds, and jccount counts it from
    // 0.
    QVERIFY(month.run({QStringLiteral("一月"), QStringLiteral("2008-1-31"), QDate(2008, 1, 1)}).done);
    QCOMPARE(setting(db, QStringLiteral("jccount")), QStringLiteral("1"));
    // Undone, the new year still starts where the year-end close put it.
    QVERIFY(MonthUndo::run(db, dialogs).done);
    QCOMPARE(setting(db, QStringLiteral("lastjc")), QStringLiteral("2008-1-1"));
    QCOMPARE(setting(db, QStringLiteral("jccount")), QStringLiteral("0"));
}

void TestYearClose::checksInOrder_data()
{
    // Each row trips one check, and the rows show which check comes first: the first row also has
    // no name, yet the date message wins because 2007-2-28 is before the start 2007-3-1.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("message");
    QTest::newRow("end before start") << ""
                                      << "2007-2-28" << true << "您设置的结束日期小于上次结算的日期，请检查";
    // An end of 2007-3-1 equals the start and passes the date check, so the empty name is what
    // gets reported.
    QTest::newRow("no name") << ""
                             << "2007-3-1" << true << "本年名称不能为空";
    QTest::newRow("name used") << "2006年"
                               << "2007-12-31" << true << "本年名称已存在";
    // A declined confirmation stops the close with no message at all.
    QTest::newRow("declined") << "2007年"
                              << "2007-12-31" << false << "";
}

void TestYearClose::checksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, end);
    QFETCH(bool, confirm);
    QFETCH(QString, message);
    TestBook book;
    Database &db = book.db();
    makeBook(db);
    // Year list row that makes 2006年 a name already in use.
    db.exec(QStringLiteral(
        "insert into customer_backupyearlist(yearname,tableahead) values('2006年','2222222222')"));
    const QStringList before = dumpBook(db);
    FakeDialogs dialogs;
    dialogs.defaultConfirm = confirm;
    // Every row must stop run, show at most the one expected message and leave every table as it
    // was.
    QVERIFY(!YearClose(book.dm(), dialogs).run(input(name, end, QDate(2007, 3, 1))).done);
    QCOMPARE(dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(dumpBook(db), before);
}

void TestYearClose::suggestedName()
{
    TestBook book;
    Database &db = book.db();
    // With an empty book the suggestion follows the year of ClosedOn; once the golden book exists,
    // it becomes 2007年.
    QCOMPARE(YearClose::suggestedName(db, ClosedOn), QStringLiteral("2008年"));
    makeBook(db);
    QCOMPARE(YearClose::suggestedName(db, ClosedOn), QStringLiteral("2007年"));
}

void TestYearClose::failureLeavesBookUnchanged_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("after the vouchers") << "customer_lc";
    QTest::newRow("after the partner ledger") << "customer_lsz_wlfx";
    QTest::newRow("after the bank journal") << "customer_lsz_bank";
    // An empty name matches no table in the hook, so this row fails instead through a trigger on
    // the year list insert.
    QTest::newRow("at the year list row (trigger)") << "";
}

void TestYearClose::failureLeavesBookUnchanged()
{
    QFETCH(QString, table);
    TestBook book;
    Database &db = book.db();
    twoClosedMonths(db);
    // A leftover archive table that is present in the book before the failing close.
    db.execScript(QStringLiteral("create table backup_1111111111_customer_lc as select * from customer_lc"));
    if (table.isEmpty())
        failingTrigger(db, QStringLiteral("fail"), QStringLiteral("before insert"),
                       QStringLiteral("customer_backupyearlist"));
    const QStringList before = dumpBook(db);
    FakeDialogs dialogs;
    YearClose close(book.dm(), dialogs);
    // afterTable runs after each table is handled, and throwing DbError there aborts the close
    // partway through.
    close.afterTable = [&](const QString &t) {
        if (t == table)
            throw DbError(QStringLiteral("injected"));
    };
    // The error must reach the caller, no transaction may stay open, and the book must match its
    // snapshot.
    QVERIFY_THROWS_EXCEPTION(
        DbError, close.run(input(QStringLiteral("2007年"), QStringLiteral("2007-12-31"), QDate(2007, 3, 1))));
    QVERIFY(!db.inTransaction());
    QCOMPARE(dumpBook(db), before);
}

// No widgets are involved, so no GUI application is created.
QTEST_GUILESS_MAIN(TestYearClose)
#include "tst_yearclose.moc"
