/*
 * Tests for settling a partner's open balance with a receipt or payment voucher that has no lines,
 * so only cash or a bank account moves against the partner. Each test builds a fresh TestBook and
 * posts through PostingEngine with FakeDialogs, which records messages, warnings and confirmations
 * and answers confirmations from a queue. Results are read back through a rebuilt Reconciliation,
 * raw table dumps, settings and HomeOverview. The tests cover settling in two parts, settling a
 * payable, confirming an overpayment, refused inputs, reversal and month close. They also check
 * that a failure at any single statement leaves the book exactly as it was.
 */
#include <QTest>

#include "vouchers/bankaccounts.h"
#include "closing/monthclose.h"
#include "reports/reconciliation.h"
#include "home/homeoverview.h"
#include "support/failingtrigger.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "vouchers/settlement.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {
// Every voucher, engine and overview in these tests uses this date, which is why ledger rows show
// showdate 2026-3-10.
const QDate Day(2026, 3, 10);

// A partner as the partner window writes one, so the reconciliation counts it.
QString addCustomer(Database &db, const QString &name)
{
    // jsum and dsum start at zero. The returned lastInsertId becomes the partner id passed in
    // vouchers and matched against BalanceRow.partnerId.
    db.exec(
        "insert into customer_wldw(单位名称,简称,parentid,sys,pro,jsum,dsum) values(?,?,'22','0','det',0,0)",
        {name, name});
    return QString::number(db.lastInsertId());
}

// A receipt (收款) or a payment (付款) of an old balance: no lines.
Voucher settle(VoucherKind kind, const QString &number, const QString &partner, const QString &id,
               const QString &account, const QString &amount)
{
    // The empty line list means no subject is booked; only the account amount moves against the
    // partner.
    return withPartner(kind, Day, number, partner, id, account, amount, {});
}

OkResult post(Database &db, const Voucher &v, FakeDialogs &dialogs)
{
    // A new engine is built for each post, but the same dialogs object is shared, so prompts
    // accumulate across posts until a test clears them.
    return PostingEngine(db, dialogs, Day).post(v);
}

Money partnerBalance(Database &db, const QString &id)
{
    // Rebuilding first makes the list reflect every posting so far. Receivable minus payable is
    // positive when the partner owes money and negative for a prepayment. When no row matches,
    // -0.01 is returned, which no test expects, so the comparison fails.
    Reconciliation::rebuild(db);
    for (const BalanceRow &r : Reconciliation::list(db, false))
        if (r.partnerId == id)
            return r.receivable - r.payable;
    return Money::fromFen(-1);
}

QString amountOf(const QList<QStringList> &grid, const QString &label)
{
    for (const QStringList &row : grid)
        if (row.value(0).trimmed() == label)
            return row.value(1);
    return QStringLiteral("<none>");
}

QStringList bookRows(Database &db)
{
    QStringList out;
    // Snapshots every ledger table the settlement touches, plus settings and the partner sums.
    // Comparing two snapshots proves that a stopped or failed post wrote nothing.
    for (const char *t : {"customer_lc", "customer_lsz_wlfx", "customer_lsz_total", "customer_lsz_xj",
                          "customer_lsz_bank", "customer_yhzh"})
        out << dump(db, QStringLiteral("select * from ") + QLatin1String(t));
    out << dump(db, "select setname,restr from setting order by setname");
    out << dump(db, "select id,jsum,dsum from customer_wldw order by id");
    return out;
}

// A receivable of 3456.78 from 甲公司: an income voucher of which nothing
// was received.
QString receivable(Database &db, FakeDialogs &dialogs)
{
    const QString p = addCustomer(db, "甲公司");
    // The received amount is 0 and the single line is 3456.78, so the whole amount stays owed as a
    // receivable.
    const Voucher v = withPartner(VoucherKind::Income, Day, "QT20260310001", "甲公司", p, "现金", "0",
                                  {{"销售收入", 40, "3456.78"}});
    // Every caller depends on this receivable, so the run aborts instead of continuing with a
    // broken fixture.
    if (post(db, v, dialogs).outcome != OkOutcome::Posted)
        qFatal("income refused");
    // Clears the prompts raised by the income post, so tests see only what the settlement itself
    // raises.
    dialogs.confirmations.clear();
    dialogs.warnings.clear();
    return p;
}
} // namespace

