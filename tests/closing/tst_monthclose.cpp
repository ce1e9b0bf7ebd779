/*
 * Tests the month-end close on the fixture book. MonthClose::run checks its input and asks for
 * confirmation, then writes the statement texts, the partner balances, the sales table, a list row
 * and the lastjc and jccount settings. MonthUndo::run takes the latest close back out. Expected
 * statements are TAB-and-CRLF texts built with the fixture's text(), compared with
 * customer_yjbackup and read back through CloseViewer. Failures are injected through the afterPart
 * hook or a failing trigger, and whole-book dumps taken before and after show that a close or an
 * undo either completes or leaves every table as it was. Each test builds its own TestBook.
 */
#include <QtTest>

#include "closing/closeviewer.h"
#include "closing/monthclose.h"
#include "closing/monthundo.h"
#include "closing/salesstats.h"
#include "closing/yearclose.h"
#include "closingfixture.h"
#include "vouchers/reversalengine.h"
#include "support/failingtrigger.h"
#include "support/testbook.h"

using namespace ClosingFixture;

namespace {
// The sales table's own columns (a table on PostgreSQL has a hidden key too).
const QString StatsColumns = QStringLiteral("select spname,selfid,parentid,cs,xscount,xsjj,xsje,lr,xscounthj,"
                                            "xsjjhj,xsjehj,lrhj from customer_stats_xsybb order by rowid");

const QString JanuaryProfitLoss = text({
    "【 收入类 】\t600.00\t1600.00\t",
    "      【其它收入】\t\t120.00\t",
    "         【销售收入】\t\t\t",
    "              【零售】\t\t\t",
    "                     门店\"甲'\t300.00\t300.00\t",
    "         服务收入\t200.00\t250.50\t",
    "         租金收入\t100.00\t100.00\t",
    "         利息收入\t\t0.00\t",
    "         其他杂项收入\t\t0.00\t",
    "【 支出类 】\t955.50\t955.50\t",
    "      【费用支出】\t\t\t",
    "         采购支出\t800.00\t800.00\t",
    "         工资薪金\t150.00\t150.00\t",
    "         房租\t\t0.00\t",
    "         水电费\t\t0.00\t",
    "         办公费\t\t0.00\t",
    "         通讯费\t\t0.00\t",
    "         交通差旅费\t\t0.00\t",
    "         业务招待费\t\t0.00\t",
    "         税费\t\t0.00\t",
    "         银行手续费\t5.50\t5.50\t",
    "         维修费\t\t0.00\t",
    "         广告宣传费\t\t0.00\t",
    "         其他费用\t\t0.00\t",
    "【 利润 】\t-355.50\t-355.50\t",
});

// February holds only A's 50 of service income and the -2 refund line, so profit is 50 - (-2) = 52
// and the income cumulative is 1000 + 50 = 1050.
const QString FebruaryProfitLoss = text({
    "【 收入类 】\t50.00\t1050.00\t",
    "      【其它收入】\t\t120.00\t",
    "         【销售收入】\t\t\t",
    "              【零售】\t\t\t",
    "                     门店\"甲'\t\t0.00\t",
    "         服务收入\t50.00\t100.50\t",
    "         租金收入\t\t0.00\t",
    "         利息收入\t\t0.00\t",
    "         其他杂项收入\t\t0.00\t",
    "【 支出类 】\t-2.00\t2.00\t",
    "      【费用支出】\t\t\t",
    "         采购支出\t\t0.00\t",
    "         工资薪金\t\t0.00\t",
    "         房租\t\t0.00\t",
    "         水电费\t\t0.00\t",
    "         办公费\t\t0.00\t",
    "         通讯费\t\t0.00\t",
    "         交通差旅费\t\t0.00\t",
    "         业务招待费\t\t0.00\t",
    "         税费\t\t0.00\t",
    "         银行手续费\t-2.00\t2.00\t",
    "         维修费\t\t0.00\t",
    "         广告宣传费\t\t0.00\t",
    "         其他费用\t\t0.00\t",
    "【 利润 】\t52.00\t52.00\t",
});

// One subject id per statement line in the same order: 24 ids for the 24 lines above the profit
// line. 61 and 62 are the fixture's 零售 and store subjects.
const QString ProfitLossIds = text({"3",  "39", "40", "61", "62", "41", "42", "43", "44", "4",  "47", "48",
                                    "49", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "60"});

// Cash 1000 + 400 - 150 - 5.5 - 200 = 1044.5, and bank 5000 - 500 + 100 + 200 = 4800. The
// equipment is 3000 - 500 = 2500. The receivable is A's 500 less the 400 paid, and the payable is
// B's 800 less the 500 paid. Assets 1500 + 1044.5 + 4800 + 100 + 2500 = 9944.5, and net 9944.5 -
// 300 = 9644.5.
const QString JanuaryAssets = text({
    "【 资产合计 】\t9944.5\t",
    "      库存商品总值\t1500\t",
    "      现金\t1044.5\t",
    "      【银行存款】\t4800\t",
    "         工行\t\t",
    "      应收款\t100\t",
    "      【固定资产】\t\t",
    "         设备\t2500\t",
    "【 负债合计 】\t300\t",
    "      应付款\t300\t",
    "【 净资产 】\t9644.5\t",
});

// January as closes stored it before the statement named its totals.
const QString JanuaryAssetsFirstForm = text({
    "【 资产合计 】\t9644.5\t",
    "      库存商品总值\t1500\t",
    "      现金\t1044.5\t",
    "      【银行存款】\t4800\t",
    "         工行\t\t",
    "      应收款\t100\t",
    "      【固定资产】\t\t",
    "         设备\t2500\t",
    "【 负债合计 】\t\t",
    "      应付款\t300\t",
});

// No bank movement in February: the balance carried through the month.
const QString FebruaryAssets = text({
    "【 资产合计 】\t7494.5\t",
    "      库存商品总值\t1500\t",
    "      现金\t1194.5\t",
    "      【银行存款】\t4800\t",
    "         工行\t\t",
    "      应收款\t0\t",
    "      【固定资产】\t\t",
    "         设备\t0\t",
    "【 负债合计 】\t100\t",
    "      应付款\t100\t",
    "【 净资产 】\t7394.5\t",
});

// Builds a close request from a name, the end date as typed and the period start. The fourth field
// is the same "57" for every test.
MonthClose::Input input(const QString &name, const QString &end, const QDate &start)
{
    return {name, end, start, QStringLiteral("57")};
}

// Every table's rows with the engine's quoting, so that NULL, '' and 0 differ.
QStringList exactBook(Database &db, const QStringList &skip)
{
    // Each table becomes a "#name" line followed by one line per row.
    QStringList out;
    QStringList tables = db.tables();
    tables.sort();
    for (const QString &t : tables) {
        if (t.startsWith(QStringLiteral("sqlite_")) || skip.contains(t))
            continue;
        QStringList columns;
        // quote() on SQLite and quote_nullable() on PostgreSQL write NULL bare and text in quotes,
        // so a NULL, an empty string and a 0 give three different strings.
        for (const QString &c : db.columns(t))
            columns << (db.isPostgres() ? QStringLiteral("quote_nullable(\"%1\")")
                                        : QStringLiteral("quote(\"%1\")"))
                           .arg(c);
        // An empty row order leaves the select without an order by.
        const QString order = db.rowOrder(t);
        out << u'#' + t;
        // The quoted columns are joined in SQL with a '|' between them, so each row comes back as
        // one string.
        out << dump(db, QStringLiteral("select %1 from \"%2\"%3")
                            .arg(columns.join(QStringLiteral("||'|'||")), t,
                                 order.isEmpty() ? QString() : QStringLiteral(" order by ") + order));
    }
    return out;
}

} // namespace

