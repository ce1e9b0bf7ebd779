/*
 * These tests drive PostingEngine against a fresh TestBook in each test. Each test seeds cash and
 * bank balances, partners or accounts, posts a Voucher built by the fixture helpers through ok()
 * or post(), and compares the rows and settings written, dumped as "|"-joined strings. FakeDialogs
 * records every message, confirmation and three-way prompt and plays back scripted answers. The
 * allJournalRows snapshot, taken before and after, shows that a stopped posting writes nothing.
 * init resets the global voucher-posted flag, because VoucherFlags state outlives a single test.
 */
#include <QTest>

#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "vouchers/voucherflags.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {
const QDate Today(2026, 3, 10);

// Each column list has a fixed order by key or rowid, so dumps of several rows compare in the
// order they were written.
const QString LcColumns = QStringLiteral(
    "select 日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,d_data,pro,d_id,d_wldwid,d_je,d_zh,hr,hrfix "
    "from customer_lc order by 编号");
const QString LedgerColumns =
    QStringLiteral("select idate,djno,zy,j,d,ye,showdate,wldwid from customer_lsz_wlfx order by 编号");
const QString TotalColumns = QStringLiteral(
    "select 录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,realje,yfys,摘要,softcraft,kmid "
    "from customer_lsz_total order by rowid");
const QString CashColumns = QStringLiteral(
    "select 录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,realje,yfys,摘要,softcraft "
    "from customer_lsz_xj order by 帐款编号");
const QString BankColumns = QStringLiteral(
    "select 录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,realje,yfys,摘要,softcraft "
    "from customer_lsz_bank order by 帐款编号");

// The six journal tables are compared by row count only, plus every setting and each partner's
// jsum/dsum. Equal snapshots therefore show that no row was added and no balance changed, not that
// existing row contents are untouched.
QStringList allJournalRows(Database &db)
{
    QStringList out;
    for (const QString &t : {QStringLiteral("customer_lc"), QStringLiteral("customer_lsz_wlfx"),
                             QStringLiteral("customer_lsz_total"), QStringLiteral("customer_lsz_xj"),
                             QStringLiteral("customer_lsz_bank"), QStringLiteral("customer_cg")})
        out << t + u':' + dump(db, QStringLiteral("select count(*) from ") + t).join(QString());
    out << dump(db, QStringLiteral("select setname,restr from setting order by setname"));
    out << dump(db, QStringLiteral("select id,jsum,dsum from customer_wldw order by id"));
    return out;
}
} // namespace

class TestPosting : public QObject {
    Q_OBJECT
private slots:
    // The voucher-posted flag is global, so a posting in an earlier test would otherwise satisfy
    // or spoil later checks of voucherPosted.
    void init() { VoucherFlags::setVoucherPosted(false); }

    void promptHasPostingForm()
    {
        const ThreeAskPrompt s = PostingEngine::postingPrompt();
        QCOMPARE(s.caption, QStringLiteral("过帐提示"));
        QCOMPARE(s.lines, (QStringList{QStringLiteral("请选择对本单据的处理方式："), QString(),
                                       QStringLiteral(" 单据过帐 - 正式生效，库存及流水帐等将发生变化。"),
                                       QStringLiteral(" 存入草稿 - 暂时存入草稿，可以随时提取出来操作。"),
                                       QStringLiteral(" 取消     - 放弃选择，重新返回单据操作。"),
                                       QStringLiteral(" Esc      - 放弃选择，重新返回单据操作。")}));
        QCOMPARE(s.first, QStringLiteral("单据过帐"));
        QCOMPARE(s.second, QStringLiteral("存入草稿"));
        QCOMPARE(s.third, QStringLiteral("取消"));
        QVERIFY(!s.printButtonVisible);
        // Escape is handled like the third button: both cancel.
        QCOMPARE(PostingEngine::choiceOf(Dialogs::First), PostingChoice::Post);
        QCOMPARE(PostingEngine::choiceOf(Dialogs::Second), PostingChoice::SaveDraft);
        QCOMPARE(PostingEngine::choiceOf(Dialogs::Third), PostingChoice::Cancel);
        QCOMPARE(PostingEngine::choiceOf(Dialogs::Escaped), PostingChoice::Cancel);
    }

