// The home overview's figures against the journals of a small book.
#include <QTest>

#include "vouchers/bankaccounts.h"
#include "home/homeoverview.h"
#include "store/database.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "../vouchers/voucherfixture.h"

using namespace VoucherFixture;

namespace {
// Fixed "today" so that the current month (March 2026) and the 30-day window ending on it come out
// the same on every run; both the posting engine and load get this date.
const QDate Today(2026, 3, 10);

// Posts one voucher through the real posting engine with a fresh fake dialog provider and requires
// the outcome Posted, so every figure below rests on journals the engine itself wrote.
void post(Database &db, const Voucher &v)
{
    FakeDialogs dialogs;
    QCOMPARE(PostingEngine(db, dialogs, Today).post(v).outcome, OkOutcome::Posted);
}
} // namespace

class TestHomeOverview : public QObject {
    Q_OBJECT
private slots:
    void figuresOfASmallBook()
    {
        TestBook book;
        Database &db = book.db();
        // Opening balances: cash 1000.00 (100000 fen) and bank 500.00 (50000 fen).
        setBalances(db, QStringLiteral("1000"), QStringLiteral("500"));
        const QString a = addPartner(db, QStringLiteral("甲"));
        const QString b = addPartner(db, QStringLiteral("乙"));
        post(db, withPartner(VoucherKind::Income, QDate(2026, 2, 20), "QT20260220001", "甲", a, "现金", "50",
                             {{"货款", 40, "50"}}));
        // Partner 甲 owes 70 + 30 = 100 on the lines but pays only 60 in cash. The first voucher
        // paid 50 of 50, so 甲's receivable is 40.00 and cash reaches 1110.00.
        post(db, withPartner(VoucherKind::Income, QDate(2026, 3, 1), "QT20260301001", "甲", a, "现金", "60",
                             {{"货款", 40, "70"}, {"服务", 41, "30"}}));
        post(db, lines(VoucherKind::CashExpense, QDate(2026, 3, 5), "XF20260305001", {{"房租", 50, "30"}}));
        // Partner 乙 is paid 150 from the bank against 200 of lines, which leaves a payable of
        // 50.00 and a bank balance of 350.00.
        post(db, withPartner(VoucherKind::PartnerPayment, QDate(2026, 3, 8), "YF20260308001", "乙", b,
                             "银行存款", "150", {{"材料", 52, "200"}}));
        // Moves 100 from cash to the bank, so cash is 1050 + 60 - 30 - 100 = 980.00 and the bank
        // is 350 + 100 = 450.00.
        post(db, transfer(QDate(2026, 3, 9), "TX20260309001", {{"现金", "银行存款", "100"}}));

        const HomeOverview::Figures f = HomeOverview::load(db, Today);
        QCOMPARE(f.cash, Money::fromFen(98000));
        QCOMPARE(f.bank, Money::fromFen(45000));
        // Only March counts, and it counts line totals rather than amounts paid. Income is 70 + 30
        // = 100.00 with the February voucher left out, and expense is 30 + 200 = 230.00.
        QCOMPARE(f.monthIncome, Money::fromFen(10000));
        QCOMPARE(f.monthExpense, Money::fromFen(23000));
        QCOMPARE(f.receivables, Money::fromFen(4000));
        QCOMPARE(f.payables, Money::fromFen(5000));
        // The same from the journals themselves.
        QCOMPARE(QStringList{f.cash.toShortText()},
                 dump(db, "select 余额 from customer_lsz_xj order by 帐款编号 desc limit 1"));
        // Like the cash check just above, the bank figure must equal 余额 on the journal row with
        // the highest 帐款编号.
        QCOMPARE(QStringList{f.bank.toShortText()},
                 dump(db, "select 余额 from customer_lsz_bank order by 帐款编号 desc limit 1"));
        // The ledger sums j minus d per partner in wldwid order, so 甲 (+40, added first) comes
        // before 乙 (-50), which matches the payable only once negated.
        QCOMPARE(dump(db, "select sum(j)-sum(d) from customer_lsz_wlfx group by wldwid order by wldwid"),
                 (QStringList{f.receivables.toShortText(), (-f.payables).toShortText()}));

        // All five vouchers are listed newest first: the 9 March transfer leads and the 20
        // February income comes last.
        QCOMPARE(f.recent.size(), 5);
        QCOMPARE(f.recent[0].number, QStringLiteral("TX20260309001"));
        QCOMPARE(f.recent[0].type, QStringLiteral("提现转帐"));
        QCOMPARE(f.recent[4].number, QStringLiteral("QT20260220001"));

        // The window covers 9 February through today inclusive, which is 20 days in February and
        // 10 in March.
        QCOMPARE(f.days.size(), 30);
        QCOMPARE(f.days.first().day, QDate(2026, 2, 9));
        QCOMPARE(f.days.last().day, Today);
        // Maps a date to its index in days by counting from the window's first day.
        auto at = [&](const QDate &d) { return f.days[int(QDate(2026, 2, 9).daysTo(d))]; };
        // Expected end-of-day balances in fen. Each posting day shows its own voucher, and the
        // days between repeat the last balance, e.g. 19 February still shows the opening 100000
        // and 4 March still 111000.
        const struct {
            QDate day;
            qint64 cash;
            qint64 bank;
        } expected[] = {
            {{2026, 2, 9}, 100000, 50000}, {{2026, 2, 19}, 100000, 50000}, {{2026, 2, 20}, 105000, 50000},
            {{2026, 3, 1}, 111000, 50000}, {{2026, 3, 4}, 111000, 50000},  {{2026, 3, 5}, 108000, 50000},
            {{2026, 3, 8}, 108000, 35000}, {{2026, 3, 9}, 98000, 45000},   {{2026, 3, 10}, 98000, 45000}};
        for (const auto &e : expected) {
            QCOMPARE(at(e.day).cash, Money::fromFen(e.cash));
            QCOMPARE(at(e.day).bank, Money::fromFen(e.bank));
        }
    }