class TestMonthClose : public QObject {
    Q_OBJECT
private slots:
    void goldenTwoMonths();
    void periodStartOfTheFirstClose();
    void checksInOrder_data();
    void checksInOrder();
    void twelfthCloseAcceptedThirteenthRefused();
    void oneDayPeriodAndPostingAfterTheClose();
    void emptyPeriod();
    void cashAtTheEndOfThePeriodByDate();
    void gaugeAdvancesPerAssetRow();
    void failureLeavesBookUnchanged_data();
    void failureLeavesBookUnchanged();
    void undoRestoresTheBook();
    void undoRefusedWithoutClose();
    void undoFailingMidwayKeepsTheClose();
    void undoGivesBackTheBookExactly_data();
    void undoGivesBackTheBookExactly();
    void viewerTables();
};

void TestMonthClose::goldenTwoMonths()
{
    TestBook book;
    Database &db = book.db();
    const Golden g = makeBook(db);
    FakeDialogs dialogs;
    MonthClose close(db, dialogs);
    // Rent paid and reversed within January: neither counts.
    post(db, lines(VoucherKind::CashExpense, QDate(2007, 1, 20), QStringLiteral("XF20070120001"),
                   {{"房租", 50, "80"}}));
    // The highest journal number is the rent just posted, reversed within January.
    FakeDialogs reversalDialogs;
    QVERIFY(
        ReversalEngine(db, reversalDialogs, QDate(2007, 1, 25))
            .reverse(db.selectOne(QStringLiteral("select max(编号) as k from customer_lc")).integer("k")));

    const QDate jan1(2007, 1, 1);
    // No close has been made yet, so the period starts at the opendate of 2007-1-1 set by
    // makeBook.
    QCOMPARE(MonthClose::periodStart(db, QDate(2007, 3, 1)), jan1);
    const auto first = close.run(input(QStringLiteral("一月"), QStringLiteral("2007-1-31"), jan1));
    QVERIFY2(first.done, qPrintable(dialogs.lastMessage()));
    QCOMPARE(first.newPeriodStart, QDate(2007, 2, 1));
    // A valid request asks exactly one confirmation before writing.
    QCOMPARE(dialogs.confirmations, QStringList{QStringLiteral("请再次确定进行月结算操作。")});

    const auto janRow = db.selectOne(QStringLiteral("select * from customer_yjbackup"));
    QCOMPARE(janRow.text(QStringLiteral("syb_backup")), JanuaryProfitLoss);
    QCOMPARE(janRow.text(QStringLiteral("zcb_backup")), JanuaryAssets);
    QCOMPARE(janRow.text(QStringLiteral("syb_kmidlist")), ProfitLossIds);
    QCOMPARE(janRow.text(QStringLiteral("zc_gdzclist")), QStringLiteral("63\r\n"));
    // A owes 500 - 400 = 100, the payable to B is 800 - 500 = 300, and C paid its 100 in full.
    QCOMPARE(
        dump(db, QStringLiteral("select 单位全名,应收款,应付款,wldwid from customer_wlz")),
        (QStringList{PartnerA + QStringLiteral("|100|0|") + g.a, PartnerB + QStringLiteral("|0|300|") + g.b,
                     PartnerC + QStringLiteral("|0|0|") + g.c}));
    // P1: 3 + 1 = 4 units, 30 + 10 = 40 and profit 9 + 3 = 12, named after its first row. P2's row
    // with hr 1 is left out, so it has 2 units. Totals: 6 units, 65 and 17, with an average price
    // of 65 / 6 = 10.83.
    const QStringList janStats{QStringLiteral("甲商品|P1|C1|server|4|10|40|12|4|10|40|12"),
                               QStringLiteral("乙服务|P2|C2|customer|2|12.5|25|5|2|12.5|25|5"),
                               QStringLiteral("合计|-|-|hj|6|10.83|65|17||||17")};
    QCOMPARE(dump(db, StatsColumns), janStats);
    // Each close also keeps its own copy of the sales table, named after start and end with '#'
    // between the parts.
    QCOMPARE(dump(db, QStringLiteral("select * from \"customer_yjxsybb_2007#1#1_2007#1#31\"")), janStats);
    // lastjc becomes the day after the end, and jccount counts closes.
    QCOMPARE(setting(db, QStringLiteral("lastjc")), QStringLiteral("2007-2-1"));
    QCOMPARE(setting(db, QStringLiteral("jccount")), QStringLiteral("1"));

    secondMonth(db, g);
    // February is closed late, after a bank charge of March was posted.
    Voucher march = lines(VoucherKind::CashExpense, QDate(2007, 3, 5), QStringLiteral("XF20070305001"),
                          {{"银行手续费", 57, "7"}});
    march.account = QStringLiteral("银行存款");
    // This bank charge is dated after February's end, so February's bank balance must not include
    // it.
    post(db, march);
    const QString feb = QStringLiteral("二月\"'");
    // A name holding both quote characters checks that it is passed as a value and not pasted into
    // SQL.
    const auto second = close.run(input(feb, QStringLiteral("2007-2-28"), first.newPeriodStart));
    QVERIFY2(second.done, qPrintable(dialogs.lastMessage()));
    QCOMPARE(
        dump(db, QStringLiteral("select monthname,istartdate,ienddate,xsybbtablename from customer_yjlist")),
        (QStringList{QStringLiteral("一月|2007-1-1|2007-1-31|customer_yjxsybb_2007#1#1_2007#1#31"),
                     feb + QStringLiteral("|2007-2-1|2007-2-28|customer_yjxsybb_2007#2#1_2007#2#28")}));
    const Rows rows = db.select(QStringLiteral("select * from customer_yjbackup"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].text(QStringLiteral("idatename")), feb);
    QCOMPARE(rows[1].text(QStringLiteral("idatestart")), QStringLiteral("2007-2-1"));
    QCOMPARE(rows[1].text(QStringLiteral("idateend")), QStringLiteral("2007-2-28"));
    QCOMPARE(rows[1].text(QStringLiteral("syb_backup")), FebruaryProfitLoss);
    // Cash 1044.5 + 150 = 1194.5. Bank stays 4800 without the March charge, and the equipment
    // shows 0 for a month without movement. Assets 1500 + 1194.5 + 4800 = 7494.5, less the 100
    // payable, gives 7394.5.
    QCOMPARE(rows[1].text(QStringLiteral("zcb_backup")), FebruaryAssets);
    QCOMPARE(rows[0].text(QStringLiteral("syb_backup")), JanuaryProfitLoss);
    // All sales lines are dated in January, so February's copy holds only the total row.
    QCOMPARE(dump(db, QStringLiteral("select * from \"customer_yjxsybb_2007#2#1_2007#2#28\"")),
             QStringList{QStringLiteral("合计|-|-|hj|0|0|0|0||||0")});
    QCOMPARE(dump(db, QStringLiteral("select 应收款,应付款 from customer_wlz")),
             (QStringList{QStringLiteral("0|100"), QStringLiteral("0|0"), QStringLiteral("0|0")}));
    QCOMPARE(setting(db, QStringLiteral("lastjc")), QStringLiteral("2007-3-1"));
    // The 9 journal rows counted next are makeBook's five vouchers, the rent, its reversal, A's
    // February payment and the March charge.
    QCOMPARE(setting(db, QStringLiteral("jccount")), QStringLiteral("2"));
    // No journal row was touched.
    QCOMPARE(
        db.selectOne(QStringLiteral("select count(*) as n from customer_lc")).integer(QStringLiteral("n")),
        9);
}

