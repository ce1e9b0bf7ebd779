/*
 * Checks that each bank account under 银行存款 keeps its own running balance as vouchers post, reverse
 * and show in reports, while the bank total in the settings stays the sum of all of them. Most
 * tests start from openBook, which adds two accounts and sets openings, then post through
 * PostingEngine and read balances back through BankAccounts, the ledgers, the day book and raw
 * rows of customer_lsz_bank. Later tests cover the rules for naming, renaming and removing
 * accounts. The last group covers the upgrade of a book whose bank table has no account columns,
 * which must either apply fully or leave the book as it was.
 */
#include <QTest>

#include "vouchers/bankaccounts.h"
#include "bank/bankjournal.h"
#include "reports/cashjournal.h"
#include "reports/moneyledger.h"
#include "support/failingtrigger.h"
#include "support/schemadump.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "../vouchers/voucherfixture.h"

using namespace VoucherFixture;

namespace {
// Every posting in this file falls on this one day, so ranges of Day..Day catch them all.
const QDate Day(2026, 3, 10);
const QString Basic = QStringLiteral("工行基本户");
const QString General = QStringLiteral("建行一般户");

// A book with cash 500, 银行存款 itself 1000, 工行基本户 2000 and 建行一般户
// 0, open for posting; returns the two accounts' ids.
std::pair<int, int> openBook(Database &db)
{
    // add returns an empty string on success and a refusal text otherwise; the new ids come back
    // through the out-parameters.
    int basic = 0, general = 0;
    if (!BankAccounts::add(db, Basic, &basic).isEmpty()
        || !BankAccounts::add(db, General, &general).isEmpty())
        qFatal("accounts not added");
    // Cash opens at 500; the bank side comes entirely from the openings set next.
    setBalances(db, "500", "0");
    // Id 25 is 银行存款 itself in these tests; openings are in fen, so 100000 is 1000.00 and 200000 is
    // 2000.00, a bank total of 3000.00; 建行一般户 gets none and opens at 0.
    BankAccounts::setOpenings(db, {{25, Money::fromFen(100000)}, {basic, Money::fromFen(200000)}});
    return {basic, general};
}

// One posting in the sequence and the five balances expected after it, as two-decimal text: cash,
// 银行存款 itself, the two accounts, and the bank total setting.
struct Step {
    const char *name;
    // Takes the partner id, though every voucher built here ignores it; postingsMoveTheirAccount
    // sets partnerId afterwards for kinds that carry a partner.
    std::function<Voucher(const QString &partner)> voucher;
    const char *cash, *root, *basic, *general, *total;
};

// Income into the named money account, with one revenue line for the full amount; the partner id
// is left empty for the caller to fill.
Voucher income(const char *account, const char *amount, const char *number)
{
    return withPartner(VoucherKind::Income, Day, number, "甲公司", QString(), account, amount,
                       {{"销售收入", 40, amount}});
}

// Steps are cumulative, each expected row following from the one before. The third pays 80 from
// 建行一般户 while it holds 0, leaving it at -80 and the total at 3420.50 - 80 = 3340.50. Transfers
// between bank accounts leave the total alone, while moves to or from cash shift it: withdrawing
// 100 takes it from 3295.20 to 3195.20.
QList<Step> steps()
{
    return {
        {"收入到银行存款", [](const QString &) { return income("银行存款", "300", "QT20260310001"); },
         "500.00", "1300.00", "2000.00", "0.00", "3300.00"},
        {"收入到基本户", [](const QString &) { return income("工行基本户", "120.5", "QT20260310002"); },
         "500.00", "1300.00", "2120.50", "0.00", "3420.50"},
        {"一般户付往来支出",
         [](const QString &) {
             return withPartner(VoucherKind::PartnerPayment, Day, "YF20260310001", "甲公司", QString(),
                                "建行一般户", "80", {{"房租", 50, "80"}});
         },
         "500.00", "1300.00", "2120.50", "-80.00", "3340.50"},
        {"基本户付现金支出",
         [](const QString &) {
             Voucher v = lines(VoucherKind::CashExpense, Day, "XF20260310001", {{"银行手续费", 57, "45.3"}});
             v.account = Basic;
             return v;
         },
         "500.00", "1300.00", "2075.20", "-80.00", "3295.20"},
        {"基本户转一般户",
         [](const QString &) {
             return transfer(Day, "TX20260310001", {{"工行基本户", "建行一般户", "500"}});
         },
         "500.00", "1300.00", "1575.20", "420.00", "3295.20"},
        {"一般户提现",
         [](const QString &) {
             return transfer(Day, "TX20260310002", {{"建行一般户", "现金", "100"}});
         },
         "600.00", "1300.00", "1575.20", "320.00", "3195.20"},
        {"现金存银行存款",
         [](const QString &) {
             return transfer(Day, "TX20260310003", {{"现金", "银行存款", "50"}});
         },
         "550.00", "1350.00", "1575.20", "320.00", "3245.20"},
        {"银行存款转基本户再转回一部分",
         [](const QString &) {
             // Two lines in one transfer: 1350 out of 银行存款 empties it, 0.2 back leaves 0.20, and
             // 工行基本户 goes 1575.20 + 1350 - 0.2 = 2925.00.
             return transfer(Day, "TX20260310004",
                             {{"银行存款", "工行基本户", "1350"}, {"工行基本户", "银行存款", "0.2"}});
         },
         "550.00", "0.20", "2925.00", "320.00", "3245.20"},
    };
}

QString money(Money m)
{
    return m.toTwoDecimals();
}
} // namespace

