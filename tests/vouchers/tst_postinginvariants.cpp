/*
 * Drives about three hundred seeded random steps of posting and reversing vouchers against one
 * TestBook, then checks that every stored balance agrees with the journal rows behind it. Each
 * step picks a kind, builds a Voucher with random lines or transfers, and hands it to a fresh
 * PostingEngine for the current day, or now and then reverses an open voucher instead. The
 * counters kept during the walk prove that each path was actually taken. The closing checks
 * compare the cash and bank settings, the per-account bank balances and the per-partner totals in
 * customer_wldw with sums read back through columnSum.
 */
#include <QRandomGenerator>
#include <QTest>

#include "vouchers/bankaccounts.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "vouchers/vouchernumbers.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {
// Sum of a column read row by row, each row taken at cent precision.
Money columnSum(Database &db, const QString &sql, const QVariantList &params = {})
{
    // A query that returns no rows leaves the sum at Money(), which is the value the reversal
    // checks below compare against when they mean "nets to nothing".
    Money sum;
    // Each row is turned into Money on its own, so the comparison works on exact cent sums rather
    // than on a floating-point total.
    db.forEach(sql, params, [&](const QSqlQuery &q) { sum += Money::fromDouble(q.value(0).toDouble()); });
    return sum;
}

QString randomAmount(QRandomGenerator &rng, int maxFen)
{
    // QRandomGenerator::bounded excludes the upper bound, so the amount runs from 1 fen to
    // maxFen-1 fen. For example, maxFen 50000 gives at most 499.99.
    return Money::fromFen(rng.bounded(1, maxFen)).toShortText();
}
} // namespace