void TestMonthClose::periodStartOfTheFirstClose()
{
    TestBook book;
    Database &db = book.db();
    const QDate today(2007, 3, 1);
    // Before makeBook, the date passed in comes back as the period start.
    QCOMPARE(MonthClose::periodStart(db, today), today);
    makeBook(db);
    // The first posting happened on the 15th, with vouchers dated from the 5th.
    Settings(db).set(QStringLiteral("opendate"), QStringLiteral("2007-1-15"));
    // The period starts on the earlier of opendate and the first voucher date; makeBook's first
    // voucher is dated 2007-1-5.
    QCOMPARE(MonthClose::periodStart(db, today), QDate(2007, 1, 5));
    Settings(db).set(QStringLiteral("opendate"), QStringLiteral("2007-1-2"));
    // With opendate earlier than every voucher, opendate wins.
    QCOMPARE(MonthClose::periodStart(db, today), QDate(2007, 1, 2));
    Settings(db).set(QStringLiteral("lastjc"), QStringLiteral("2007-2-1"));
    // Once lastjc is set, it decides the start over both.
    QCOMPARE(MonthClose::periodStart(db, today), QDate(2007, 2, 1));
}

void TestMonthClose::checksInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << ""
                             << "x"
                             << "0"
                             << "本月份名称不能为空。";
    QTest::newRow("not a date") << "三月"
                                << "2007-2-30"
                                << "0"
                                << "日期输入错误，请检查。";
    QTest::newRow("before start") << "三月"
                                  << "2007-2-28"
                                  << "0"
                                  << "结算日期不能小于本月开始日期。";
    QTest::newRow("本月") << "本月"
                          << "2007-3-31"
                          << "0"
                          << "请不要使用类似:本月 的关键名称";
    QTest::newRow("name used") << "一月"
                               << "2007-3-31"
                               << "0"
                               << "该月名称已存在";
    QTest::newRow("twelve done") << "三月"
                                 << "2007-3-31"
                                 << "12"
                                 << "一年中只能做12次月结算";
}