class TestBankAccounts : public QObject {
    Q_OBJECT
private slots:
    // One row per step, named after it, holding the index of the last step to post.
    void postingsMoveTheirAccount_data()
    {
        QTest::addColumn<int>("last");
        const QList<Step> all = steps();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }
    // Each row posts the steps up to its own and checks the balances after
    // every one of them.
    void postingsMoveTheirAccount()
    {
        QFETCH(int, last);
        TestBook book;
        Database &db = book.db();
        const auto [basic, general] = openBook(db);
        const QString partner = addPartner(db, "甲公司");
        const QList<Step> all = steps();
        FakeDialogs dialogs;
        // Balances are checked after every posting, not just the last, so a wrong step fails on
        // its own.
        for (int i = 0; i <= last; ++i) {
            Voucher v = all[i].voucher(partner);
            if (VoucherKinds::hasPartner(v.kind))
                v.partnerId = partner;
            const OkResult r = PostingEngine(db, dialogs, Day).post(v);
            QVERIFY2(r.outcome == OkOutcome::Posted, qPrintable(dialogs.lastMessage()));
            // Cash is read from the yecash setting, the bank total from bankmoney.
            QCOMPARE(Settings(db).money("yecash").toTwoDecimals(), QString::fromUtf8(all[i].cash));
            QCOMPARE(money(BankAccounts::balance(db, 25)), QString::fromUtf8(all[i].root));
            QCOMPARE(money(BankAccounts::balance(db, basic)), QString::fromUtf8(all[i].basic));
            QCOMPARE(money(BankAccounts::balance(db, general)), QString::fromUtf8(all[i].general));
            QCOMPARE(setting(db, "bankmoney"), QString::fromUtf8(all[i].total));
        }
        // Every account's rows end at its balance, and the accounts add up.
        Money sum;
        // Cross-check against the raw table: each account's opening plus the sum of its rows,
        // summed in whole fen rather than as decimals, must equal its balance.
        for (const BankAccounts::Account &a : BankAccounts::list(db)) {
            sum += a.balance;
            const Row r = db.selectOne("select coalesce(sum(cast(round(金额*100) as integer)),0) as s from "
                                       "customer_lsz_bank where zhid=?",
                                       {a.id});
            QCOMPARE(a.opening + Money::fromFen(r.integer("s")), a.balance);
            // The newest row for the account carries the account's running balance in zhye.
            const Row lastRow = db.selectOne(
                "select zhye from customer_lsz_bank where zhid=? order by 帐款编号 desc limit 1", {a.id});
            // An account with no rows yet has nothing to compare here.
            if (!lastRow.isNull())
                QCOMPARE(lastRow.money("zhye"), a.balance);
        }
        QCOMPARE(money(sum), setting(db, "bankmoney"));
        // Postings leave the opening total at the 1000 + 2000 set by openBook.
        QCOMPARE(setting(db, "initbankmoney"), QStringLiteral("3000.00"));
    }