class TestPostingInvariants : public QObject {
    Q_OBJECT
private slots:
    void balancesFollowTheJournals()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "1000", "5000.5", false);
        int basic = 0, general = 0;
        QCOMPARE(BankAccounts::add(db, "工商银行", &basic), QString());
        QCOMPARE(BankAccounts::add(db, "建设银行", &general), QString());
        // 5000.5 in the bank: 1000 of it in 工商银行, the rest in 银行存款 itself.
        BankAccounts::setOpenings(db, {{25, Money::fromFen(400050)}, {basic, Money::fromFen(100000)}});
        QStringList partners;
        for (int i = 0; i < 5; ++i)
            partners << addPartner(db, QStringLiteral("单位%1").arg(i));
        const QStringList accounts{"现金", "银行存款", "工商银行", "建设银行"};
        const QList<std::pair<QString, int>> income{{"销售收入", 40}, {"服务收入", 41}, {"利息收入", 43}};
        const QList<std::pair<QString, int>> expense{{"房租", 50}, {"水电费", 51}, {"办公费", 52}};

        // A fixed seed makes the walk, and so any failure in it, repeat exactly from run to run.
        QRandomGenerator rng(20260310);
        QDate day(2026, 1, 1);
        FakeDialogs dialogs; // every question answered "确定"
        int posted = 0, refused = 0, reversed = 0, settlements = 0;
        for (int step = 0; step < 300; ++step) {
            // One step in four moves the day forward by 1 or 2 days. Dates never go backwards,
            // because posting refuses a voucher dated before the previous one.
            if (rng.bounded(4) == 0)
                day = day.addDays(rng.bounded(1, 3));
            // The engine is rebuilt each step so that it posts on the current day.
            PostingEngine engine(db, dialogs, day);
            const int k = rng.bounded(4);
            const VoucherKind kind = VoucherKind(k);
            Voucher v;
            v.kind = kind;
            v.date = day;
            v.number = VoucherNumbers::next(db, VoucherKinds::prefix(kind), day);
            v.handler = Handler;
            if (kind == VoucherKind::Transfer) {
                const int rows = rng.bounded(1, 4);
                for (int r = 0; r < rows; ++r) {
                    const int from = rng.bounded(int(accounts.size()));
                    // The offset runs from 1 to 3, so the target is never the source. For example,
                    // from 3 with offset 2 gives (3+2)%4 = 1.
                    const int to = (from + rng.bounded(1, int(accounts.size()))) % int(accounts.size());
                    v.transfers[r] =
                        TransferLine{accounts[from], accounts[to], randomAmount(rng, 300000), QString()};
                }
            } else {
                // Only Income draws income subjects; every other non-transfer kind draws the
                // expense subjects.
                const auto &subjects = kind == VoucherKind::Income ? income : expense;
                // Now and then a partner voucher settles an old balance: no lines.
                const int rows =
                    VoucherKinds::hasPartner(kind) && rng.bounded(6) == 0 ? 0 : rng.bounded(1, 5);
                for (int r = 0; r < rows; ++r) {
                    const auto &s = subjects[rng.bounded(int(subjects.size()))];
                    v.lines[r] =
                        VoucherLine{s.first, QString::number(s.second), randomAmount(rng, 50000), {}};
                }
                if (VoucherKinds::hasPartner(kind)) {
                    const int p = rng.bounded(int(partners.size()));
                    v.partnerId = partners[p];
                    v.partnerName = QStringLiteral("单位%1").arg(p);
                    v.account = accounts[rng.bounded(int(accounts.size()))];
                    // Half of the partner vouchers that have lines pay exactly the grid total. The
                    // rest pay a random amount up to 799.99, which leaves something open with the
                    // partner.
                    v.paidAmount = rows > 0 && rng.bounded(2) == 0 ? v.gridTotal().toTwoDecimals()
                                                                   : randomAmount(rng, 80000);
                    settlements += rows == 0;
                }
            }
            // Cleared so that lastMessage below can only come from this step's posting.
            dialogs.messages.clear();
            // Now and then a red reversal of a voucher still in the book.
            if (rng.bounded(8) == 0) {
                // Picks only vouchers that carry neither mark, so a voucher is never reversed
                // twice and a reversing entry is never itself reversed.
                const Rows open =
                    db.select("select 编号 from customer_lc where coalesce(hr,0)=0 and coalesce(hrfix,0)=0");
                if (!open.isEmpty()) {
                    const qint64 key = open[rng.bounded(int(open.size()))].integer("编号");
                    QVERIFY2(ReversalEngine(db, dialogs, day).reverse(key) > 0,
                             qPrintable(dialogs.lastMessage()));
                    ++reversed;
                    // The voucher built in this step is dropped without being posted.
                    continue;
                }
            }
            const OkResult r = engine.post(v);
            if (r.outcome == OkOutcome::Posted) {
                ++posted;
            } else {
                ++refused;
                // FakeDialogs confirms everything, so only a transfer can be refused, and only
                // because its paying account lacks funds.
                QCOMPARE(kind, VoucherKind::Transfer);
                QVERIFY(dialogs.lastMessage().endsWith(QStringLiteral("行付款帐户余额不足")));
            }
        }
        // These floors ensure that the random walk exercised posting, refusal, reversal and
        // zero-line settlement.
        QVERIFY(posted > 200);
        QVERIFY(refused > 0);
        QVERIFY(reversed > 10);
        QVERIFY(settlements > 5);

        Settings s(db);
        QCOMPARE(s.text("createion"), QStringLiteral("1"));
        // Cash must equal the opening plus every cash-journal amount, reversed and reversing rows
        // included.
        const Money cash =
            Money::parse(s.text("initcash")).value() + columnSum(db, "select 金额 from customer_lsz_xj");
        const Money bank = Money::parse(s.text("initbankmoney")).value()
                           + columnSum(db, "select 金额 from customer_lsz_bank");
        QCOMPARE(s.text("yecash"), cash.toTwoDecimals());
        QCOMPARE(s.text("bankmoney"), bank.toTwoDecimals());
        // Each journal's running balance ends where the setting stands.
        QCOMPARE(columnSum(db, "select 余额 from customer_lsz_xj order by 帐款编号 desc limit 1"), cash);
        QCOMPARE(columnSum(db, "select 余额 from customer_lsz_bank order by 帐款编号 desc limit 1"), bank);
        // Reversed vouchers and their reversing entries cancel out exactly.
        const QString unmarked = QStringLiteral(" where coalesce(hr,0)=0 and coalesce(hrfix,0)=0");
        // The same total must come out when only unmarked rows are summed, which means marked rows
        // cancel one another.
        QCOMPARE(Money::parse(s.text("initcash")).value()
                     + columnSum(db, "select 金额 from customer_lsz_xj" + unmarked),
                 cash);
        QCOMPARE(Money::parse(s.text("initbankmoney")).value()
                     + columnSum(db, "select 金额 from customer_lsz_bank" + unmarked),
                 bank);
        QCOMPARE(columnSum(db, "select 金额 from customer_lsz_xj where hr=1 or hrfix=1"), Money());
        // Each bank account: its opening and its rows make its balance, its
        // last row carries it, and the accounts add up to bankmoney.
        Money accountsSum;
        // Every account, including the one whose opening is not set, must reconcile on its own.
        // Each account must also have at least one journal row.
        for (const BankAccounts::Account &a : BankAccounts::list(db)) {
            accountsSum += a.balance;
            QCOMPARE(a.opening + columnSum(db, "select 金额 from customer_lsz_bank where zhid=?", {a.id}),
                     a.balance);
            QCOMPARE(columnSum(
                         db, "select zhye from customer_lsz_bank where zhid=? order by 帐款编号 desc limit 1",
                         {a.id}),
                     a.balance);
            QVERIFY(!db.selectOne("select 1 from customer_lsz_bank where zhid=?", {a.id}).isNull());
        }
        QCOMPARE(accountsSum, bank);
        // Every bank-journal row has to belong to an account, otherwise the per-account sums could
        // not add up to bankmoney.
        QCOMPARE(dump(db, "select count(*) from customer_lsz_bank where zhid is null"), QStringList{"0"});
        QCOMPARE(columnSum(db, "select 金额 from customer_lsz_total where hr=1 or hrfix=1"), Money());

        for (const QString &p : partners) {
            const Money j = columnSum(db, "select j from customer_lsz_wlfx where wldwid=?", {p});
            const Money d = columnSum(db, "select d from customer_lsz_wlfx where wldwid=?", {p});
            // Partner ids are kept as strings here, but customer_wldw is queried by integer id.
            const Row w = db.selectOne("select jsum,dsum from customer_wldw where id=?", {p.toLongLong()});
            QCOMPARE(w.money("jsum"), j);
            QCOMPARE(w.money("dsum"), d);
            QCOMPARE(w.money("jsum") - w.money("dsum"), j - d);
            // Dropping rows where hr is set must not change the net, so each reversed ledger pair
            // nets to zero.
            QCOMPARE(
                columnSum(db, "select j-d from customer_lsz_wlfx where wldwid=? and coalesce(hr,0)=0", {p}),
                j - d);
            QCOMPARE(columnSum(db,
                               "select ye from customer_lsz_wlfx where wldwid=? order by 编号 desc limit 1",
                               {p}),
                     j - d);
        }
        // Only the first ledger row of each voucher carries showdate.
        QCOMPARE(dump(db, "select count(*) from customer_lsz_wlfx where showdate is not null"),
                 dump(db, "select count(*) from customer_lc where 单据类型 in ('收入单','往来支出')"));
    }
};

QTEST_GUILESS_MAIN(TestPostingInvariants)
#include "tst_postinginvariants.moc"