void TestMonthClose::checksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, end);
    QFETCH(QString, count);
    QFETCH(QString, message);
    TestBook book;
    Database &db = book.db();
    setBalances(db, QStringLiteral("0"), QStringLiteral("0"));
    // The list row makes 一月 a name already used.
    db.exec(QStringLiteral(
        "insert into customer_yjlist(monthname,istartdate,ienddate) values('一月','2007-1-1','2007-1-31')"));
    Settings(db).set(QStringLiteral("jccount"), count);
    const QStringList before = dumpBook(db);
    FakeDialogs dialogs;
    QVERIFY(!MonthClose(db, dialogs).run(input(name, end, QDate(2007, 3, 1))).done);
    // Exactly one message and no confirmation: every check runs before the question.
    QCOMPARE(dialogs.messages, QStringList{message});
    QVERIFY(dialogs.confirmations.isEmpty());
    QCOMPARE(dumpBook(db), before);
}

void TestMonthClose::twelfthCloseAcceptedThirteenthRefused()
{
    TestBook book;
    Database &db = book.db();
    setBalances(db, QStringLiteral("0"), QStringLiteral("0"));
    // With 11 closes done the twelfth is allowed, and the count then refuses the next.
    Settings(db).set(QStringLiteral("jccount"), QStringLiteral("11"));
    FakeDialogs dialogs;
    MonthClose close(db, dialogs);
    QVERIFY(
        close.run(input(QStringLiteral("十一月"), QStringLiteral("2007-11-30"), QDate(2007, 11, 1))).done);
    QCOMPARE(setting(db, QStringLiteral("jccount")), QStringLiteral("12"));
    QVERIFY(
        !close.run(input(QStringLiteral("十二月"), QStringLiteral("2007-12-31"), QDate(2007, 12, 1))).done);
    QCOMPARE(dialogs.lastMessage(), QStringLiteral("一年中只能做12次月结算"));
    // Cancelling the confirmation writes nothing either.
    Settings(db).set(QStringLiteral("jccount"), QStringLiteral("0"));
    const QStringList before = dumpBook(db);
    // The fake dialog answers no to the next question.
    dialogs.confirmAnswers = {false};
    QVERIFY(
        !close.run(input(QStringLiteral("十二月"), QStringLiteral("2007-12-31"), QDate(2007, 12, 1))).done);
    QCOMPARE(dumpBook(db), before);
}