    void bankRowNamesItsAccount()
    {
        TestBook book;
        Database &db = book.db();
        const auto [basic, general] = openBook(db);
        Q_UNUSED(general);
        FakeDialogs dialogs;
        Voucher v = income("工行基本户", "120.5", "QT20260310001");
        v.partnerId = addPartner(db, "甲公司");
        QCOMPARE(PostingEngine(db, dialogs, Day).post(v).outcome, OkOutcome::Posted);
        // The row names the account in 类别 and zhid; 余额 holds the running bank total, 3000 + 120.5,
        // while zhye holds the account's own, 2000 + 120.5.
        QCOMPARE(dump(db, "select 类别,金额,余额,zhid,zhye from customer_lsz_bank"),
                 QStringList{QStringLiteral("工行基本户|120.5|3120.5|%1|2120.5").arg(basic)});
    }

    // The money-flow ledger narrowed to one account shows its rows and balance.
    void ledgerOfOneAccount()
    {
        TestBook book;
        Database &db = book.db();
        const auto [basic, general] = openBook(db);
        Q_UNUSED(general);
        const QString partner = addPartner(db, "甲公司");
        FakeDialogs dialogs;
        for (Voucher v :
             {income("工行基本户", "120.5", "QT20260310001"), income("银行存款", "300", "QT20260310002")}) {
            v.partnerId = partner;
            QCOMPARE(PostingEngine(db, dialogs, Day).post(v).outcome, OkOutcome::Posted);
        }
        // Without an account the range holds both bank incomes; narrowed to 工行基本户 only its own.
        QCOMPARE(MoneyLedger::rangeKeys(db, LedgerAccount::Bank, Day, Day).size(), 2);
        const QList<qint64> keys = MoneyLedger::rangeKeys(db, LedgerAccount::Bank, Day, Day, basic);
        QCOMPARE(keys.size(), 1);
        // With the final flag the balance column shows the account's running balance, 2,120.50;
        // without it, the bank-wide 3,120.50.
        QCOMPARE(MoneyLedger::fetch(db, LedgerAccount::Bank, keys, 0, 10, true).first().balance,
                 QStringLiteral("2,120.50"));
        QCOMPARE(MoneyLedger::fetch(db, LedgerAccount::Bank, keys, 0, 10).first().balance,
                 QStringLiteral("3,120.50"));
        // Narrowed to id 25, the search finds only the 300 income into 银行存款, though both numbers
        // start with QT.
        QCOMPARE(MoneyLedger::searchKeys(db, LedgerAccount::Bank, "QT", 25).size(), 1);
        QCOMPARE(MoneyLedger::balance(db, LedgerAccount::Bank, basic).toTwoDecimals(),
                 QStringLiteral("2120.50"));
        // Without an account the balance is the whole bank: 3000 + 120.5 + 300.
        QCOMPARE(MoneyLedger::balance(db, LedgerAccount::Bank).toTwoDecimals(), QStringLiteral("3420.50"));
    }

