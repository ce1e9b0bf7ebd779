/*
 * Tests CashJournal, which turns the cash journal (customer_lsz_xj) and its subject lines
 * (customer_lsz_total) into one range's receipts, payments, per-subject groups and cash on hand.
 * The Book fixture owns a TestBook and precomputes the income and expense subject sets that
 * refresh takes. It also offers helpers that insert journal rows and subject lines, and fill()
 * lays down one busy day with a reversed pair plus a row on the day before. The cases read both
 * the returned CashDay and the work and print tables that refresh rewrites. They also check that a
 * failure midway leaves those tables as they were.
 */
#include <QTest>

#include "reports/cashjournal.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/failingtrigger.h"
#include "support/testbook.h"

namespace {
const QString Boss = QStringLiteral("qorvu-超级管理员");
const QString Clerk = QStringLiteral("0002-李四");

struct Book {
    TestBook book;
    // Refers into book, which is declared first so that it is built before this reference and
    // before the subject sets that use it.
    Database &db = book.db();
    // Subject ids below tree nodes 3 and 4 serve as the income and expense sets;
    // subjectListsFollowTheTree shows that the node ids themselves are not included.
    QSet<QString> income = CashJournal::subjectsBelow(db, 3);
    QSet<QString> expense = CashJournal::subjectsBelow(db, 4);

    // Inserts one journal row with partner '-', balance 0 and category 现金, and derives its summary
    // from the number. The amount is signed: positive money comes in, negative goes out. hr and
    // hrfix are stored as given; fill uses them for a reversed row and the row reversing it.
    void cash(const QString &date, const QString &number, const QString &kind, double amount,
              const QString &handler = Boss, int hr = 0, int hrfix = 0)
    {
        db.exec(QStringLiteral("insert into customer_lsz_xj(录入时间,客户名称,收支种类,金额,余额,类别,操作员,"
                               "单据编号,摘要,hr,hrfix) values(?,'-',?,?,0,'现金',?,?,?,?,?)"),
                {date, kind, amount, handler, number, QStringLiteral("摘要") + number, hr, hrfix});
    }
    // Adds one subject line for a voucher number, always dated 2026-3-10 whatever the journal
    // row's date, with kmid stored as text.
    void line(const QString &number, int kmid, const QString &subject, double amount)
    {
        db.exec(QStringLiteral("insert into customer_lsz_total(录入时间,收支种类,金额,单据编号,kmid) "
                               "values('2026-3-10',?,?,?,?)"),
                {subject, amount, number, QString::number(kmid)});
    }
    // The default handler, AllHandlers, applies no handler filter.
    CashDay run(const QDate &from, const QDate &to, const QString &handler = CashJournal::AllHandlers)
    {
        return CashJournal::refresh(db, from, to, handler, income, expense);
    }
    // The day of the edge cases, 2026-3-10.
    void fill()
    {
        // Day totals traced: receipts are 150 + 200 + 30 = 380 and payments are 60 + 80 + 40 =
        // 180. XF9 and its reversal XF10 stay out of both totals, and QT0 lies on 3-9.
        cash("2026-3-10", "QT1", "其它收入", 150);
        line("QT1", 40, "销售收入", 100);
        line("QT1", 41, "服务收入", 50);
        cash("2026-3-10", "TX1", "提现转帐", 200);
        cash("2026-3-10", "XF1", "现金支出", -60);
        line("XF1", 48, "采购支出", 60);
        cash("2026-3-10", "QT2", "其它收入", 30);
        line("QT2", 40, "销售收入", 30);
        cash("2026-3-10", "TX2", "提现转帐", -80);
        cash("2026-3-10", "YF1", "往来支出", -40, Clerk);
        line("YF1", 48, "采购支出", 40);
        cash("2026-3-10", "XF9", "现金支出", -1000, Boss, 1); // reversed
        line("XF9", 48, "采购支出", 1000);
        cash("2026-3-10", "XF10", "现金支出", 1000, Boss, 0, 1); // reversing XF9
        line("XF10", 48, "采购支出", -1000);
        cash("2026-3-9", "QT0", "其它收入", 7);
        line("QT0", 40, "销售收入", 7);
    }
};

// Renders each group as label=amount[vouchers], for example 销售收入=130[QT1,QT2], so that a whole
// side compares as one string list.
QStringList describe(const Database &db, const QList<CashGroup> &groups)
{
    QStringList out;
    for (const CashGroup &g : groups)
        out << g.label + u'=' + g.amount.toShortText() + u'[' + CashJournal::vouchers(db, g).join(u',')
                   + u']';
    return out;
}

// Reads the first column of each result row as text.
QStringList column(const Database &db, const QString &sql)
{
    QStringList out;
    for (const QVariantList &r : db.selectValues(sql))
        out << r.value(0).toString();
    return out;
}
} // namespace