void TestMonthClose::oneDayPeriodAndPostingAfterTheClose()
{
    TestBook book;
    Database &db = book.db();
    const Golden g = makeBook(db);
    FakeDialogs dialogs;
    MonthClose close(db, dialogs);
    const QDate start(2007, 1, 14);
    // The end must not fall before the start; equal dates give a one-day period.
    QVERIFY(!close.run(input(QStringLiteral("前一天"), QStringLiteral("2007-1-13"), start)).done);
    QCOMPARE(dialogs.lastMessage(), QStringLiteral("结算日期不能小于本月开始日期。"));
    QVERIFY(close.run(input(QStringLiteral("一天"), QStringLiteral("2007-1-14"), start)).done);
    // lastjc is the day after the single day closed.
    QCOMPARE(setting(db, QStringLiteral("lastjc")), QStringLiteral("2007-1-15"));

    // Posting is refused on the last closed day and accepted the day after.
    auto voucher = [&](const QDate &d, const char *no) {
        return withPartner(VoucherKind::Income, d, QString::fromLatin1(no), PartnerA, g.a,
                           QStringLiteral("现金"), QStringLiteral("10"), {{"服务收入", 41, "10"}});
    };
    FakeDialogs postDialogs;
    // A voucher dated on the last closed day is stopped with a message.
    QCOMPARE(PostingEngine(db, postDialogs, QDate(2007, 1, 14))
                 .post(voucher(QDate(2007, 1, 14), "QT20070114001"))
                 .outcome,
             OkOutcome::Stopped);
    QCOMPARE(postDialogs.lastMessage(), QStringLiteral("单据日期不能小于或等于最后一次结算的日期"));
    QCOMPARE(PostingEngine(db, postDialogs, QDate(2007, 1, 15))
                 .post(voucher(QDate(2007, 1, 15), "QT20070115001"))
                 .outcome,
             OkOutcome::Posted);
}

void TestMonthClose::emptyPeriod()
{
    TestBook book;
    Database &db = book.db();
    makeBook(db);
    FakeDialogs dialogs;
    // close() is called directly, without run()'s checks or question, on a June holding none of
    // the fixture's postings.
    const MonthSnapshots s =
        MonthClose(db, dialogs)
            .close(QStringLiteral("空"), QDate(2007, 6, 1), QDate(2007, 6, 30), QStringLiteral("9527"));
    for (const QStringList &row : s.profitLoss) {
        // Heading rows, marked by 【, show 0.00 for the period, and detail rows leave it empty.
        if (row[0].startsWith(u'【'))
            QVERIFY2(row[1].endsWith(QStringLiteral(".00")), qPrintable(row.join(u'|')));
        else
            QVERIFY2(row[1].isEmpty(), qPrintable(row.join(u'|')));
    }
    QCOMPARE(s.profitLoss.first()[1], QStringLiteral("0.00"));
    QCOMPARE(s.profitLoss.last(),
             (QStringList{QStringLiteral("【 利润 】"), QStringLiteral("0.00"), QStringLiteral("0.00")}));
    QCOMPARE(dump(db, StatsColumns), QStringList{QStringLiteral("合计|-|-|hj|0|0|0|0||||0")});
    // Cash and bank carry their balances through a month without movement.
    QCOMPARE(s.assets[2], (QStringList{QStringLiteral("      现金"), QStringLiteral("1044.5")}));
    QCOMPARE(s.assets[3], (QStringList{QStringLiteral("      【银行存款】"), QStringLiteral("4800")}));
}