    // The day book of the bank or of one account: its own rows, groups and
    // balance at the end of the day, later days left out.
    void dayBookOfTheBankAndOfOneAccount()
    {
        TestBook book;
        Database &db = book.db();
        const auto [basic, general] = openBook(db);
        const QString partner = addPartner(db, "甲公司");
        FakeDialogs dialogs;
        Voucher paid = withPartner(VoucherKind::PartnerPayment, Day, "YF20260310001", "甲公司", QString(),
                                   "建行一般户", "80", {{"房租", 50, "80"}});
        // Dated two days after Day, so every refresh of Day..Day below must leave it out.
        Voucher later = income("工行基本户", "1000", "QT20260312001");
        later.date = Day.addDays(2);
        for (Voucher v : {income("工行基本户", "120.5", "QT20260310001"), paid,
                          transfer(Day, "TX20260310001", {{"工行基本户", "建行一般户", "500"}}), later}) {
            v.partnerId = partner;
            // Each voucher posts on its own date, which is what puts later on Day + 2.
            QCOMPARE(PostingEngine(db, dialogs, v.date).post(v).outcome, OkOutcome::Posted);
        }
        // The income and expense subject sets, passed unchanged to each refresh.
        const QSet<QString> in = CashJournal::subjectsBelow(db, 3), out = CashJournal::subjectsBelow(db, 4);
        // Turns groups into label=amount text so one comparison covers the whole set.
        auto groups = [&](const QList<CashGroup> &gs) {
            QStringList t;
            for (const CashGroup &g : gs)
                t << g.label + u'=' + g.amount.toShortText();
            return t;
        };

        // For 工行基本户: receipts are the 120.5 income, payments the 500 sent out, closing at 2000 +
        // 120.5 - 500 = 1620.50.
        const CashDay one = CashJournal::refresh(db, Day, Day, CashJournal::AllHandlers, in, out, {},
                                                 CashSource::bank(basic, Basic));
        QCOMPARE(one.receipts.toShortText(), QStringLiteral("120.5"));
        QCOMPARE(one.payments.toShortText(), QStringLiteral("500"));
        QCOMPARE(groups(one.income), QStringList{"销售收入=120.5"});
        QCOMPARE(groups(one.expense), QStringList{"提现转帐=500"});
        QCOMPARE(CashJournal::summaryTexts(one).last(), QStringLiteral("工行基本户余额:1,620.50"));
        // For one account the transfer group's detail fills one row, its own leg.
        QCOMPARE(CashJournal::fillDetail(db, CashJournal::vouchers(db, one.expense[0]),
                                         CashSource::bank(basic, Basic)),
                 1);

        const CashDay all =
            CashJournal::refresh(db, Day, Day, CashJournal::AllHandlers, in, out, {}, CashSource::bank());
        // Over the whole bank the transfer counts both ways, receipts 120.5 + 500 and payments 80
        // + 500, while the balance moves only by money from outside.
        QCOMPARE(all.receipts.toShortText(), QStringLiteral("620.5"));
        QCOMPARE(all.payments.toShortText(), QStringLiteral("580"));
        QCOMPARE(groups(all.expense), (QStringList{"房租=80", "提现转帐=500"}));
        QCOMPARE(all.onHand.toShortText(), QStringLiteral("3040.5")); // 3000 + 120.5 - 80
        // For the whole bank the same transfer group fills two rows, one per leg.
        QCOMPARE(CashJournal::fillDetail(db, CashJournal::vouchers(db, all.expense[1]), CashSource::bank()),
                 2);

        // 建行一般户 sees the transfer as income, ending at 0 - 80 + 500 = 420.
        const CashDay second = CashJournal::refresh(db, Day, Day, CashJournal::AllHandlers, in, out, {},
                                                    CashSource::bank(general, General));
        QCOMPARE(groups(second.income), QStringList{"提现转帐=500"});
        QCOMPARE(second.onHand.toShortText(), QStringLiteral("420"));
        // The cash side is untouched by all of it.
        const CashDay cash = CashJournal::refresh(db, Day, Day, CashJournal::AllHandlers, in, out);
        QCOMPARE(cash.receipts.toShortText(), QStringLiteral("0"));
        QCOMPARE(CashJournal::summaryTexts(cash).last(), QStringLiteral("现金余额:500.00"));
        QCOMPARE(CashSource::bank(basic, Basic).caption(), QStringLiteral("银行日记（工行基本户）"));
    }

    void transferRefusesMoreThanTheAccountHolds()
    {
        TestBook book;
        Database &db = book.db();
        openBook(db);
        FakeDialogs dialogs;
        // 银行存款 holds 1000 of the 3000 in the bank: the account pays, not the total.
        const Voucher v = transfer(Day, "TX20260310001", {{"银行存款", "建行一般户", "1000.01"}});
        // Refused because 1000.01 exceeds what 银行存款 itself holds, though the bank as a whole has
        // 3000.
        QCOMPARE(PostingEngine(db, dialogs, Day).post(v).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("第1行付款帐户余额不足"));
        // Exactly the held amount is accepted.
        const Voucher ok = transfer(Day, "TX20260310001", {{"银行存款", "建行一般户", "1000"}});
        QCOMPARE(PostingEngine(db, dialogs, Day).post(ok).outcome, OkOutcome::Posted);
        // A transfer from an account to itself is refused.
        const Voucher same = transfer(Day, "TX20260310002", {{"建行一般户", "建行一般户", "1"}});
        QCOMPARE(PostingEngine(db, dialogs, Day).post(same).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("付款和收款帐户不能相同"));
    }