class TestCashJournal : public QObject {
    Q_OBJECT
private slots:
    void subjectListsFollowTheTree()
    {
        Book b;
        // Children of node 3 count as income, while node 3 itself and id 24, which lies outside
        // the subtree, do not.
        QVERIFY(b.income.contains("39") && b.income.contains("40") && !b.income.contains("3"));
        QVERIFY(b.expense.contains("47") && b.expense.contains("48") && !b.expense.contains("40"));
        QVERIFY(!b.income.contains("24"));
    }

    void groupsOfADay()
    {
        Book b;
        b.fill();
        const CashDay day = b.run(QDate(2026, 3, 10), QDate(2026, 3, 10));
        QCOMPARE(day.receipts.toShortText(), QString("380"));
        QCOMPARE(day.payments.toShortText(), QString("180"));
        // The difference is receipts less payments: 380 - 180 = 200.
        QCOMPARE(day.difference().toShortText(), QString("200"));
        // Two income subjects in one voucher: two groups, each listing it once.
        QCOMPARE(describe(b.db, day.income),
                 (QStringList{"销售收入=130[QT1,QT2]", "服务收入=50[QT1]", "提现转帐=200[TX1]"}));
        QCOMPARE(describe(b.db, day.expense), (QStringList{"采购支出=100[XF1,YF1]", "提现转帐=80[TX2]"}));
        // A group with subject lines carries its subject id; the transfer group has none, because
        // TX1 and TX2 have no lines.
        QCOMPARE(day.income[0].subjectId, QString("40"));
        QVERIFY(day.income[2].subjectId.isEmpty());

        // The work table holds the selection with its running sum from 0.
        QStringList running;
        // Running balance traced: QT1 gives 150, TX1 +200 gives 350, XF1 -60 gives 290, QT2 +30
        // gives 320, TX2 -80 gives 240, and YF1 -40 gives 200. XF9, XF10 and QT0 are not in the
        // work table.
        for (const Row &r : b.db.select("select 单据编号, 余额 from customer_lsz_xjrj"))
            running << r.text("单据编号") + u'=' + r.money("余额").toShortText();
        QCOMPARE(running, (QStringList{"QT1=150", "TX1=350", "XF1=290", "QT2=320", "TX2=240", "YF1=200"}));
        // And the print table holds the grid lines.
        QStringList printed;
        for (const Row &r : b.db.select("select kjkm, je from customer_tmp_prtxjrj"))
            printed << r.text("kjkm") + u'=' + r.text("je");
        // Each side opens with a heading row whose je is empty, followed by that side's groups in
        // order.
        QCOMPARE(printed, (QStringList{"收入=", "销售收入=130", "服务收入=50", "提现转帐=200",
                                       "支出=", "采购支出=100", "提现转帐=80"}));
    }

    // The net movement of the range beside the cash on hand at its end: the
    // running balance less what moved on later days, whoever handled it.
    void cashOnHandBesideTheNetMovement()
    {
        Book b;
        b.fill();
        // A payment after the range must still count when working back to the cash on hand at the
        // range's end.
        b.cash("2026-3-12", "XF7", "现金支出", -500);
        Settings(b.db).set(QStringLiteral("createion"), QStringLiteral("1"));
        Settings(b.db).set(QStringLiteral("yecash"), QStringLiteral("1234567.8"));
        // The clerk filter narrows the movement to YF1's -40. Cash on hand, however, takes every
        // handler: the stored 1234567.8 less the later -500 gives 1235067.8.
        const CashDay day = b.run(QDate(2026, 3, 10), QDate(2026, 3, 10), Clerk);
        QCOMPARE(day.difference().toShortText(), QString("-40"));
        QCOMPARE(day.onHand.toShortText(), QString("1235067.8"));
        // Summary texts show two decimals, and the cash balance also gets grouping commas.
        QCOMPARE(CashJournal::summaryTexts(day), (QStringList{"收入合计:0.00", "支出合计:40.00",
                                                              "收支差额:-40.00", "现金余额:1,235,067.80"}));
        const QStringList printed =
            layoutReport(CashJournal::report("T", day, CashJournal::lines(day))).lines();
        // The printed report joins the four summary texts on one line, separated by four spaces.
        QVERIFY(
            printed.contains("收入合计:0.00    支出合计:40.00    收支差额:-40.00    现金余额:1,235,067.80"));
        const TableShape t = CashJournal::table("T", day, CashJournal::lines(day));
        // The table export keeps the balance to two decimals but without grouping commas.
        QCOMPARE(t.totals.last(), (QStringList{"现金余额", "1235067.80"}));
    }