// A reversal written after the period carries its original's date: the
// period's last row in table order then holds a later balance.
void TestMonthClose::cashAtTheEndOfThePeriodByDate()
{
    TestBook book;
    Database &db = book.db();
    makeBook(db);
    // The February rent moves cash after January, so the last row in table order holds a balance
    // 1000 lower.
    post(db, lines(VoucherKind::CashExpense, QDate(2007, 2, 3), QStringLiteral("XF20070203001"),
                   {{"房租", 50, "1000"}}));
    const qint64 january =
        db.selectOne(QStringLiteral("select 编号 from customer_lc where 单据编号='XF20070107001'"))
            .integer(QStringLiteral("编号"));
    FakeDialogs dialogs;
    // The reversal of January's cash expense of 150 + 5.5 is made on Feb 5 but carries the Jan 7
    // date.
    QVERIFY(ReversalEngine(db, dialogs, QDate(2007, 2, 5)).reverse(january) > 0);
    const MonthSnapshots s =
        MonthClose(db, dialogs)
            .close(QStringLiteral("一月"), QDate(2007, 1, 1), QDate(2007, 1, 31), QStringLiteral("57"));
    // 1044.5 on hand at the end of January, and the 155.5 given back.
    QCOMPARE(s.assets[2], (QStringList{QStringLiteral("      现金"), QStringLiteral("1200")}));
    QCOMPARE(s.assets[3], (QStringList{QStringLiteral("      【银行存款】"), QStringLiteral("4800")}));
}

void TestMonthClose::gaugeAdvancesPerAssetRow()
{
    TestBook book;
    Database &db = book.db();
    makeBook(db);
    FakeDialogs dialogs;
    MonthClose close(db, dialogs);
    QList<QPair<int, int>> steps;
    // onStep reports progress as a count done and a total.
    close.onStep = [&](int done, int total) { steps.append({done, total}); };
    const MonthSnapshots s =
        close.close(QStringLiteral("一月"), QDate(2007, 1, 1), QDate(2007, 1, 31), QStringLiteral("57"));
    const int rows = int(s.assets.size());
    // The fixture's asset statement has 11 lines, the same count as JanuaryAssets.
    QCOMPARE(rows, 11);
    QCOMPARE(steps.size(), rows);
    // One step per asset row, in order, from (1, 11) to (11, 11).
    for (int i = 0; i < rows; ++i)
        QCOMPARE(steps[i], qMakePair(i + 1, rows));
}

void TestMonthClose::failureLeavesBookUnchanged_data()
{
    QTest::addColumn<QString>("part");
    // Each named part makes afterPart throw once that part is written. The empty row instead fails
    // the insert of the list row through a trigger.
    QTest::newRow("after the statements") << "assets";
    QTest::newRow("after the sales table") << "salesstats";
    QTest::newRow("after the settings") << "settings";
    QTest::newRow("at the list row (trigger)") << "";
}

void TestMonthClose::failureLeavesBookUnchanged()
{
    QFETCH(QString, part);
    TestBook book;
    Database &db = book.db();
    makeBook(db);
    // An existing partner row shows that the refill of customer_wlz is rolled back too.
    db.exec(QStringLiteral("insert into customer_wlz(单位全名,应收款,应付款,wldwid) values('旧',1,0,'1')"));
    if (part.isEmpty())
        failingTrigger(db, QStringLiteral("fail"), QStringLiteral("before insert"),
                       QStringLiteral("customer_yjlist"));
    const QStringList before = dumpBook(db);
    FakeDialogs dialogs;
    MonthClose close(db, dialogs);
    // The hook is called with each part's name as the close goes on.
    close.afterPart = [&](const char *p) {
        if (part == QLatin1String(p))
            throw DbError(QStringLiteral("injected"));
    };
    QVERIFY_THROWS_EXCEPTION(
        DbError, close.run(input(QStringLiteral("一月"), QStringLiteral("2007-1-31"), QDate(2007, 1, 1))));
    QCOMPARE(dumpBook(db), before);
    // The failed close leaves no transaction open on the connection.
    QVERIFY(!db.inTransaction());
}