    void reversalMovesTheAccountBack()
    {
        TestBook book;
        Database &db = book.db();
        const auto [basic, general] = openBook(db);
        FakeDialogs dialogs;
        const OkResult r = PostingEngine(db, dialogs, Day)
                               .post(transfer(Day, "TX20260310001", {{"工行基本户", "建行一般户", "500"}}));
        QCOMPARE(r.outcome, OkOutcome::Posted);
        // reverse returns a positive value on success.
        QVERIFY(ReversalEngine(db, dialogs, Day).reverse(r.postedKey) > 0);
        QCOMPARE(money(BankAccounts::balance(db, basic)), QStringLiteral("2000.00"));
        QCOMPARE(money(BankAccounts::balance(db, general)), QStringLiteral("0.00"));
        QCOMPARE(setting(db, "bankmoney"), QStringLiteral("3000.00"));
        // The rows with hrfix=1 carry the reversing amounts: 500 back into 工行基本户, bringing it to
        // 2000, and -500 out of 建行一般户, bringing it to 0.
        QCOMPARE(dump(db, "select zhid,金额,zhye from customer_lsz_bank where hrfix=1 order by 帐款编号"),
                 (QStringList{QStringLiteral("%1|500|2000").arg(basic),
                              QStringLiteral("%1|-500|0").arg(general)}));
    }