    // A voucher paid in part adds what moved through the cash, shared over its
    // subjects in proportion, so that the groups add up to the totals.
    void partPaidVoucherAddsWhatWasPaid_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("moved");
        QTest::addColumn<QStringList>("lines"); // kmid=subject=amount
        QTest::addColumn<QStringList>("groups");
        // 120 of 150 is paid, so 100 and 50 become 100*120/150 = 80 and 50*120/150 = 40.
        QTest::newRow("income paid in part")
            << "其它收入" << 120.0 << QStringList{"40=销售收入=100", "41=服务收入=50"}
            << QStringList{"销售收入=80[Z1]", "服务收入=40[Z1]"};
        // 1.00 is shared over three lines of 1: subject 40 holds two of them and gets 0.67, and
        // subject 41 gets 0.33, so the groups still sum to exactly 1.00.
        QTest::newRow("thirds of a yuan")
            << "其它收入" << 1.0 << QStringList{"40=销售收入=1", "41=服务收入=1", "40=销售收入=1"}
            << QStringList{"销售收入=0.67[Z1]", "服务收入=0.33[Z1]"};
        QTest::newRow("paid in full")
            << "其它收入" << 150.0 << QStringList{"40=销售收入=100", "41=服务收入=50"}
            << QStringList{"销售收入=100[Z1]", "服务收入=50[Z1]"};
        // 30 of 60 is paid, so 40 and 20 become 20 and 10.
        QTest::newRow("expense paid in part")
            << "往来支出" << -30.0 << QStringList{"48=采购支出=40", "50=房租=20"}
            << QStringList{"采购支出=20[Z1]", "房租=10[Z1]"};
        // Each half of 9999999999999.99 is 4999999999999.995. One share rounds up to 5000000000000
        // and the other down, so the sum stays exact at the largest amount.
        QTest::newRow("largest amounts")
            << "其它收入" << 9999999999999.99
            << QStringList{"40=销售收入=9999999999999.99", "41=服务收入=9999999999999.99"}
            << QStringList{"销售收入=5000000000000[Z1]", "服务收入=4999999999999.99[Z1]"};
    }
    void partPaidVoucherAddsWhatWasPaid()
    {
        QFETCH(QString, kind);
        QFETCH(double, moved);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, groups);
        Book b;
        b.cash("2026-3-10", "Z1", kind, moved);
        for (const QString &l : lines) {
            const QStringList p = l.split(u'=');
            b.line("Z1", p[0].toInt(), p[1], p[2].toDouble());
        }
        const CashDay day = b.run(QDate(2026, 3, 10), QDate(2026, 3, 10));
        // A positive movement is a receipt and lands among the income groups; a negative one lands
        // among the expense groups.
        const QList<CashGroup> &found = moved > 0 ? day.income : day.expense;
        QCOMPARE(describe(b.db, found), groups);
        Money sum;
        for (const CashGroup &g : found)
            sum += g.amount;
        // However the shares were rounded, the groups must add up exactly to their side's total.
        QCOMPARE(sum, moved > 0 ? day.receipts : day.payments);
    }

    void handlerFilter()
    {
        Book b;
        b.fill();
        // YF1 is the only row with the clerk as handler, so income is empty and payments are its
        // 40.
        const CashDay day = b.run(QDate(2026, 3, 10), QDate(2026, 3, 10), Clerk);
        QCOMPARE(day.receipts.toShortText(), QString("0"));
        QCOMPARE(day.payments.toShortText(), QString("40"));
        QVERIFY(day.income.isEmpty());
        QCOMPARE(describe(b.db, day.expense), (QStringList{"采购支出=40[YF1]"}));
    }

    void emptyDay()
    {
        Book b;
        b.fill();
        // No row falls on 3-11, yet the lines still carry both side headings, and the work table
        // ends up empty.
        const CashDay day = b.run(QDate(2026, 3, 11), QDate(2026, 3, 11));
        QCOMPARE(day.receipts.toShortText() + day.payments.toShortText() + day.difference().toShortText(),
                 QString("000"));
        QStringList labels;
        for (const CashLine &l : CashJournal::lines(day))
            labels << l.label;
        QCOMPARE(labels, (QStringList{"收入", "支出"}));
        QCOMPARE(b.db.selectOne("select count(*) n from customer_lsz_xjrj").integer("n"), 0);
    }

    // Groups follow the journal's entry order, not the dates.
    void rangeTakesBothDays()
    {
        Book b;
        b.fill();
        const CashDay day = b.run(QDate(2026, 3, 9), QDate(2026, 3, 10));
        // QT0 is dated 3-9 but listed after QT1 and QT2, because it was inserted last; the group
        // sums to 130 + 7 = 137.
        QCOMPARE(describe(b.db, day.income).first(), QString("销售收入=137[QT1,QT2,QT0]"));
    }

    void detailListsEveryJournalLineOfTheVouchers()
    {
        Book b;
        b.fill();
        // A number containing %, _ and a quote; it must match only itself, and QX1, which is not
        // requested, must not appear.
        b.cash("2025-1-1", "Q%_\"1", "其它收入", 3); // matched literally, whatever its date
        b.cash("2025-1-1", "QX1", "其它收入", 4);
        // Each of the four requested numbers has one journal row, so four detail rows are written.
        QCOMPARE(CashJournal::fillDetail(b.db, {"YF1", "XF1", "Q%_\"1", "XF9"}), 4);
        QStringList rows;
        for (const Row &r : b.db.select("select djno, je, hr from customer_syb_mx order by 编号"))
            rows << r.text("djno") + u'=' + r.money("je").toShortText() + u'/' + r.text("hr");
        // Rows follow journal entry order rather than the order of the request, and XF9 keeps its
        // reversed flag.
        QCOMPARE(rows, (QStringList{"XF1=-60/0", "YF1=-40/0", "XF9=-1000/1", "Q%_\"1=3/0"}));
    }

    void aFailureMidwayLeavesTheWorkTables()
    {
        Book b;
        b.fill();
        // This first run leaves 3-9's results behind: QT0 in the work table, and three print rows
        // made of the two headings and one group.
        b.run(QDate(2026, 3, 9), QDate(2026, 3, 9));
        // The trigger fires when the 支出 heading is inserted into the print table, which is midway
        // through the second run.
        failingTrigger(b.db, "boom", "before insert", "customer_tmp_prtxjrj", "new.kjkm='支出'");
        QVERIFY_THROWS_EXCEPTION(DbError, b.run(QDate(2026, 3, 10), QDate(2026, 3, 10)));
        // After the throw, both tables still hold the 3-9 results, so a refresh either completes
        // or leaves them untouched.
        QCOMPARE(column(b.db, "select 单据编号 from customer_lsz_xjrj"), QStringList{"QT0"});
        QCOMPARE(b.db.selectOne("select count(*) n from customer_tmp_prtxjrj").integer("n"), 3);
    }

    void aFailingDetailKeepsTheOldList()
    {
        Book b;
        b.fill();
        QCOMPARE(CashJournal::fillDetail(b.db, {"QT1"}), 1);
        failingTrigger(b.db, "boom", "before insert", "customer_syb_mx", "new.djno='XF1'");
        QVERIFY_THROWS_EXCEPTION(DbError, CashJournal::fillDetail(b.db, {"QT2", "XF1"}));
        // The second call fails on XF1, and the list from the first call survives whole.
        QCOMPARE(column(b.db, "select djno from customer_syb_mx"), QStringList{"QT1"});
    }

    void titles()
    {
        // A single day shows one date; a range joins its two dates with " 至 ". Fixed spacing and
        // the handler follow.
        QCOMPARE(CashJournal::title("顺达", "2026-3-10", "2026-3-10", "全部"),
                 QString("顺达2026-3-10现金日记       经手人：全部"));
        QCOMPARE(CashJournal::title("顺达", "2026-3-1", "2026-3-10", "全部"),
                 QString("顺达2026-3-1 至 2026-3-10现金日记       经手人：全部"));
        QCOMPARE(CashJournal::detailTitle("顺达", "2026-3-10", "2026-3-10", "销售收入", "全部"),
                 QString("顺达2026-3-10现金日记     销售收入 明细帐    经手人：全部"));
    }
};

QTEST_GUILESS_MAIN(TestCashJournal)
#include "tst_cashjournal.moc"