void TestMonthClose::undoRestoresTheBook()
{
    TestBook book;
    Database &db = book.db();
    makeBook(db);
    FakeDialogs dialogs;
    MonthClose close(db, dialogs);
    // customer_wlz is a report's work table, refilled by every use.
    // The operation log only grows: the closes and the undo stay recorded.
    const QStringList work{QStringLiteral("customer_wlz"), QStringLiteral("customer_czrz")};
    const QStringList neverClosed = dumpBook(db, work);
    QVERIFY(close.run(input(QStringLiteral("一月"), QStringLiteral("2007-1-31"), QDate(2007, 1, 1))).done);
    const QStringList afterJanuary = dumpBook(db, work);
    QVERIFY(close.run(input(QStringLiteral("二月"), QStringLiteral("2007-2-28"), QDate(2007, 2, 1))).done);

    dialogs.confirmations.clear();
    // Undo takes out the latest close, February.
    const auto undone = MonthUndo::run(db, dialogs);
    QVERIFY(undone.done);
    // The start of the undone period comes back, so the next close starts there again.
    QCOMPARE(undone.periodStart, QDate(2007, 2, 1));
    QVERIFY(dialogs.confirmations.first().contains(QStringLiteral("二月")));
    QCOMPARE(dialogs.lastMessage(), QStringLiteral("月结算已撤消。"));
    QCOMPARE(dumpBook(db, work), afterJanuary);
    // The undo writes its own log row of kind 月结 naming the close.
    QCOMPARE(dump(db, QStringLiteral("select kind,object from customer_czrz order by 编号 desc limit 1")),
             QStringList{QStringLiteral("月结|二月")});

    // The first close of a book never closed: lastjc is empty again.
    QVERIFY(MonthUndo::run(db, dialogs).done);
    QCOMPARE(dumpBook(db, work), neverClosed);
    // lastjc is empty again.
    QCOMPARE(setting(db, QStringLiteral("lastjc")), QString());
}

void TestMonthClose::undoRefusedWithoutClose()
{
    TestBook book;
    FakeDialogs dialogs;
    const QStringList before = dumpBook(book.db());
    // Without any close, undo only shows its message and changes nothing.
    QVERIFY(!MonthUndo::run(book.db(), dialogs).done);
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("没有可以撤消的月结算。")});
    QCOMPARE(dumpBook(book.db()), before);
    // Declining the question keeps the close.
    Database &db = book.db();
    setBalances(db, QStringLiteral("0"), QStringLiteral("0"));
    QVERIFY(MonthClose(db, dialogs)
                .run(input(QStringLiteral("一月"), QStringLiteral("2007-1-31"), QDate(2007, 1, 1)))
                .done);
    dialogs.confirmAnswers = {false};
    QVERIFY(!MonthUndo::run(db, dialogs).done);
    // After the question is declined, the January close is still the latest.
    QVERIFY(MonthUndo::latest(db).has_value());
}

void TestMonthClose::undoFailingMidwayKeepsTheClose()
{
    TestBook book;
    Database &db = book.db();
    makeBook(db);
    FakeDialogs dialogs;
    QVERIFY(MonthClose(db, dialogs)
                .run(input(QStringLiteral("一月"), QStringLiteral("2007-1-31"), QDate(2007, 1, 1)))
                .done);
    // The list row goes first, the statements after it.
    failingTrigger(db, QStringLiteral("fail"), QStringLiteral("before delete"),
                   QStringLiteral("customer_yjbackup"));
    const QStringList before = dumpBook(db);
    QVERIFY_THROWS_EXCEPTION(DbError, MonthUndo::run(db, dialogs));
    QVERIFY(!db.inTransaction());
    // The list row deleted before the failure is back, so the whole undo was rolled back.
    QCOMPARE(dumpBook(db), before);
}

void TestMonthClose::undoGivesBackTheBookExactly_data()
{
    // The state of the book before the close that is undone: nothing closed, January closed, or a
    // year-end close made after January.
    QTest::addColumn<QString>("before");
    QTest::newRow("first close") << "";
    QTest::newRow("second close") << "january";
    QTest::newRow("after a year-end close") << "year";
}