    // A reversed voucher leaves the days' balances as if it had never been:
    // before it, the opening; after it, what is left; today, the balance now.
    void aReversedVoucherLeavesTheDaysBalances()
    {
        TestBook book;
        Database &db = book.db();
        // Cash opens at 1000.00 and the bank at zero.
        setBalances(db, QStringLiteral("1000"), QStringLiteral("0"));
        const QString a = addPartner(db, QStringLiteral("甲"));
        post(db, withPartner(VoucherKind::Income, QDate(2026, 3, 1), "QT20260301001", "甲", a, "现金", "50",
                             {{"货款", 40, "50"}}));
        post(db, lines(VoucherKind::CashExpense, QDate(2026, 3, 5), "XF20260305001", {{"房租", 50, "30"}}));
        // The reversal engine takes the voucher's row 编号, which is looked up here by its 单据编号.
        const qint64 income =
            db.selectOne("select 编号 from customer_lc where 单据编号='QT20260301001'").integer("编号");
        FakeDialogs dialogs;
        // The only thing required of reverse's return value is that it is positive.
        QVERIFY(ReversalEngine(db, dialogs, Today).reverse(income) > 0);

        const HomeOverview::Figures f = HomeOverview::load(db, Today);
        // With the income undone, only the 30.00 expense remains: 1000 - 30 = 970.00.
        QCOMPARE(f.cash, Money::fromFen(97000));
        auto at = [&](const QDate &d) { return f.days[int(QDate(2026, 2, 9).daysTo(d))].cash; };
        QCOMPARE(at(QDate(2026, 2, 28)), Money::fromFen(100000));
        // On 1 March, the reversed voucher's own day, the balance is the opening one and not
        // 1050.00.
        QCOMPARE(at(QDate(2026, 3, 1)), Money::fromFen(100000));
        QCOMPARE(at(QDate(2026, 3, 4)), Money::fromFen(100000));
        QCOMPARE(at(QDate(2026, 3, 5)), Money::fromFen(97000));
        QCOMPARE(at(Today), f.cash);
    }

    void emptyBookShowsTheOpeningAmounts()
    {
        TestBook book;
        Database &db = book.db();
        // Cash opens at 200.00 and nothing is posted.
        setBalances(db, QStringLiteral("200"), QStringLiteral("0"), false);
        const HomeOverview::Figures f = HomeOverview::load(db, Today);
        QCOMPARE(f.cash, Money::fromFen(20000));
        // With no journal rows nothing is recent, yet all 30 days exist and carry the opening
        // balance, and the month's income is the default Money.
        QVERIFY(f.recent.isEmpty());
        QCOMPARE(f.days.size(), 30);
        QCOMPARE(f.days.first().cash, Money::fromFen(20000));
        QCOMPARE(f.monthIncome, Money());
    }

    // One line per bank account, adding up to the bank total.
    void eachBankAccountWithItsBalance()
    {
        TestBook book;
        Database &db = book.db();
        // Here the bank's opening amounts come from setOpenings below, per account.
        setBalances(db, "0", "0");
        int basic = 0;
        // add returns an empty string on success and writes the new account's id into basic.
        QCOMPARE(BankAccounts::add(db, "工行基本户", &basic), QString());
        // Account 25 opens at 50.00 and the new account at 200.00; account 25 is the one listed as
        // 银行存款 below.
        BankAccounts::setOpenings(db, {{25, Money::fromFen(5000)}, {basic, Money::fromFen(20000)}});
        Settings(db).set("createion", "1");
        const QString p = addPartner(db, "甲公司");
        // The income lands in 工行基本户 on the very date later given to load, so the figures already
        // include it.
        post(db, withPartner(VoucherKind::Income, QDate(2026, 3, 10), "QT20260310001", "甲公司", p,
                             "工行基本户", "30", {{"销售收入", 40, "30"}}));
        const HomeOverview::Figures f = HomeOverview::load(db, QDate(2026, 3, 10));
        // The bank figure is the sum over the accounts: 50.00 + (200.00 + 30.00) = 280.00.
        QCOMPARE(f.bank.toTwoDecimals(), QStringLiteral("280.00"));
        // There are two lines: account 25 unchanged at 50.00 and 工行基本户 at 200.00 + 30.00.
        QCOMPARE(f.accounts.size(), 2);
        QCOMPARE(f.accounts[0].name, QStringLiteral("银行存款"));
        QCOMPARE(f.accounts[0].balance.toTwoDecimals(), QStringLiteral("50.00"));
        QCOMPARE(f.accounts[1].name, QStringLiteral("工行基本户"));
        QCOMPARE(f.accounts[1].balance.toTwoDecimals(), QStringLiteral("230.00"));
    }
};

// Runs under a QCoreApplication, since none of these checks need widgets.
QTEST_GUILESS_MAIN(TestHomeOverview)
#include "tst_homeoverview.moc"