class TestSettlement : public QObject {
    Q_OBJECT
private slots:
    void receivableSettledInTwoParts()
    {
        TestBook book;
        Database &db = book.db();
        // The cash balance starts at 500 and the bank at 0; the later expectations of 2500 cash
        // and 1456.78 bank build on these.
        setBalances(db, "500", "0");
        int basic = 0;
        QCOMPARE(BankAccounts::add(db, "工行基本户", &basic), QString());
        FakeDialogs dialogs;
        const QString p = receivable(db, dialogs);
        // Before any settlement, the open amount for an income partner equals the full receivable.
        QCOMPARE(Settlement::openAmount(VoucherKind::Income, Settlement::openBalance(db, p)).toTwoDecimals(),
                 QStringLiteral("3456.78"));
        const Money income = HomeOverview::load(db, Day).monthIncome;
        QCOMPARE(income.toTwoDecimals(), QStringLiteral("3456.78"));

        QCOMPARE(post(db, settle(VoucherKind::Income, "QT20260310002", "甲公司", p, "现金", "2000"), dialogs)
                     .outcome,
                 OkOutcome::Posted);
        // 3456.78 owed minus 2000 received leaves 1456.78.
        QCOMPARE(partnerBalance(db, p).toTwoDecimals(), QStringLiteral("1456.78"));
        QCOMPARE(post(db, settle(VoucherKind::Income, "QT20260310003", "甲公司", p, "工行基本户", "1456.78"),
                      dialogs)
                     .outcome,
                 OkOutcome::Posted);
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(dialogs.confirmations.isEmpty()); // neither paid more than was owed
        QVERIFY(dialogs.warnings.isEmpty());

        // The second part, 1456.78, clears the balance to exactly zero.
        QCOMPARE(partnerBalance(db, p), Money());
        // Receipts go in column d, and ye carries the running balance from 1456.78 down to 0. The
        // original income row is excluded by its number.
        QCOMPARE(
            dump(
                db,
                "select zy,j,d,ye,showdate from customer_lsz_wlfx where djno<>'QT20260310001' order by 编号"),
            (QStringList{"收款：现金|0|2000|1456.78|2026-3-10", "收款：工行基本户|0|1456.78|0|2026-3-10"}));
        // 500 opening cash plus the 2000 receipt gives 2500.
        QCOMPARE(setting(db, "yecash"), QStringLiteral("2500.00"));
        QCOMPARE(BankAccounts::balance(db, basic).toTwoDecimals(), QStringLiteral("1456.78"));
        QCOMPARE(setting(db, "bankmoney"), QStringLiteral("1456.78"));
        // No subject moves: the month's income stays what was earned.
        QCOMPARE(HomeOverview::load(db, Day).monthIncome, income);
        // The empty kmid shows that no subject is attached to a settlement row.
        QCOMPARE(dump(db, "select 收支种类,金额,类别,realje,摘要,coalesce(kmid,'') from customer_lsz_total "
                          "where 单据编号<>'QT20260310001' order by rowid"),
                 (QStringList{"收回欠款|2000|现金|2000|收回欠款共2000.00元|",
                              "收回欠款|1456.78|工行基本户|1456.78|收回欠款共1456.78元|"}));
        // With no lines, d_data and d_id stay empty and only the amount is written.
        QCOMPARE(dump(db, "select 说明,d_data,d_id,d_je from customer_lc where 单据编号='QT20260310003'"),
                 QStringList{"收回欠款共1456.78元|||1456.78"});
        // The cash ledger's running balance after the first receipt is 500 + 2000 = 2500.
        QCOMPARE(dump(db, "select 收支种类,金额,余额 from customer_lsz_xj where 单据编号='QT20260310002'"),
                 QStringList{"收回欠款|2000|2500"});
    }

