/*
 * Tests ReversalEngine on a fresh TestBook per case. Each case posts through PostingEngine and the
 * fixture builders, reverses the result, and compares the journal rows, marks, balances and status
 * texts with expected pipe-joined dumps. The refusal, declined, failure and trigger cases take a
 * wholeBook snapshot before the reversal and compare it afterwards, to show that nothing was
 * written. FakeDialogs records confirmations and messages, and its onConfirm hook lets a case
 * change the book while the confirmation is being asked. The last case shows that reversing a
 * voucher posted with a later date lets an entry for Today post again.
 */
#include <QTest>

#include "support/failingtrigger.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "reports/moneyledger.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {
// Every posting, reversal and expected row date in this file uses this day unless a case passes
// another.
const QDate Today(2026, 3, 10);
const QString H = Handler;

QStringList rowsOf(Database &db, const QString &table, const QString &number)
{
    // Each query lists only the columns the expected rows hold. It orders by insertion key so rows
    // compare in the order they were written. The partner ledger is found by djno, the other
    // journals by 单据编号.
    static const QHash<QString, QString> columns{
        {QStringLiteral("customer_lsz_wlfx"),
         QStringLiteral(
             "select idate,zy,j,d,ye,showdate,wldwid,hr from customer_lsz_wlfx where djno=? order by 编号")},
        {QStringLiteral("customer_lsz_total"),
         QStringLiteral(
             "select "
             "录入时间,客户名称,收支种类,金额,余额,类别,操作员,realje,yfys,摘要,softcraft,kmid,hr,hrfix"
             " from customer_lsz_total where 单据编号=? order by rowid")},
        {QStringLiteral("customer_lsz_xj"),
         QStringLiteral("select 客户名称,收支种类,金额,余额,类别,realje,yfys,摘要,softcraft,hr,hrfix"
                        " from customer_lsz_xj where 单据编号=? order by 帐款编号")},
        {QStringLiteral("customer_lsz_bank"),
         QStringLiteral("select 客户名称,收支种类,金额,余额,类别,realje,yfys,摘要,softcraft,hr,hrfix"
                        " from customer_lsz_bank where 单据编号=? order by 帐款编号")},
    };
    return dump(db, columns.value(table), {number});
}

// Takes the snapshot used to prove that a refused or failed reversal changed nothing: every
// voucher and journal table in full, plus all settings and every partner's totals.
QStringList wholeBook(Database &db)
{
    QStringList out;
    for (const char *t :
         {"customer_lc", "customer_lsz_wlfx", "customer_lsz_total", "customer_lsz_xj", "customer_lsz_bank"})
        out << dump(db, QStringLiteral("select * from ") + QString::fromUtf8(t));
    out << dump(db, QStringLiteral("select setname,restr from setting order by setname"));
    out << dump(db, QStringLiteral("select id,jsum,dsum from customer_wldw order by id"));
    return out;
}

// When posting is refused, the messages are logged and the key is returned anyway. Callers then
// check that the key is greater than 0.
qint64 post(Database &db, const Voucher &v)
{
    FakeDialogs dialogs;
    PostingEngine engine(db, dialogs, Today);
    const OkResult r = engine.post(v);
    if (r.outcome != OkOutcome::Posted)
        qWarning() << dialogs.messages;
    return r.postedKey;
}

// The income voucher of the walk: two lines, 50 received in cash.
qint64 postIncome(Database &db, const QString &partner, const QDate &date = Today,
                  const QString &number = QStringLiteral("QT20260310001"))
{
    // The two lines add up to 30+20 = 50, which matches the 50 paid in cash. The partner ends this
    // voucher with a net of zero.
    return post(db, withPartner(VoucherKind::Income, date, number, QStringLiteral("甲公司"), partner,
                                QStringLiteral("现金"), QStringLiteral("50"),
                                {{"销售收入", 40, "30"}, {"服务收入", 41, "20"}}));
}
} // namespace

class TestReversal : public QObject {
    Q_OBJECT
private slots:
    // Each kind: the reversing rows exactly, the originals marked, the
    // balances back where they were before the posting.
    void eachKindWritesItsMirror_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reversing");
        QTest::addColumn<QStringList>("combined");
        QTest::addColumn<QStringList>("ledger");
        QTest::addColumn<QStringList>("cash");
        QTest::addColumn<QStringList>("bank");