    // Each row is a name to add once 工行基本户 and ICBC exist, with the refusal expected, empty when
    // the name is accepted.
    void namesAreUniqueWithoutCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("same") << "工行基本户"
                              << "已有名为“工行基本户”的帐户";
        // Lower-case icbc clashes with ICBC, and the refusal quotes the stored spelling.
        QTest::newRow("case") << "icbc"
                              << "已有名为“ICBC”的帐户";
        QTest::newRow("cash") << "现金"
                              << "已有名为“现金”的帐户";
        // Only spaces counts as no name at all.
        QTest::newRow("empty") << "  "
                               << "请输入帐户名称";
        QTest::newRow("special") << "工行【1】"
                                 << "请不要使用特殊的字符";
        QTest::newRow("new") << "农行"
                             << "";
    }
    void namesAreUniqueWithoutCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        TestBook book;
        Database &db = book.db();
        QCOMPARE(BankAccounts::add(db, Basic), QString());
        QCOMPARE(BankAccounts::add(db, "ICBC"), QString());
        // Accounts are rows of customer_kjkm, so the count shows whether add wrote anything.
        const int before = db.selectOne("select count(*) as n from customer_kjkm").integer("n");
        QCOMPARE(BankAccounts::add(db, name), refusal);
        // A refusal leaves the table as it was; acceptance adds exactly one row.
        QCOMPARE(db.selectOne("select count(*) as n from customer_kjkm").integer("n"),
                 before + (refusal.isEmpty() ? 1 : 0));
    }

    void renameKeepsTheHistory()
    {
        TestBook book;
        Database &db = book.db();
        const auto [basic, general] = openBook(db);
        Q_UNUSED(general);
        FakeDialogs dialogs;
        Voucher v = income("工行基本户", "100", "QT20260310001");
        v.partnerId = addPartner(db, "甲公司");
        QCOMPARE(PostingEngine(db, dialogs, Day).post(v).outcome, OkOutcome::Posted);
        // Renaming to another account's name is refused just as adding it would be.
        QCOMPARE(BankAccounts::rename(db, basic, "建行一般户"), QStringLiteral("已有名为“建行一般户”的帐户"));
        QCOMPARE(BankAccounts::rename(db, basic, "工商银行基本户"), QString());
        QCOMPARE(BankAccounts::idOf(db, "工商银行基本户"), std::optional<int>(basic));
        // Balance and journal are found by id, so the renamed account keeps 2000 + 100 and its one
        // entry.
        QCOMPARE(money(BankAccounts::balance(db, basic)), QStringLiteral("2100.00"));
        const BankAccount account{basic, QStringLiteral("工商银行基本户"), 1};
        QCOMPARE(BankJournal::entries(db, account).size(), 1);
        QCOMPARE(money(BankJournal::balanceAt(db, account, Day)), QStringLiteral("2100.00"));
        // 银行存款 (id 25) cannot be renamed.
        QCOMPARE(BankAccounts::rename(db, 25, "银行"), QStringLiteral("银行存款是系统帐户，不能修改"));
    }

    void deletionRefusedWithMovementsOrBalance()
    {
        TestBook book;
        Database &db = book.db();
        const auto [basic, general] = openBook(db);
        int unused = 0;
        // 农行 gets no opening and no postings, making it the one account removal accepts.
        QCOMPARE(BankAccounts::add(db, "农行", &unused), QString());
        // A balance from the opening amounts.
        QCOMPARE(BankAccounts::remove(db, basic),
                 QStringLiteral("帐户“工行基本户”还有余额2000.00元（期初2000.00元），不能删除。"));
        // Movements that cancel out still hold the account's history.
        FakeDialogs dialogs;
        // Ten in and ten out leaves 建行一般户 at 0, yet its rows remain, and they alone block removal.
        QCOMPARE(PostingEngine(db, dialogs, Day)
                     .post(transfer(Day, "TX20260310001",
                                    {{"现金", "建行一般户", "10"}, {"建行一般户", "现金", "10"}}))
                     .outcome,
                 OkOutcome::Posted);
        QCOMPARE(money(BankAccounts::balance(db, general)), QStringLiteral("0.00"));
        QCOMPARE(BankAccounts::remove(db, general),
                 QStringLiteral("帐户“建行一般户”已有收支或对帐记录，不能删除；这些记录要靠它查看。"));
        QCOMPARE(BankAccounts::remove(db, 25), QStringLiteral("银行存款是系统帐户，不能删除"));
        // Id 24 is not a bank account, so removal asks for one to be chosen.
        QCOMPARE(BankAccounts::remove(db, 24), QStringLiteral("请选择一个银行帐户"));
        // Without either it goes.
        QCOMPARE(BankAccounts::remove(db, unused), QString());
        // Removal deletes the customer_kjkm row, and the name no longer resolves.
        QVERIFY(db.selectOne("select id from customer_kjkm where id=?", {unused}).isNull());
        QVERIFY(!BankAccounts::idOf(db, "农行"));
    }

    // A book from before accounts had balances: its bank rows, no account
    // columns and no share table.
    static void makeOld(Database &db)
    {
        // Two bank rows with running balances 700 then 400, and bankmoney set to the last of them.
        setBalances(db, "10", "700");
        db.exec("insert into customer_lsz_bank(录入时间,金额,余额,类别,单据编号) "
                "values('2026-3-1',500,700,'银行存款','QT1')");
        db.exec("insert into customer_lsz_bank(录入时间,金额,余额,类别,单据编号) "
                "values('2026-3-2',-300,400,'银行存款','YF1')");
        db.exec("update setting set restr='400.00' where setname='bankmoney'");
        // The index, both account columns and the account table go, so the book has only the
        // pre-account layout.
        db.exec("drop index ix_bank_zh");
        db.exec("alter table customer_lsz_bank drop column zhid");
        db.exec("alter table customer_lsz_bank drop column zhye");
        db.exec("drop table customer_yhzh");
    }
    // What the upgrade must not change: every bank row's original columns and the bank and cash
    // settings.
    static QStringList figures(Database &db)
    {
        QStringList out = dump(
            db, "select 帐款编号,录入时间,金额,余额,类别,单据编号 from customer_lsz_bank order by 帐款编号");
        out << dump(db, "select setname,restr from setting where setname like '%bank%' or setname like "
                        "'%cash' order by setname");
        return out;
    }

    void oldBookGetsTheColumnsOnce()
    {
        TestBook book;
        Database &db = book.db();
        makeOld(db);
        QVERIFY(!BankAccounts::hasAccountColumns(db));
        const QStringList before = figures(db);
        // Opening the book is what upgrades it.
        book.dm().disconnect();
        // Reconnecting is what runs the upgrade.
        QVERIFY(book.dm().connect());
        QVERIFY(BankAccounts::hasAccountColumns(db));
        QCOMPARE(figures(db), before);
        // Every old row is assigned to 银行存款 (id 25), and each row's 余额 is copied into zhye, here
        // 700 and 400.
        QCOMPARE(dump(db, "select zhid,zhye from customer_lsz_bank order by 帐款编号"),
                 (QStringList{"25|700", "25|400"}));
        QCOMPARE(BankAccounts::balance(db, 25).toTwoDecimals(), QStringLiteral("400.00"));
        // The second time there is nothing left to do.
        int statements = 0;
        // The callback runs once per upgrade statement executed, so zero calls means nothing was
        // left to apply.
        BankAccounts::ensureSchema(db, [&](int) { ++statements; });
        QCOMPARE(statements, 0);
    }

    void upgradeFailingMidwayLeavesTheBookAsItWas()
    {
        TestBook book;
        Database &db = book.db();
        makeOld(db);
        const QStringList before = figures(db);
        const auto schemaNow = [&] {
            return schemaDump(db, QStringLiteral("customer_lsz_bank%"))
                   + schemaDump(db, QStringLiteral("customer_yhzh"));
        };
        const QStringList schema = schemaNow();
        int statements = 0;
        // Throws at statement 0, then 1, and so on, each failed run having to roll back fully.
        // Once failAt passes the last statement nothing throws, that run completes the upgrade,
        // and the loop stops.
        for (int failAt = 0;; ++failAt) {
            bool raised = false;
            try {
                BankAccounts::ensureSchema(db, [&](int i) {
                    // Keeps the highest statement index seen, which gives the number of statements
                    // the upgrade runs.
                    statements = std::max(statements, i + 1);
                    if (i == failAt) {
                        raised = true;
                        throw DbError(QStringLiteral("raised midway"));
                    }
                });
            } catch (const DbError &) {
            }
            if (!raised)
                break;
            QVERIFY(!BankAccounts::hasAccountColumns(db));
            QCOMPARE(figures(db), before);
            QCOMPARE(schemaNow(), schema);
        }
        // Five statements in all, and the final uninterrupted run applied them.
        QCOMPARE(statements, 5);
        QVERIFY(BankAccounts::hasAccountColumns(db));
    }

    void upgradeRefusedByATriggerKeepsTheBookClosed()
    {
        TestBook book;
        Database &db = book.db();
        makeOld(db);
        const QStringList before = figures(db);
        // A trigger that rejects every update of the bank table makes the upgrade fail during
        // connect.
        failingTrigger(db, "no_update", "before update", "customer_lsz_bank");
        book.dm().disconnect();
        QString error;
        QVERIFY(!book.dm().connect(&error));
        // The connect error carries the trigger's message.
        QVERIFY(error.contains(QStringLiteral("no")));
        // A second connection under its own name reopens the book from its folder, showing the
        // failed upgrade committed nothing.
        Database check(QStringLiteral("check_old_book"));
        QVERIFY(TestBook::openAgain(check, book.folder()));
        QVERIFY(!BankAccounts::hasAccountColumns(check));
        QCOMPARE(figures(check), before);
    }

    void openingsAddUpToTheTotal()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "0", "0", false);
        int a = 0;
        BankAccounts::add(db, Basic, &a);
        // In fen, 150 is 1.50 and 2000050 is 20000.50; their 20002.00 becomes both the opening
        // total and, with nothing posted, the current total.
        BankAccounts::setOpenings(db, {{25, Money::fromFen(150)}, {a, Money::fromFen(2000050)}});
        QCOMPARE(setting(db, "initbankmoney"), QStringLiteral("20002.00"));
        QCOMPARE(setting(db, "bankmoney"), QStringLiteral("20002.00"));
        QCOMPARE(money(BankAccounts::opening(db, 25)), QStringLiteral("1.50"));
        QCOMPARE(money(BankAccounts::balance(db, a)), QStringLiteral("20000.50"));
    }
};

QTEST_GUILESS_MAIN(TestBankAccounts)
#include "tst_bankaccounts.moc"