    void payableSettled()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "0", "1000");
        FakeDialogs dialogs;
        const QString p = addCustomer(db, "乙供应商");
        QCOMPARE(post(db,
                      withPartner(VoucherKind::PartnerPayment, Day, "YF20260310001", "乙供应商", p,
                                  "银行存款", "0", {{"采购支出", 48, "800"}}),
                      dialogs)
                     .outcome,
                 OkOutcome::Posted);
        // A payable is reported as a positive open amount for a payment partner.
        QCOMPARE(Settlement::openAmount(VoucherKind::PartnerPayment, Settlement::openBalance(db, p))
                     .toTwoDecimals(),
                 QStringLiteral("800.00"));
        const Money expense = HomeOverview::load(db, Day).monthExpense;
        dialogs.confirmations.clear();
        QCOMPARE(post(db,
                      settle(VoucherKind::PartnerPayment, "YF20260310002", "乙供应商", p, "银行存款", "800"),
                      dialogs)
                     .outcome,
                 OkOutcome::Posted);
        QVERIFY(dialogs.confirmations.isEmpty());
        QCOMPARE(partnerBalance(db, p), Money());
        QCOMPARE(setting(db, "bankmoney"), QStringLiteral("200.00"));
        QCOMPARE(HomeOverview::load(db, Day).monthExpense, expense);
        // The bank ledger stores the payment as a negative amount, in both 金额 and realje.
        QCOMPARE(
            dump(db,
                 "select 收支种类,金额,realje,摘要 from customer_lsz_bank where 单据编号='YF20260310002'"),
            QStringList{"支付欠款|-800|-800|支付欠款共800.00元"});
        // A payment lands in column j, while a receipt lands in d.
        QCOMPARE(dump(db, "select zy,j,d from customer_lsz_wlfx where djno='YF20260310002'"),
                 QStringList{"付款：银行存款|800|0"});
    }

    void overpaymentAsksFirst_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("取消") << false;
        QTest::newRow("确定") << true;
    }
    void overpaymentAsksFirst()
    {
        QFETCH(bool, accept);
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "0");
        FakeDialogs dialogs;
        const QString p = receivable(db, dialogs);
        const QStringList before = bookRows(db);
        // Queues the single answer given to the overpayment confirmation.
        dialogs.confirmAnswers = {accept};
        const OkResult r =
            post(db, settle(VoucherKind::Income, "QT20260310002", "甲公司", p, "现金", "3500"), dialogs);
        // 3500 received minus 3456.78 owed gives the 43.22 named in the prompt.
        QCOMPARE(
            dialogs.confirmations,
            QStringList{
                "收款金额3500.00元超过甲公司的应收余额3456.78元。\n多出的43.22元将记为预收款，是否继续？"});
        // On cancel the post stops, and the snapshot shows no table or setting changed.
        if (!accept) {
            QCOMPARE(r.outcome, OkOutcome::Stopped);
            QCOMPARE(bookRows(db), before);
            return;
        }
        QCOMPARE(r.outcome, OkOutcome::Posted);
        // The rest is owed back to the customer: a prepayment.
        QCOMPARE(partnerBalance(db, p).toTwoDecimals(), QStringLiteral("-43.22"));
        // 500 opening cash plus 3500 received gives 4000.
        QCOMPARE(setting(db, "yecash"), QStringLiteral("4000.00"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        // A zero or empty amount counts as no amount line. 备用金, added below as an ordinary
        // account, is refused for settlement. The cash row is the control case and posts with no
        // message.
        QTest::newRow("nothing") << "现金"
                                 << "0"
                                 << "至少需要一条金额记录";
        QTest::newRow("empty") << "现金"
                               << ""
                               << "至少需要一条金额记录";
        QTest::newRow("no balance kept") << "备用金"
                                         << "10"
                                         << "收付欠款只能使用现金或银行帐户";
        QTest::newRow("cash") << "现金"
                              << "10"
                              << "";
    }
    void refusals()
    {
        QFETCH(QString, account);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "0");
        addAccount(db, "备用金", 24);
        FakeDialogs dialogs;
        const QString p = receivable(db, dialogs);
        const OkResult r =
            post(db, settle(VoucherKind::Income, "QT20260310002", "甲公司", p, account, amount), dialogs);
        // An empty expected message means the post must succeed.
        QCOMPARE(r.outcome, message.isEmpty() ? OkOutcome::Posted : OkOutcome::Stopped);
        QCOMPARE(dialogs.lastMessage(), message);
    }

    void settlementReversed()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "0");
        int basic = 0;
        BankAccounts::add(db, "工行基本户", &basic);
        FakeDialogs dialogs;
        const QString p = receivable(db, dialogs);
        const OkResult r = post(
            db, settle(VoucherKind::Income, "QT20260310002", "甲公司", p, "工行基本户", "1000"), dialogs);
        QCOMPARE(r.outcome, OkOutcome::Posted);
        // A positive result from reverse means the reversal was posted.
        QVERIFY(ReversalEngine(db, dialogs, Day).reverse(r.postedKey) > 0);
        // The reversal restores the full receivable, and the bank balance and its setting return
        // to zero.
        QCOMPARE(partnerBalance(db, p).toTwoDecimals(), QStringLiteral("3456.78"));
        QCOMPARE(BankAccounts::balance(db, basic), Money());
        QCOMPARE(setting(db, "bankmoney"), QStringLiteral("0.00"));
        // After reversal, two 收回欠款 rows carry either the hr or the hrfix flag.
        QCOMPARE(
            dump(db,
                 "select count(*) from customer_lsz_total where 收支种类='收回欠款' and (hr=1 or hrfix=1)"),
            QStringList{"2"});
    }

    void monthCloseWithSettlement_data()
    {
        QTest::addColumn<bool>("settled");
        QTest::newRow("without") << false;
        QTest::newRow("with") << true;
    }
    void monthCloseWithSettlement()
    {
        QFETCH(bool, settled);
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "0");
        FakeDialogs dialogs;
        const QString p = receivable(db, dialogs);
        if (settled)
            QCOMPARE(
                post(db, settle(VoucherKind::Income, "QT20260310002", "甲公司", p, "现金", "2000"), dialogs)
                    .outcome,
                OkOutcome::Posted);
        MonthClose close(db, dialogs);
        // Closes March 1–31 and returns the month's snapshot grids, read with amountOf below.
        const MonthSnapshots s = close.close("三月", QDate(2026, 3, 1), QDate(2026, 3, 31), "9527");
        // The income is what was earned, whether it was paid or not.
        QCOMPARE(amountOf(s.profitLoss, "销售收入"), QStringLiteral("3456.78"));
        // The receivable is 3456.78 unpaid, or 1456.78 after the 2000 receipt. Cash is 500 or
        // 2500, printed without decimals.
        QCOMPARE(amountOf(s.assets, "应收款"),
                 settled ? QStringLiteral("1456.78") : QStringLiteral("3456.78"));
        QCOMPARE(amountOf(s.assets, "现金"), settled ? QStringLiteral("2500") : QStringLiteral("500"));
    }

    // Every statement of a settlement may fail; the book is then as before.
    void failureMidwayLeavesBookUnchanged_data()
    {
        QTest::addColumn<QString>("account");
        QTest::newRow("现金") << "现金";
        QTest::newRow("银行帐户") << "工行基本户";
    }
    void failureMidwayLeavesBookUnchanged()
    {
        QFETCH(QString, account);
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "0");
        BankAccounts::add(db, "工行基本户");
        FakeDialogs dialogs;
        const QString p = receivable(db, dialogs);
        const QStringList before = bookRows(db);
        int statements = 0;
        // Each pass sets failAt one higher. The afterWrite hook sees each statement's index and
        // throws at failAt. The loop ends on the first pass where nothing raised, which is a
        // successful post. Every failing pass must leave the snapshot unchanged.
        for (int failAt = 0;; ++failAt) {
            // Each statement in turn raises, as a trigger on its table would.
            PostingEngine engine(db, dialogs, Day);
            bool raised = false;
            engine.afterWrite = [&](int i) {
                statements = std::max(statements, i + 1);
                if (i == failAt) {
                    raised = true;
                    throw DbError(QStringLiteral("raised midway"));
                }
            };
            try {
                engine.post(settle(VoucherKind::Income, "QT20260310002", "甲公司", p, account, "1000"));
            } catch (const DbError &) {
            }
            if (!raised)
                break;
            QCOMPARE(bookRows(db), before);
        }
        // A settlement runs six statements, both for cash and for a bank account.
        QCOMPARE(statements, 6);
        // Only the final, uninterrupted pass posted: 3456.78 − 1000 = 2456.78.
        QCOMPARE(partnerBalance(db, p).toTwoDecimals(), QStringLiteral("2456.78"));
    }

    void triggerRaisingMidwayLeavesBookUnchanged()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "0");
        FakeDialogs dialogs;
        const QString p = receivable(db, dialogs);
        const QStringList before = bookRows(db);
        // Installs a database trigger that raises before any insert into the cash ledger, so the
        // failure comes from inside the database rather than from the hook.
        failingTrigger(db, "fail_receipt", "before insert", "customer_lsz_xj");
        try {
            // The post may throw or return; either way the snapshot must match.
            post(db, settle(VoucherKind::Income, "QT20260310002", "甲公司", p, "现金", "1000"), dialogs);
        } catch (const DbError &) {
        }
        QCOMPARE(bookRows(db), before);
    }
};

QTEST_GUILESS_MAIN(TestSettlement)
#include "tst_settlement.moc"