// Close and undo: every table as before, the operation log aside. The
// partner balances hold what the reconciliation window last left there.
void TestMonthClose::undoGivesBackTheBookExactly()
{
    QFETCH(QString, before);
    TestBook book;
    Database &db = book.db();
    makeBook(db);
    FakeDialogs dialogs;
    QDate start(2007, 1, 1);
    QString end = QStringLiteral("2007-1-31");
    if (before == u"january") {
        QVERIFY(MonthClose(db, dialogs).run(input(QStringLiteral("一月"), end, start)).done);
        start = QDate(2007, 2, 1);
        end = QStringLiteral("2007-2-28");
    } else if (before == u"year") {
        QVERIFY(MonthClose(db, dialogs).run(input(QStringLiteral("一月"), end, start)).done);
        // After the year-end close, the close that is undone covers January 2008.
        QVERIFY(YearClose(book.dm(), dialogs)
                    .run({QStringLiteral("2007年"), QStringLiteral("2007-12-31"), QDate(2007, 2, 1),
                          QDate(2008, 1, 5)})
                    .done);
        start = QDate(2008, 1, 1);
        end = QStringLiteral("2008-1-31");
    }
    db.exec(QStringLiteral("delete from customer_wlz"));
    // A partner table that no partner row produces must still come back unchanged after the undo.
    db.exec(QStringLiteral(
        "insert into customer_wlz(单位全名,应收款,应付款,wldwid) values('全部往来',12.5,0,'7')"));
    // Each close and undo adds a log row, so the log is left out of the before-and-after
    // comparison.
    const QStringList log{QStringLiteral("customer_czrz")};
    const QStringList was = exactBook(db, log);
    QVERIFY(MonthClose(db, dialogs).run(input(QStringLiteral("本期"), end, start)).done);
    QVERIFY(exactBook(db, log) != was);
    // An undo that fails midway leaves the close in place.
    const QStringList closed = exactBook(db, {});
    // The trigger makes the undo fail when it writes the settings.
    failingTrigger(db, QStringLiteral("fail"), QStringLiteral("before update"), QStringLiteral("setting"));
    QVERIFY_THROWS_EXCEPTION(DbError, MonthUndo::run(db, dialogs));
    dropTrigger(db, QStringLiteral("fail"), QStringLiteral("setting"));
    // This comparison includes the log, so the failed undo wrote no log row either.
    QCOMPARE(exactBook(db, {}), closed);
    QVERIFY(MonthUndo::run(db, dialogs).done);
    QCOMPARE(exactBook(db, log), was);
}

void TestMonthClose::viewerTables()
{
    TestBook book;
    Database &db = book.db();
    makeBook(db);
    FakeDialogs dialogs;
    QVERIFY(MonthClose(db, dialogs)
                .run(input(QStringLiteral("一月"), QStringLiteral("2007-1-31"), QDate(2007, 1, 1)))
                .done);
    // The single January close gives one year holding one close.
    const auto years = CloseViewer::years(db);
    QCOMPARE(years.size(), 1);
    const auto closes = CloseViewer::closes(db, years[0]);
    QCOMPARE(closes.size(), 1);
    const StatementTable pl = CloseViewer::profitLoss(closes[0], QStringLiteral("公司"));
    // The title joins the company name passed in, the close's name and its dates.
    QCOMPARE(pl.title, QStringLiteral("公司  损益表  一月（2007-1-1 至 2007-1-31）"));
    QCOMPARE(pl.headings,
             (QStringList{QStringLiteral("项目"), QStringLiteral("本期金额"), QStringLiteral("累计金额")}));
    // The 24 lines above the profit line become rows, and the profit line becomes the totals.
    QCOMPARE(pl.rows.size(), 24);
    QCOMPARE(pl.rows[4], (QStringList{QStringLiteral("                     门店\"甲'"),
                                      QStringLiteral("300.00"), QStringLiteral("300.00")}));
    QCOMPARE(pl.totals, (QStringList{QStringLiteral("【 利润 】"), QStringLiteral("-355.50"),
                                     QStringLiteral("-355.50")}));
    const StatementTable as = CloseViewer::assets(closes[0]);
    QCOMPARE(as.rows.size(), 10);
    // Amounts are shown with thousands separators and two decimals: 9944.5 becomes 9,944.50.
    QCOMPARE(as.rows[0], (QStringList{QStringLiteral("【 资产合计 】"), QStringLiteral("9,944.50")}));
    // A line with no stored amount keeps an empty cell.
    QCOMPARE(as.rows[4], (QStringList{QStringLiteral("         工行"), QString()}));
    QCOMPARE(as.rows[8], (QStringList{QStringLiteral("【 负债合计 】"), QStringLiteral("300.00")}));
    QCOMPARE(as.totals, (QStringList{QStringLiteral("【 净资产 】"), QStringLiteral("9,644.50")}));

    // A close stored in the first form reads the same.
    CloseViewer::Close old = closes[0];
    // The first form stores 9644.5 as its first line, leaves the liability total empty and has no
    // net line.
    old.assets = JanuaryAssetsFirstForm;
    const StatementTable first = CloseViewer::assets(old);
    // Equal rows mean the viewer gives 9644.5 back as the net total and fills in 9,944.50 for
    // assets and 300.00 for liabilities.
    QCOMPARE(first.rows, as.rows);
    QCOMPARE(first.totals, as.totals);
}

QTEST_GUILESS_MAIN(TestMonthClose)
#include "tst_monthclose.moc"