        const QString t = QStringLiteral("2026-3-10");
        // Cash goes from 500 to 550 on posting. The reversing rows take it from 550 by -30 to 520
        // and by -20 to 500. In the ledger the -30 and -20 lines bring ye to -50, and the -50
        // receipt returns it to 0. Only the first row carries showdate.
        QTest::newRow("收入单")
            << int(VoucherKind::Income) << QStringLiteral("QT20260310002")
            << QStringList{t + "|甲公司|销售收入|-30|520|现金|" + H + "|-50|ys|冲销QT20260310001|no|40|0|1",
                           t + "|甲公司|服务收入|-20|500|现金|" + H + "|-50|ys|冲销QT20260310001|no|41|0|1"}
            << QStringList{t + "|收入：销售收入|-30|0|-30|" + t + "|P|1",
                           t + "|收入：服务收入|-20|0|-50||P|1", t + "|收款：现金|0|-50|0||P|1"}
            << QStringList{"甲公司|其它收入|-50|500|现金|-50|yf|冲销QT20260310001|no|0|1"} << QStringList{};
        // The posting takes cash to 500-120.5 = 379.5. The reversing rows add back 100, giving
        // 479.5, and then 20.5, giving 500. The cash journal books a single +120.5 row.
        QTest::newRow("现金支出")
            << int(VoucherKind::CashExpense) << QStringLiteral("XF20260310001")
            << QStringList{t + "|---|房租|-100|479.5|现金|" + H + "|120.5|ys|冲销XF20260310009|yes|50|0|1",
                           t + "|---|水电费|-20.5|500|现金|" + H + "|120.5|ys|冲销XF20260310009|yes|51|0|1"}
            << QStringList{} << QStringList{"-|现金支出|120.5|500|现金|120.5||冲销XF20260310009|yes|0|1"}
            << QStringList{};
        // The reversal undoes the 100 line (d -100, taking ye from -20 to 80) and then the 80 paid
        // from the bank (j -80, taking ye back to 0). The bank row adds 80, returning the balance
        // to 1000.
        QTest::newRow("往来支出")
            << int(VoucherKind::PartnerPayment) << QStringLiteral("YF20260310002")
            << QStringList{t + "|甲公司|房租|-100|600|银行存款|" + H + "|100|ys|冲销YF20260310001|no|50|0|1"}
            << QStringList{t + "|往来支出：房租|0|-100|80|" + t + "|P|1", t + "|付款：银行存款|-80|0|0||P|1"}
            << QStringList{}
            << QStringList{"甲公司|往来支出|80|1000|银行存款|100|ys|冲销YF20260310001|no|0|1"};
        // The original moved 200 from cash to bank. The reversal writes +200 in cash (balance 500)
        // and -200 in bank (balance 1000), and writes no combined or ledger rows.
        QTest::newRow("提现转帐") << int(VoucherKind::Transfer) << QStringLiteral("TX20260310002")
                                  << QStringList{} << QStringList{}
                                  << QStringList{"|提现转帐|200|500|现金|-200|yf|冲销TX20260310001|yes|0|1"}
                                  << QStringList{
                                         "|提现转帐|-200|1000|银行存款|-200|yf|冲销TX20260310001|yes|0|1"};
    }
    void eachKindWritesItsMirror()
    {
        QFETCH(int, kind);
        QFETCH(QString, reversing);
        QFETCH(QStringList, combined);
        QFETCH(QStringList, ledger);
        QFETCH(QStringList, cash);
        QFETCH(QStringList, bank);

        TestBook book;
        Database &db = book.db();
        setBalances(db, "500.00", "1000.00");
        const QString p = addPartner(db, "甲公司");
        // Captures both stored balances and the partner's net, so that the test can show the
        // reversal restores them exactly.
        const QStringList before =
            dump(db,
                 "select setname,restr from setting where setname in ('yecash','bankmoney') order by setname")
            + dump(db, "select jsum-dsum from customer_wldw where id=?", {p.toLongLong()});
        qint64 key = 0;
        QString original;
        switch (VoucherKind(kind)) {
        case VoucherKind::Income:
            original = QStringLiteral("QT20260310001");
            key = postIncome(db, p);
            break;
        case VoucherKind::CashExpense:
            // A typed number: the reversing one is the kind's next free number.
            original = QStringLiteral("XF20260310009");
            key = post(db, lines(VoucherKind::CashExpense, Today, original,
                                 {{"房租", 50, "100"}, {"水电费", 51, "20.5"}}));
            break;
        case VoucherKind::PartnerPayment:
            original = QStringLiteral("YF20260310001");
            key = post(db,
                       withPartner(VoucherKind::PartnerPayment, Today, original, QStringLiteral("甲公司"), p,
                                   QStringLiteral("银行存款"), QStringLiteral("80"), {{"房租", 50, "100"}}));
            break;
        case VoucherKind::Transfer:
            original = QStringLiteral("TX20260310001");
            key = post(db, transfer(Today, original, {{"现金", "银行存款", "200"}}));
            break;
        }
        QVERIFY(key > 0);
        FakeDialogs dialogs;
        ReversalEngine engine(db, dialogs, Today);
        const qint64 r = engine.reverse(key);
        QVERIFY2(r > 0, qPrintable(dialogs.messages.join(u';')));
        // Exactly one question is asked, and it must name the voucher being reversed.
        QCOMPARE(dialogs.confirmations.size(), 1);
        QVERIFY(dialogs.confirmations[0].contains(original));

        // The partner id is known only at run time, so the expected ledger rows use P in its
        // place.
        auto withPartnerId = [&](QStringList rows) {
            for (QString &s : rows)
                s.replace(QStringLiteral("|P|"), u'|' + p + u'|');
            return rows;
        };
        QCOMPARE(rowsOf(db, "customer_lsz_total", reversing), combined);
        QCOMPARE(rowsOf(db, "customer_lsz_wlfx", reversing), withPartnerId(ledger));
        QCOMPARE(rowsOf(db, "customer_lsz_xj", reversing), cash);
        QCOMPARE(rowsOf(db, "customer_lsz_bank", reversing), bank);
        // The reversing voucher is unmarked by hr but carries hrfix=1. The section drops d_je from
        // the comparison.
        QCOMPARE(dump(db, "select 单据编号,hr,hrfix,d_je from customer_lc where 编号=?", {r})
                     .value(0)
                     .section(u'|', 0, 2),
                 reversing + "|0|1");
        // Every original row carries the mark, none is left unmarked.
        for (const char *table :
             {"customer_lc", "customer_lsz_total", "customer_lsz_xj", "customer_lsz_bank"})
            QCOMPARE(dump(db,
                          QStringLiteral("select count(*) from ") + QString::fromUtf8(table)
                              + QStringLiteral(" where 单据编号=? and coalesce(hr,0)<>1"),
                          {original}),
                     QStringList{"0"});
        // Ledger rows are found by djno, not by 单据编号, which is why they are checked apart from the
        // loop.
        QCOMPARE(dump(db, "select count(*) from customer_lsz_wlfx where djno=? and hr<>1", {original}),
                 QStringList{"0"});
        const QStringList after =
            dump(db,
                 "select setname,restr from setting where setname in ('yecash','bankmoney') order by setname")
            + dump(db, "select jsum-dsum from customer_wldw where id=?", {p.toLongLong()});
        QCOMPARE(after, before);
        QCOMPARE(ReversalEngine::status(db, key), QStringLiteral("已冲销"));
        QCOMPARE(ReversalEngine::status(db, r), QStringLiteral("冲销") + original);
    }

    // The ledger lists both rows, marked to be drawn red, and the balance
    // it shows is back where it was.
    void ledgerShowsBothRowsRed()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500.00", "1000.00");
        const QString p = addPartner(db, "甲公司");
        // The two income vouchers take cash from 500 to 550 and then to 600. The reversal of the
        // second one brings cash back to 550, which is 55000 fen.
        const qint64 kept = postIncome(db, p, Today, QStringLiteral("QT20260310001"));
        const qint64 wrong = postIncome(db, p, Today, QStringLiteral("QT20260310003"));
        QVERIFY(kept > 0 && wrong > 0);
        FakeDialogs dialogs;
        QVERIFY(ReversalEngine(db, dialogs, Today).reverse(wrong) > 0);
        const QList<qint64> keys = MoneyLedger::rangeKeys(db, LedgerAccount::Cash, Today, Today);
        QStringList rows;
        for (const LedgerRow &r : MoneyLedger::fetch(db, LedgerAccount::Cash, keys, 0, int(keys.size())))
            rows << r.number + u'|' + r.amount + u'|' + r.balance + u'|' + (r.reversed ? u'红' : u'-');
        // The reversing entry takes the next income number, and both it and the voucher it
        // reverses are flagged red.
        QCOMPARE(rows, (QStringList{"QT20260310001|50.00|550.00|-", "QT20260310003|50.00|600.00|红",
                                    "QT20260310002|-50.00|550.00|红"}));
        QCOMPARE(MoneyLedger::balance(db, LedgerAccount::Cash), Money::fromFen(55000));
        // The partner's balance counts neither row.
        QCOMPARE(
            dump(db, "select sum(j)-sum(d) from customer_lsz_wlfx where wldwid=? and coalesce(hr,0)=0", {p}),
            QStringList{"0"});
    }

    // Each refusal, found before the confirmation, or under the write lock
    // when it came about while the question was up (another copy of the
    // program at work meanwhile).
    void refusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("meanwhile");
        QTest::addColumn<QString>("message");
        // Each date and twice case runs twice: once set up before the call, and once set up from
        // inside the confirmation, after the first checks have already passed.
        for (const bool meanwhile : {false, true}) {
            const char *when = meanwhile ? " meanwhile" : "";
            QTest::addRow("closed on its day%s", when)
                << "close:2026-3-10" << meanwhile << ReversalEngine::InClosedPeriod;
            QTest::addRow("closed after it%s", when)
                << "close:2026-3-31" << meanwhile << ReversalEngine::InClosedPeriod;
            // A close that ends the day before leaves the voucher's day open, so the reversal goes
            // through and no message is expected.
            QTest::addRow("closed the day before%s", when) << "close:2026-3-9" << meanwhile << QString();
            QTest::addRow("twice%s", when) << "twice" << meanwhile << ReversalEngine::AlreadyReversed;
        }
        // These setups change the key itself, so they have no meanwhile variant.
        QTest::newRow("reversing entry") << "reversing" << false << ReversalEngine::IsReversing;
        QTest::newRow("gone") << "gone" << false << ReversalEngine::NotFound;
    }
    void refusals()
    {
        QFETCH(QString, setup);
        QFETCH(bool, meanwhile);
        QFETCH(QString, message);
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "1000");
        qint64 key = postIncome(db, addPartner(db, "甲公司"));
        QStringList before;
        // The snapshot is taken after the setup, so that any writes made during the setup do not
        // count as the reversal's.
        auto arrange = [&] {
            FakeDialogs other;
            if (setup.startsWith("close:"))
                db.exec(
                    "insert into customer_yjlist(monthname,istartdate,ienddate) values('三月','2026-3-1',?)",
                    {setup.mid(6)});
            if (setup == "twice")
                QVERIFY(ReversalEngine(db, other, Today).reverse(key) > 0);
            if (setup == "reversing")
                key = ReversalEngine(db, other, Today).reverse(key);
            if (setup == "gone")
                key += 100;
            before = wholeBook(db);
        };
        FakeDialogs dialogs;
        // With meanwhile set, the setup runs only when the engine asks its question, which models
        // a change made while the question is up.
        if (meanwhile)
            dialogs.onConfirm = arrange;
        else
            arrange();
        const qint64 r = ReversalEngine(db, dialogs, Today).reverse(key);
        if (message.isEmpty()) {
            QVERIFY(r > 0);
            QVERIFY(dialogs.messages.isEmpty());
            return;
        }
        QCOMPARE(r, 0);
        QCOMPARE(dialogs.messages, QStringList{message});
        // A refusal found before the question leaves no confirmation; one found afterwards shows
        // exactly one.
        QCOMPARE(dialogs.confirmations.size(), meanwhile ? 1 : 0);
        QCOMPARE(wholeBook(db), before);
    }

    void declinedConfirmationWritesNothing()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "1000");
        const qint64 key = postIncome(db, addPartner(db, "甲公司"));
        const QStringList before = wholeBook(db);
        FakeDialogs dialogs;
        // Declining the question must make reverse return 0. The question shows the amount with
        // two decimals.
        dialogs.defaultConfirm = false;
        QCOMPARE(ReversalEngine(db, dialogs, Today).reverse(key), 0);
        QVERIFY(dialogs.confirmations[0].contains(QStringLiteral("金额：50.00")));
        QCOMPARE(wholeBook(db), before);
    }

    // A failure after any statement leaves the book as it was.
    void failingMidwayLeavesTheBookUnchanged()
    {
        int statements = 0;
        // Each pass fails at the next write, on a fresh book. The first pass that does not throw
        // records how many writes a full reversal makes, and the loop ends there.
        for (int failAt = 0;; ++failAt) {
            TestBook book;
            Database &db = book.db();
            setBalances(db, "500", "1000");
            const qint64 key = postIncome(db, addPartner(db, "甲公司"));
            const QStringList before = wholeBook(db);
            FakeDialogs dialogs;
            ReversalEngine engine(db, dialogs, Today);
            int seen = 0;
            // afterWrite is called with the index of each write as it happens, and throwing a
            // DbError from it aborts the reversal at that point.
            engine.afterWrite = [&](int i) {
                seen = i + 1;
                if (i == failAt)
                    throw DbError(QStringLiteral("磁盘已满"));
            };
            bool threw = false;
            try {
                engine.reverse(key);
            } catch (const DbError &) {
                threw = true;
            }
            if (!threw) {
                statements = seen;
                break;
            }
            QCOMPARE(wholeBook(db), before);
        }
        // Requiring at least 10 writes ensures that the rollback check actually covered many
        // intermediate states.
        QVERIFY(statements >= 10);
    }

    // A journal that refuses a copied row (a trigger that raises) takes the
    // whole reversal with it.
    void aRefusedCopyLeavesTheBookUnchanged_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("reversing");
        // Each condition matches only the copied row, not the marking of the original, so the
        // trigger raises exactly when the reversing row is inserted. An income paid in cash writes
        // no bank rows, so the bank journal is not listed.
        QTest::newRow("voucher") << "customer_lc"
                                 << "new.hrfix=1";
        QTest::newRow("combined journal") << "customer_lsz_total"
                                          << "new.hrfix=1";
        QTest::newRow("partner ledger") << "customer_lsz_wlfx"
                                        << "new.djno<>'QT20260310001'";
        QTest::newRow("cash journal") << "customer_lsz_xj"
                                      << "new.hrfix=1";
    }
    void aRefusedCopyLeavesTheBookUnchanged()
    {
        QFETCH(QString, table);
        QFETCH(QString, reversing);
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "1000");
        const qint64 key = postIncome(db, addPartner(db, "甲公司"));
        failingTrigger(db, QStringLiteral("refuse"), QStringLiteral("before insert"), table, reversing);
        const QStringList before = wholeBook(db);
        FakeDialogs dialogs;
        QVERIFY_THROWS_EXCEPTION(DbError, ReversalEngine(db, dialogs, Today).reverse(key));
        QCOMPARE(wholeBook(db), before);
        // The book takes the reversal once the journal takes the row.
        dropTrigger(db, QStringLiteral("refuse"), table);
        QVERIFY(ReversalEngine(db, dialogs, Today).reverse(key) > 0);
    }

    // A voucher with a wrong future date blocks the day's entry until it is
    // reversed; its reversing entry blocks nothing either.
    void reversingAWrongDateFreesTheDay()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "1000");
        const QString p = addPartner(db, "甲公司");
        // This voucher is dated a month after Today, so it becomes the latest date in the book.
        const qint64 wrong = postIncome(db, p, QDate(2026, 4, 10), QStringLiteral("QT20260310001"));
        QVERIFY(wrong > 0);
        FakeDialogs dialogs;
        const Voucher today =
            withPartner(VoucherKind::Income, Today, QStringLiteral("QT20260310005"), QStringLiteral("甲公司"),
                        p, QStringLiteral("现金"), QStringLiteral("10"), {{"销售收入", 40, "10"}});
        // Today's entry is stopped because its date is earlier than that later voucher's date.
        QCOMPARE(PostingEngine(db, dialogs, Today).post(today).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("不允许单据日期小于上一笔单据日期！"));
        QVERIFY(ReversalEngine(db, dialogs, Today).reverse(wrong) > 0);
        dialogs.messages.clear();
        // Once the later voucher is reversed, neither it nor its reversing entry counts as the
        // previous date.
        QCOMPARE(PostingEngine(db, dialogs, Today).post(today).outcome, OkOutcome::Posted);
        QVERIFY(dialogs.messages.isEmpty());
        // Cash goes from 500 to 550 with the wrong voucher, back to 500 with its reversal, and to
        // 510 with today's voucher.
        QCOMPARE(setting(db, "yecash"), QStringLiteral("510.00"));
    }
};

QTEST_GUILESS_MAIN(TestReversal)
#include "tst_reversal.moc"