    void cancelAndEscapeWriteNothing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("取消") << int(Dialogs::Third);
        QTest::newRow("Esc") << int(Dialogs::Escaped);
    }
    // ok() shows the three-way prompt first; 取消 or Esc stops there with no message and no row
    // written.
    void cancelAndEscapeWriteNothing()
    {
        QFETCH(int, answer);
        TestBook book;
        setBalances(book.db(), "500", "0");
        const QString p = addPartner(book.db(), "甲公司");
        const QStringList before = allJournalRows(book.db());
        FakeDialogs dialogs;
        dialogs.threeAskAnswers = {answer};
        PostingEngine engine(book.db(), dialogs, Today);
        const Voucher v = withPartner(VoucherKind::Income, Today, "QT20260310001", "甲公司", p, "现金", "30",
                                      {{"销售收入", 40, "30"}});
        QCOMPARE(engine.ok(v).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.threeAsks.size(), 1);
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(allJournalRows(book.db()), before);
    }

    void incomeIntoCash()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "0");
        const QString p = addPartner(db, "甲公司");
        FakeDialogs dialogs;
        // Only ok() asks the three-way question; answering First goes on to post.
        dialogs.threeAskAnswers = {Dialogs::First};
        PostingEngine engine(db, dialogs, Today);
        Voucher v = withPartner(VoucherKind::Income, Today, "QT20260310001", "甲公司", p, "现金", "50.00",
                                {{"销售收入", 40, "30", "发票"}, {"服务收入", 41, "20"}});
        v.remark = "三月";
        const OkResult r = engine.ok(v);
        QCOMPARE(r.outcome, OkOutcome::Posted);
        // The book is already open here, so there is no first-posting question and no
        // confirmation.
        QVERIFY(!r.firstPosting);
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(dialogs.confirmations.isEmpty());
        QVERIFY(VoucherFlags::voucherPosted());
        QCOMPARE(dump(db, "select 单据编号 from customer_lc where 编号=?", {r.postedKey}),
                 QStringList{"QT20260310001"});

        // The generated description names only the first line's subject and the total of all
        // lines: 30 + 20 = 50.00.
        const QString sum = QStringLiteral("【销售收入】等收入共50.00元");
        const QString d = "2026-3-10", n = "QT20260310001";
        // d_data joins each line as subject↑amount↑note↓. d_id stores each subject id followed by
        // '|', so "40|41|" adds extra separators to this dump.
        QCOMPARE(dump(db, LcColumns), QStringList{d + "|" + n + "|收入单|" + sum + "|" + Handler
                                                  + "|甲公司|三月||销售收入↑30↑发票↓服务收入↑20↑↓|zs|40|41||"
                                                  + p + "|50|现金|0|0"});
        // The partner ledger runs 30, then 30 + 20 = 50, then the 50 received brings it to 0. Only
        // the first row carries showdate.
        QCOMPARE(dump(db, LedgerColumns), (QStringList{d + "|" + n + "|收入：销售收入|30|0|30|" + d + "|" + p,
                                                       d + "|" + n + "|收入：服务收入|20|0|50||" + p,
                                                       d + "|" + n + "|收款：现金|0|50|0||" + p}));
        // The combined rows run from the cash balance: 500 + 30 = 530, then + 20 = 550. realje is
        // the voucher total, 50, on every row.
        QCOMPARE(dump(db, TotalColumns), (QStringList{d + "|甲公司|销售收入|30|530|现金|" + Handler + "|三月|"
                                                          + n + "|50|ys|" + sum + "|no|40",
                                                      d + "|甲公司|服务收入|20|550|现金|" + Handler + "|三月|"
                                                          + n + "|50|ys|" + sum + "|no|41"}));
        QCOMPARE(dump(db, CashColumns), QStringList{d + "|甲公司|其它收入|50|550|现金|" + Handler + "|三月|"
                                                    + n + "|50|yf|" + sum + "|no"});
        QVERIFY(dump(db, BankColumns).isEmpty());
        // The new cash balance is stored with two decimals (550.00), while the untouched bank
        // setting keeps its seeded form, 0.
        QCOMPARE(setting(db, "yecash"), QStringLiteral("550.00"));
        QCOMPARE(setting(db, "bankmoney"), QStringLiteral("0"));
        QCOMPARE(dump(db, "select jsum,dsum from customer_wldw where id=?", {p}), QStringList{"50|50"});
    }

    // Even with bank money, the combined total rows run from cash (500 + 30, + 20), not from the
    // 1000 in the bank. Only the bank row moves to 1050.
    void incomeIntoBankRunsCombinedBalanceFromCash()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "1000");
        const QString p = addPartner(db, "甲公司");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const Voucher v = withPartner(VoucherKind::Income, Today, "QT20260310001", "甲公司", p, "银行存款",
                                      "50", {{"销售收入", 40, "30"}, {"服务收入", 41, "20"}});
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        QCOMPARE(dump(db, "select 余额,类别 from customer_lsz_total order by rowid"),
                 (QStringList{"530|银行存款", "550|银行存款"}));
        QVERIFY(dump(db, CashColumns).isEmpty());
        QCOMPARE(
            dump(db, "select 客户名称,收支种类,金额,余额,类别,realje,yfys,softcraft from customer_lsz_bank"),
            QStringList{"甲公司|其它收入|50|1050|银行存款|50|yf|no"});
        QCOMPARE(setting(db, "yecash"), QStringLiteral("500"));
        QCOMPARE(setting(db, "bankmoney"), QStringLiteral("1050.00"));
    }

    // Receiving 60 against lines of 100 asks once, and also records the same text as a warning.
    // The partner then owes 100 - 60 = 40.
    void incomeReceivedBelowTotalAsksAndKeepsTheRest()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "0", "0");
        const QString p = addPartner(db, "甲公司");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const Voucher v = withPartner(VoucherKind::Income, Today, "QT20260310001", "甲公司", p, "现金",
                                      "60.00", {{"销售收入", 40, "70"}, {"服务收入", 41, "30"}});
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        QCOMPARE(dialogs.confirmations, QStringList{"收款金额与合计金额不相符，是否继续过帐？"});
        QCOMPARE(dialogs.warnings, dialogs.confirmations);
        QCOMPARE(dump(db, "select sum(j),sum(d) from customer_lsz_wlfx where wldwid=?", {p}),
                 QStringList{"100|60"});
        QCOMPARE(dump(db, "select ye from customer_lsz_wlfx order by 编号 desc limit 1"), QStringList{"40"});
        QCOMPARE(setting(db, "yecash"), QStringLiteral("60.00"));
        // Cash moves only by the 60 actually received, while realje keeps the full 100.
        QCOMPARE(dump(db, "select 金额,realje from customer_lsz_xj"), QStringList{"60|100"});
        QCOMPARE(dump(db, "select d_je from customer_lc"), QStringList{"60"});
    }

    // Declining the mismatch question stops before any write and leaves the posted flag unset.
    void mismatchDeclinedWritesNothing()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "0", "0");
        const QString p = addPartner(db, "乙公司");
        const QStringList before = allJournalRows(db);
        FakeDialogs dialogs;
        dialogs.confirmAnswers = {false};
        PostingEngine engine(db, dialogs, Today);
        const Voucher v = withPartner(VoucherKind::PartnerPayment, Today, "YF20260310001", "乙公司", p,
                                      "现金", "1", {{"办公费", 52, "2"}});
        QCOMPARE(engine.post(v).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.confirmations, QStringList{"实付金额与合计金额不相符，是否继续过帐？"});
        QCOMPARE(allJournalRows(db), before);
        QVERIFY(!VoucherFlags::voucherPosted());
    }

    // Cash may go below zero without a question: 50 - 80 = -30.
    void cashExpenseMayOverdrawCash()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "50", "0");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const Voucher v = lines(VoucherKind::CashExpense, Today, "XF20260310001",
                                {{"办公费", 52, "50"}, {"水电费", 51, "30", "二月"}});
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        const QString sum = QStringLiteral("现金付【办公费】等费用共80.00元");
        const QString d = "2026-3-10", n = "XF20260310001";
        QCOMPARE(dump(db, LcColumns), QStringList{d + "|" + n + "|现金支出|" + sum + "|" + Handler
                                                  + "||||办公费↑50↑↓水电费↑30↑二月↓|zs|52|51|||||0|0"});
        // The total rows run 50 - 50 = 0, then 0 - 30 = -30. Without a partner, the name is
        // written as --- here and as - in the cash row.
        QCOMPARE(dump(db, TotalColumns),
                 (QStringList{
                     d + "|---|办公费|50|0|现金|" + Handler + "||" + n + "|-80|ys|" + sum + "|yes|52",
                     d + "|---|水电费|30|-30|现金|" + Handler + "||" + n + "|-80|ys|" + sum + "|yes|51"}));
        QCOMPARE(dump(db, CashColumns),
                 QStringList{d + "|-|现金支出|-80|-30|现金|" + Handler + "||" + n + "|-80||" + sum + "|yes"});
        // A cash expense has no partner, so no ledger rows are written.
        QVERIFY(dump(db, LedgerColumns).isEmpty());
        QCOMPARE(setting(db, "yecash"), QStringLiteral("-30.00"));
    }

    // Paying 200 against lines of 500 asks the mismatch question. Bank goes 1000 - 200 = 800, and
    // the partner is left owing 300.
    void partnerPaymentLeavesPayable()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "0", "1000");
        const QString p = addPartner(db, "供货商");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        Voucher v = withPartner(VoucherKind::PartnerPayment, Today, "YF20260310001", "供货商", p, "银行存款",
                                "200.00", {{"采购支出", 48, "300"}, {"运费", 60, "200"}});
        v.summary = "货款";
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        QCOMPARE(dialogs.confirmations, QStringList{"实付金额与合计金额不相符，是否继续过帐？"});
        const QString d = "2026-3-10", n = "YF20260310001";
        QCOMPARE(dump(db, "select 说明,d_zy,d_je,d_zh,d_id from customer_lc"),
                 QStringList{"货款|货款|200|银行存款|48|60|"});
        // The ledger debits run -300, -500, then the 200 paid brings the balance to -300.
        QCOMPARE(dump(db, LedgerColumns),
                 (QStringList{d + "|" + n + "|往来支出：采购支出|0|300|-300|" + d + "|" + p,
                              d + "|" + n + "|往来支出：运费|0|200|-500||" + p,
                              d + "|" + n + "|付款：银行存款|200|0|-300||" + p}));
        // These total rows run from the cash balance of 0 (0 - 300, then - 200) and carry realje
        // -500.
        QCOMPARE(dump(db, "select 客户名称,金额,余额,类别,realje,yfys,摘要,softcraft from customer_lsz_total "
                          "order by rowid"),
                 (QStringList{"供货商|300|-300|银行存款|-500|ys|货款|no",
                              "供货商|200|-500|银行存款|-500|ys|货款|no"}));
        QCOMPARE(dump(db, BankColumns), QStringList{d + "|供货商|往来支出|-200|800|银行存款|" + Handler + "||"
                                                    + n + "|-500|ys|货款|no"});
        QCOMPARE(setting(db, "bankmoney"), QStringLiteral("800.00"));
        QCOMPARE(setting(db, "yecash"), QStringLiteral("0"));
        QCOMPARE(dump(db, "select jsum,dsum from customer_wldw where id=?", {p}), QStringList{"200|500"});
    }

    // A payment of 0.00 still writes a cash row of 0. The balance stays 70 but is rewritten as
    // 70.00.
    void zeroPaymentStillWritesCashRow()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "70", "0");
        const QString p = addPartner(db, "供货商");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const Voucher v = withPartner(VoucherKind::PartnerPayment, Today, "YF20260310001", "供货商", p,
                                      "现金", "0.00", {{"房租", 50, "300"}});
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        QCOMPARE(dump(db, "select 金额,余额 from customer_lsz_xj"), QStringList{"0|70"});
        QCOMPARE(setting(db, "yecash"), QStringLiteral("70.00"));
    }

    // An account below 银行存款 keeps its own balance, and bankmoney is the
    // total of all of them.
    void subAccountsMoveTheirBalance()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "100", "100");
        addAccount(db, "工商银行", 25);
        const QString p = addPartner(db, "甲公司");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const Voucher income = withPartner(VoucherKind::Income, Today, "QT20260310001", "甲公司", p,
                                           "工商银行", "10", {{"销售收入", 40, "10"}});
        // Income into 工商银行 gives it 10 of its own and raises the bank total from 100 to 110.
        QCOMPARE(engine.post(income).outcome, OkOutcome::Posted);
        // 工商银行 holds 10 of the 110 in the bank.
        QCOMPARE(engine.post(transfer(Today, "TX20260310001", {{"工商银行", "现金", "40"}})).outcome,
                 OkOutcome::Stopped);
        // The transfer of 40 is refused on the sub-account's own 10, even though the bank total is
        // 110.
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("第1行付款帐户余额不足"));
        const Voucher move = transfer(Today, "TX20260310001", {{"工商银行", "现金", "10"}});
        QCOMPARE(engine.post(move).outcome, OkOutcome::Posted);
        QCOMPARE(dump(db, "select 单据类型,d_zh,说明 from customer_lc order by 编号"),
                 (QStringList{"收入单|工商银行|【销售收入】等收入共10.00元",
                              "提现转帐||从【工商银行】转款到【现金】"}));
        QCOMPARE(dump(db, "select count(*) from customer_lsz_wlfx"), QStringList{"2"});
        // Only the income wrote a total row; the transfer writes none. 类别 names the sub-account.
        QCOMPARE(dump(db, "select 类别,余额 from customer_lsz_total"), QStringList{"工商银行|110"});
        const QString d = "2026-3-10";
        QCOMPARE(dump(db, CashColumns),
                 QStringList{d + "||提现转帐|10|110|现金|" + Handler
                             + "||TX20260310001|10|yf|从【工商银行】转款到【现金】|yes"});
        // zhye follows the sub-account's own balance, 10 then 0, while 余额 follows the bank total,
        // 110 then 100.
        QCOMPARE(dump(db, "select 类别,金额,余额,zhye from customer_lsz_bank order by 帐款编号"),
                 (QStringList{"工商银行|10|110|10", "工商银行|-10|100|0"}));
        QCOMPARE(setting(db, "yecash"), QStringLiteral("110.00"));
        QCOMPARE(setting(db, "bankmoney"), QStringLiteral("100.00"));
    }

    // Each row gives the starting cash and bank balances, the transfer, the expected message
    // (empty when it posts), the cash and bank rows written, and the settings afterwards.
    void transfers_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<Voucher>("voucher");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("cashRows");
        QTest::addColumn<QStringList>("bankRows");
        QTest::addColumn<QString>("yecash");
        QTest::addColumn<QString>("bankmoney");
        const QString n = "TX20260310001";
        const QStringList none;
        QTest::newRow("cash into bank")
            << "300"
            << "0" << transfer(Today, n, {{"现金", "银行存款", "100", "存款"}}) << QString()
            << QStringList{"|提现转帐|-100|200|现金||100|yf|从【现金】转款到【银行存款】|yes"}
            << QStringList{"|提现转帐|100|100|银行存款||100|yf|从【现金】转款到【银行存款】|yes"} << "200.00"
            << "100.00";
        QTest::newRow("bank to cash")
            << "0"
            << "80.5" << transfer(Today, n, {{"银行存款", "现金", "80.5"}}) << QString()
            << QStringList{"|提现转帐|80.5|80.5|现金||80.5|yf|从【银行存款】转款到【现金】|yes"}
            << QStringList{"|提现转帐|-80.5|0|银行存款||80.5|yf|从【银行存款】转款到【现金】|yes"} << "80.50"
            << "0.00";
        QTest::newRow("exactly the cash")
            << "200"
            << "0" << transfer(Today, n, {{"现金", "银行存款", "200"}}) << QString()
            << QStringList{"|提现转帐|-200|0|现金||200|yf|从【现金】转款到【银行存款】|yes"}
            << QStringList{"|提现转帐|200|200|银行存款||200|yf|从【现金】转款到【银行存款】|yes"} << "0.00"
            << "200.00";
        // 200 out of 150 cash is refused on row 1. When refused, the settings keep their seeded,
        // unformatted values.
        QTest::newRow("short of cash") << "150"
                                       << "0" << transfer(Today, n, {{"现金", "银行存款", "200"}})
                                       << "第1行付款帐户余额不足" << none << none << "150"
                                       << "0";
        // Rows are checked against a running cash balance: 150 - 100 leaves 50, so row 2's 100 is
        // refused and nothing from row 1 is written either.
        QTest::newRow("second row short on running cash")
            << "150"
            << "0" << transfer(Today, n, {{"现金", "银行存款", "100"}, {"现金", "银行存款", "100"}})
            << "第2行付款帐户余额不足" << none << none << "150"
            << "0";
        // Row 1 is checked against the 0 cash before row 2 could bring money back, so the round
        // trip is refused.
        QTest::newRow("round trip from nothing")
            << "0"
            << "0" << transfer(Today, n, {{"现金", "银行存款", "100"}, {"银行存款", "现金", "100"}})
            << "第1行付款帐户余额不足" << none << none << "0"
            << "0";
        QTest::newRow("same account") << "500"
                                      << "500" << transfer(Today, n, {{"银行存款", "银行存款", "1"}})
                                      << "付款和收款帐户不能相同" << none << none << "500"
                                      << "500";
        QTest::newRow("one account only") << "500"
                                          << "500" << transfer(Today, n, {{"现金", "", "1"}})
                                          << "第1行的收付款帐户格式不正确" << none << none << "500"
                                          << "500";
        QTest::newRow("empty amount") << "500"
                                      << "500" << transfer(Today, n, {{"现金", "银行存款", ""}})
                                      << "第1行的金额不能为空" << none << none << "500"
                                      << "500";
        QTest::newRow("zero amount") << "500"
                                     << "500" << transfer(Today, n, {{"现金", "银行存款", "0.00"}})
                                     << "第1行的金额不能为零。" << none << none << "500"
                                     << "500";
        QTest::newRow("bad amount") << "500"
                                    << "500" << transfer(Today, n, {{"现金", "银行存款", "."}})
                                    << "第1行的金额不合法。" << none << none << "500"
                                    << "500";
        QTest::newRow("no complete row")
            << "500"
            << "500" << transfer(Today, n, {}) << "至少需要一条金额记录" << none << none << "500"
            << "500";
        Voucher noHandler = transfer(Today, n, {{"现金", "银行存款", "1"}});
        noHandler.handler.clear();
        QTest::newRow("no handler") << "500"
                                    << "500" << noHandler << "经手人不能为空" << none << none << "500"
                                    << "500";
    }
    // Transfers never write combined total rows, and customer_lc gets exactly one row when posted
    // and none when refused.
    void transfers()
    {
        QFETCH(QString, cash);
        QFETCH(QString, bank);
        QFETCH(Voucher, voucher);
        QFETCH(QString, message);
        QFETCH(QStringList, cashRows);
        QFETCH(QStringList, bankRows);
        QFETCH(QString, yecash);
        QFETCH(QString, bankmoney);
        TestBook book;
        Database &db = book.db();
        setBalances(db, cash, bank);
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const OkResult r = engine.post(voucher);
        QCOMPARE(r.outcome, message.isEmpty() ? OkOutcome::Posted : OkOutcome::Stopped);
        QCOMPARE(dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
        const QString cols =
            QStringLiteral("select 客户名称,收支种类,金额,余额,类别,备注,realje,yfys,摘要,softcraft from ");
        QCOMPARE(dump(db, cols + "customer_lsz_xj order by 帐款编号"), cashRows);
        QCOMPARE(dump(db, cols + "customer_lsz_bank order by 帐款编号"), bankRows);
        QCOMPARE(setting(db, "yecash"), yecash);
        QCOMPARE(setting(db, "bankmoney"), bankmoney);
        QVERIFY(dump(db, TotalColumns).isEmpty());
        QCOMPARE(dump(db, "select count(*) from customer_lc"), QStringList{message.isEmpty() ? "1" : "0"});
    }

    // Each transfer row writes its own cash and bank row: cash 300 → 200 → 150 and bank 0 → 100 →
    // 150. The row note a lands in d_data.
    void transferStoresGeneratedSummaryAndTypedField()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "300", "0");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        Voucher v =
            transfer(Today, "TX20260310001", {{"现金", "银行存款", "100", "a"}, {"现金", "银行存款", "50"}});
        v.summary = "存现";
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        // 说明 is generated from the first row, while the typed summary goes to d_zy.
        QCOMPARE(dump(db, "select 说明,d_zy,d_data,d_id,d_ghdw from customer_lc"),
                 QStringList{"从【现金】转款到【银行存款】|存现|现金↑银行存款↑100↑a↓现金↑银行存款↑50↑↓||"});
        QCOMPARE(dump(db, "select 余额 from customer_lsz_xj order by 帐款编号"), (QStringList{"200", "150"}));
        QCOMPARE(dump(db, "select 余额 from customer_lsz_bank order by 帐款编号"),
                 (QStringList{"100", "150"}));
    }

    // Each row breaks the voucher so that one message is expected. Where several things are wrong,
    // the message shows which check runs first.
    void inputChecks_data()
    {
        QTest::addColumn<Voucher>("voucher");
        QTest::addColumn<QString>("message");
        const QDate d = Today;
        auto inc = [&](std::initializer_list<Line> ls) {
            return withPartner(VoucherKind::Income, d, "QT1", "甲", "1", "现金", "1", ls);
        };
        auto pay = [&](std::initializer_list<Line> ls) {
            return withPartner(VoucherKind::PartnerPayment, d, "YF1", "甲", "1", "现金", "1", ls);
        };
        Voucher v;
        v = inc({{"销售收入", 40, "1"}});
        v.date = QDate();
        QTest::newRow("date") << v << "日期格式不正确";
        v = inc({{"销售收入", 40, "1"}});
        v.number.clear();
        QTest::newRow("number") << v << "单据编号不能为空";
        v = inc({});
        v.partnerName.clear();
        v.handler.clear();
        // Partner, handler and lines are all missing, yet only the partner message appears, so the
        // partner is checked first. For income it is called 付款单位.
        QTest::newRow("income partner first") << v << "付款单位不能为空";
        v = pay({{"房租", 50, "1"}});
        v.partnerName.clear();
        // A partner payment words the same missing partner as 收费单位.
        QTest::newRow("payment partner") << v << "收费单位不能为空";
        v = inc({});
        v.handler.clear();
        QTest::newRow("handler before lines") << v << "经手人不能为空";
        // Without lines only a received amount makes a voucher (a settlement).
        v = inc({});
        v.paidAmount = QStringLiteral("0");
        QTest::newRow("no line") << v << "至少需要一条金额记录";
        QTest::newRow("income bad amount")
            << inc({{"销售收入", 40, "1"}, {"服务收入", 41, "x"}}) << "第2行的金额不合法。";
        // An empty amount on a payment line gives 输入错误, unlike the 不合法 wording used for income.
        QTest::newRow("payment bad amount") << pay({{"房租", 50, ""}}) << "第1行的金额输入错误。";
        // Row 1 being zero is reported before row 2 being empty.
        QTest::newRow("zero amount") << inc({{"销售收入", 40, "0"}, {"服务收入", 41, ""}})
                                     << "第1行的金额不能为零。";
        v = lines(VoucherKind::CashExpense, d, "XF1", {{"房租", 50, "0.001"}});
        // An amount of 0.001 is refused as zero.
        QTest::newRow("expense zero after cut") << v << "第1行的金额不能为零。";
        v = lines(VoucherKind::CashExpense, d, "XF1", {});
        v.handler.clear();
        QTest::newRow("expense handler") << v << "经手人不能为空";
        v = inc({{"销售收入", 40, "1"}});
        v.paidAmount = ".";
        QTest::newRow("received amount unreadable") << v << "收款金额格式不正确";
    }
    void inputChecks()
    {
        QFETCH(Voucher, voucher);
        QFETCH(QString, message);
        TestBook book;
        setBalances(book.db(), "0", "0");
        const QStringList before = allJournalRows(book.db());
        FakeDialogs dialogs;
        PostingEngine engine(book.db(), dialogs, Today);
        QCOMPARE(engine.post(voucher).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.messages, QStringList{message});
        QCOMPARE(allJournalRows(book.db()), before);
    }

    // The second post of the same voucher finds its own number and is refused. Cash shows one
    // posting only: 100 - 10 = 90.00.
    void takenNumberIsRefused()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "100", "0");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const Voucher v = lines(VoucherKind::CashExpense, Today, "XF20260310001", {{"房租", 50, "10"}});
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        QCOMPARE(engine.post(v).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.messages, QStringList{"单据编号已存在"});
        QCOMPARE(setting(db, "yecash"), QStringLiteral("90.00"));
    }

    // The last close date comes from customer_yjlist. The last voucher date comes from the last
    // entered customer_lc row. A voucher more than two days after that date asks whether to go on.
    void dateChecks_data()
    {
        QTest::addColumn<QString>("lastClose");   // empty: no close
        QTest::addColumn<QString>("lastVoucher"); // empty: no voucher
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("posted");
        QTest::newRow("on the close day")
            << "2026-2-28"
            << "" << QDate(2026, 2, 28) << "单据日期不能小于或等于最后一次结算的日期" << false << true
            << false;
        // The close date is also read when written with slashes.
        QTest::newRow("before the close")
            << "2026/2/28"
            << "" << QDate(2026, 1, 5) << "单据日期不能小于或等于最后一次结算的日期" << false << true
            << false;
        QTest::newRow("day after the close") << "2026-2-28"
                                             << "" << QDate(2026, 3, 1) << "" << false << true << true;
        QTest::newRow("before the last voucher")
            << ""
            << "2026-3-10" << QDate(2026, 3, 9) << "不允许单据日期小于上一笔单据日期！" << false << true
            << false;
        QTest::newRow("same day") << ""
                                  << "2026-3-10" << QDate(2026, 3, 10) << "" << false << true << true;
        // 10th to 12th is two days and passes quietly; 10th to 13th is three days and asks.
        QTest::newRow("two days later") << ""
                                        << "2026-3-10" << QDate(2026, 3, 12) << "" << false << true << true;
        QTest::newRow("three days later, go on")
            << ""
            << "2026-3-10" << QDate(2026, 3, 13) << "" << true << true << true;
        QTest::newRow("three days later, stop")
            << ""
            << "2026-3-10" << QDate(2026, 3, 13) << "" << true << false << false;
        // 2025-12-30 to 2026-1-2 is three days across the year end, so it asks.
        QTest::newRow("across a year") << ""
                                       << "2025-12-30" << QDate(2026, 1, 2) << "" << true << true << true;
    }
    void dateChecks()
    {
        QFETCH(QString, lastClose);
        QFETCH(QString, lastVoucher);
        QFETCH(QDate, date);
        QFETCH(QString, message);
        QFETCH(bool, asks);
        QFETCH(bool, answer);
        QFETCH(bool, posted);
        TestBook book;
        Database &db = book.db();
        setBalances(db, "100", "0");
        if (!lastClose.isEmpty()) {
            // Two closes are stored, and the later one, ending at lastClose, is the one the
            // voucher date is held against.
            db.exec("insert into customer_yjlist(monthname,istartdate,ienddate) "
                    "values('一月','2026-1-1','2026-1-31')");
            db.exec("insert into customer_yjlist(monthname,istartdate,ienddate) values('二月','2026-2-1',?)",
                    {lastClose});
        }
        if (!lastVoucher.isEmpty()) {
            // An older voucher dated later was entered first: only the last entered counts.
            db.exec("insert into customer_lc(日期,单据编号,单据类型,pro) "
                    "values('2027-1-1','A1','现金支出','zs')");
            db.exec("insert into customer_lc(日期,单据编号,单据类型,pro) values(?,'A2','收入单','zs')",
                    {lastVoucher});
        }
        FakeDialogs dialogs;
        dialogs.confirmAnswers = {answer};
        PostingEngine engine(db, dialogs, Today);
        const OkResult r = engine.post(lines(VoucherKind::CashExpense, date, "XF9", {{"房租", 50, "1"}}));
        QCOMPARE(r.outcome, posted ? OkOutcome::Posted : OkOutcome::Stopped);
        QCOMPARE(dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(dialogs.confirmations,
                 asks ? QStringList{"本单据日期与最后一笔日起相差3天以上！\n是否继续？"} : QStringList());
        // A posted voucher takes 1 from the 100 cash and rewrites it as 99.00; a stopped one
        // leaves the seeded 100.
        QCOMPARE(setting(db, "yecash"), posted ? QStringLiteral("99.00") : QStringLiteral("100"));
    }

    void firstPostingOpensTheBook_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("确定") << true;
        QTest::newRow("取消") << false;
    }
    void firstPostingOpensTheBook()
    {
        QFETCH(bool, answer);
        TestBook book;
        Database &db = book.db();
        // false leaves the book unopened, so the first post must ask before anything is written.
        setBalances(db, "100", "200", false);
        Settings(db).set("yecash", "999"); // must not be read while the book is not open
        int notified = 0;
        VoucherFlags::setFirstPostingListener([&] { ++notified; });
        FakeDialogs dialogs;
        dialogs.confirmAnswers = {answer};
        PostingEngine engine(db, dialogs, Today);
        const Voucher v = transfer(QDate(2026, 3, 8), "TX1", {{"现金", "银行存款", "100"}});
        const OkResult r = engine.post(v);
        VoucherFlags::setFirstPostingListener({});
        QCOMPARE(dialogs.confirmations,
                 QStringList{"单据过帐后，代表您已经正式使用。\n此后所有期初数据不允许修改，是否继续？"});
        QCOMPARE(r.outcome, answer ? OkOutcome::Posted : OkOutcome::Stopped);
        QCOMPARE(r.firstPosting, answer);
        QCOMPARE(notified, answer ? 1 : 0);
        QCOMPARE(setting(db, "createion"), answer ? QStringLiteral("1") : QStringLiteral("0"));
        // opendate is the engine's current day, 2026-3-10, not the voucher's 2026-3-8.
        QCOMPARE(setting(db, "opendate"), answer ? QStringLiteral("2026-3-10") : QString());
        // Opening the book starts from the seeded balances, not the 999 setting: cash 100 - 100 =
        // 0.00 and bank 200 + 100 = 300.00.
        QCOMPARE(setting(db, "yecash"), answer ? QStringLiteral("0.00") : QStringLiteral("999"));
        QCOMPARE(setting(db, "bankmoney"), answer ? QStringLiteral("300.00") : QStringLiteral("200"));
        // Once open, no further question.
        if (answer) {
            dialogs.confirmations.clear();
            QCOMPARE(engine.post(transfer(QDate(2026, 3, 8), "TX2", {{"银行存款", "现金", "1"}})).outcome,
                     OkOutcome::Posted);
            QVERIFY(dialogs.confirmations.isEmpty());
        }
    }

    void repostingADraftsLinesAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("确定") << true;
        QTest::newRow("取消") << false;
    }
    void repostingADraftsLinesAsks()
    {
        QFETCH(bool, answer);
        TestBook book;
        Database &db = book.db();
        setBalances(db, "100", "0");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        Voucher v = lines(VoucherKind::CashExpense, Today, "XF20260310001", {{"房租", 50, "10"}});
        // The first post with 7 asks nothing, because no voucher with these lines has yet been
        // posted under it.
        QCOMPARE(engine.post(v, 7).outcome, OkOutcome::Posted);
        QVERIFY(dialogs.confirmations.isEmpty());

        // The kept draft reopened: a fresh number, the same lines.
        v.number = "XF20260310002";
        dialogs.confirmAnswers = {answer};
        // The same lines posted again under 7 ask, naming the earlier number. Cash then goes 90 -
        // 10 = 80 on yes and stays 90 on no.
        QCOMPARE(engine.post(v, 7).outcome, answer ? OkOutcome::Posted : OkOutcome::Stopped);
        QCOMPARE(dialogs.confirmations,
                 QStringList{"本单据与已过帐的单据XF20260310001内容相同。\n再次过帐将重复记帐，是否继续？"});
        QCOMPARE(setting(db, "yecash"), answer ? QStringLiteral("80.00") : QStringLiteral("90.00"));

        // Other lines, or a voucher not opened from a draft, pass without the question.
        dialogs.confirmations.clear();
        v.number = "XF20260310003";
        // Without the second argument the same lines pass without the question.
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        v.number = "XF20260310004";
        // With 7 again but an amount of 11, the lines differ, so no question is asked.
        v.lines[0].amount = "11";
        QCOMPARE(engine.post(v, 7).outcome, OkOutcome::Posted);
        QVERIFY(dialogs.confirmations.isEmpty());
    }

    void failureMidwayLeavesNothing_data()
    {
        QTest::addColumn<Voucher>("voucher");
        QTest::addColumn<int>("statements");
        // The partner id here is replaced with a real partner in each fresh book before posting.
        const Voucher inc = withPartner(VoucherKind::Income, Today, "QT1", "甲公司", "PARTNER", "现金", "40",
                                        {{"销售收入", 40, "30"}, {"服务收入", 41, "20"}});
        // createion and opendate, lc, 2 x (ledger + combined), receipt, totals, cash row, yecash
        QTest::newRow("income") << inc << 11;
        QTest::newRow("cash expense")
            << lines(VoucherKind::CashExpense, Today, "XF1", {{"房租", 50, "5"}, {"水电费", 51, "6"}}) << 7;
        QTest::newRow("transfer") << transfer(Today, "TX1",
                                              {{"现金", "银行存款", "5"}, {"银行存款", "现金", "1"}})
                                  << 11;
    }
    void failureMidwayLeavesNothing()
    {
        QFETCH(Voucher, voucher);
        QFETCH(int, statements);
        // For every write position, a fresh book is set up and afterWrite throws after that write.
        // The DbError must reach the caller, no later write may run, and the snapshot, the flag
        // and the transaction state must all be as before.
        for (int failAt = 0; failAt < statements; ++failAt) {
            TestBook book;
            Database &db = book.db();
            // The book is left unopened so the createion and opendate writes are part of the
            // counted sequence.
            setBalances(db, "100", "100", false);
            if (voucher.kind == VoucherKind::Income)
                voucher.partnerId = addPartner(db, "甲公司");
            const QStringList before = allJournalRows(db);
            FakeDialogs dialogs;
            PostingEngine engine(db, dialogs, Today);
            int seen = 0;
            engine.afterWrite = [&](int i) {
                seen = i + 1;
                if (i == failAt)
                    throw DbError(QStringLiteral("disk full"));
            };
            // The flag is reset inside the loop because init runs only once for all rounds.
            VoucherFlags::setVoucherPosted(false);
            QVERIFY_THROWS_EXCEPTION(DbError, engine.post(voucher));
            QCOMPARE(seen, failAt + 1);
            QCOMPARE(allJournalRows(db), before);
            QVERIFY(!VoucherFlags::voucherPosted());
            QVERIFY(!db.inTransaction());
        }
        // And with no failure the count of statements is what the table says.
        TestBook book;
        setBalances(book.db(), "100", "100", false);
        if (voucher.kind == VoucherKind::Income)
            voucher.partnerId = addPartner(book.db(), "甲公司");
        FakeDialogs dialogs;
        PostingEngine engine(book.db(), dialogs, Today);
        int seen = 0;
        engine.afterWrite = [&](int i) { seen = i + 1; };
        QCOMPARE(engine.post(voucher).outcome, OkOutcome::Posted);
        QCOMPARE(seen, statements);
    }
};

QTEST_GUILESS_MAIN(TestPosting)
#include "tst_posting.moc"
