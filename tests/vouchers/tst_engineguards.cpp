// The posting engine guards itself, whoever hands it a voucher: exact partner
// sums over many rows, balance settings it cannot read, refusals that the
// windows alone made, one number for one voucher even with a second writer.
#include <QTest>

#include "home/reminder.h"
#include "store/database.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/draftstore.h"
#include "vouchers/postingengine.h"
#include "vouchers/vouchernumbers.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {
// A fixed day, so the first number on an empty book is QT20260310001.
const QDate Today(2026, 3, 10);

// Row count of one table. Callers pass fixed table names, which are pasted into the SQL.
qint64 countOf(Database &db, const QString &table)
{
    return db.selectOne(QStringLiteral("select count(*) as n from ") + table).integer(QStringLiteral("n"));
}

// Everything a posting may touch, for "nothing changed" checks.
QStringList snapshot(Database &db)
{
    // Takes the row counts of the five ledger tables, then every setting and every partner's jsum
    // and dsum in a fixed order. A posting that adds ledger rows or changes a balance, a setting
    // or a partner total therefore makes two snapshots differ.
    QStringList out;
    for (const char *t :
         {"customer_lc", "customer_lsz_total", "customer_lsz_xj", "customer_lsz_bank", "customer_lsz_wlfx"})
        out << QString::number(countOf(db, QString::fromLatin1(t)));
    out << dump(db, QStringLiteral("select setname,restr from setting order by setname"));
    out << dump(db, QStringLiteral("select id,jsum,dsum from customer_wldw order by id"));
    return out;
}
} // namespace

class TestEngineGuards : public QObject {
    Q_OBJECT
private slots:
    // Balances must stay exact to the fen over a huge ledger. 100,000 rows of 123,456.78 give
    // 1,234,567,800,000 fen. Posting a 0.01 income with nothing paid must leave 1,234,567,800,001
    // fen, that is 12,345,678,000.01, in the new ledger row, in the partner totals and in the
    // reminder.
    void partnerSumsAreExactOverManyRows()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, QStringLiteral("0"), QStringLiteral("0"));
        const QString p = addPartner(db, QStringLiteral("大客户"));
        // 100,000 ledger rows of 123,456.78, as postings leave them.
        constexpr int Rows = 100000;
        // One transaction covers all the inserts and the total update, so the setup commits once.
        db.transaction([&] {
            for (int i = 0; i < Rows; ++i)
                db.exec(QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,wldwid)"
                                       " values('2026-1-1','QT1','收入：货款',123456.78,0,0,?)"),
                        {p});
            // jsum holds the whole ledger sum, computed in fen and converted to double, so the
            // partner row agrees with its ledger before the posting.
            db.exec(QStringLiteral("update customer_wldw set jsum=?,dsum=0 where id=?"),
                    {Money::fromFen(12345678LL * Rows).toDouble(), p.toLongLong()});
        });
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const Voucher v =
            withPartner(VoucherKind::Income, Today, QStringLiteral("QT20260310001"), QStringLiteral("大客户"),
                        p, QStringLiteral("现金"), QStringLiteral("0.00"), {{"货款", 40, "0.01"}});
        // The line is 0.01 and nothing is paid, so the partner owes one fen more.
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        const Money expected = Money::fromFen(12345678LL * Rows + 1);
        // The newest ledger row's running balance, in short form.
        QCOMPARE(dump(db, QStringLiteral("select ye from customer_lsz_wlfx order by 编号 desc limit 1")),
                 QStringList{expected.toShortText()});
        const Row totals =
            db.selectOne(QStringLiteral("select jsum,dsum from customer_wldw where id=?"), {p.toLongLong()});
        QCOMPARE(totals.money(QStringLiteral("jsum")) - totals.money(QStringLiteral("dsum")), expected);
        // The reminder's exact rule agrees with the posting.
        const QList<ReminderLine> lines = Reminder::findLines(db, Money::fromFen(1), Money());
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].balance, expected);
    }

    // The partner id has no customer_wldw row, so the balance can only come from the ledger. Ten
    // rows of 0.1 make 100 fen, and the fully paid 0.2 income adds nothing, so the new balance
    // must print as 1. Adding 0.1 ten times as doubles would give 0.9999999999999999 instead.
    void partnerWithoutRowSumsTheLedgerInFen()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, QStringLiteral("0"), QStringLiteral("0"));
        for (int i = 0; i < 10; ++i)
            db.exec(QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,wldwid)"
                                   " values('2026-1-1','QT1','x',0.1,0,0,'777')"));
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const Voucher v = withPartner(VoucherKind::Income, Today, QStringLiteral("QT20260310001"),
                                      QStringLiteral("旧客户"), QStringLiteral("777"), QStringLiteral("现金"),
                                      QStringLiteral("0.20"), {{"货款", 40, "0.2"}});
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        QCOMPARE(dump(db, QStringLiteral("select ye from customer_lsz_wlfx order by 编号 desc limit 1")),
                 QStringList{QStringLiteral("1")});
    }

    // Each row breaks one balance setting. value is written over the setting, or "<missing>"
    // deletes it; open is passed to setBalances, and kind picks a voucher that reads that setting.
    void unreadableBalanceStopsThePosting_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // "<missing>": the row is gone
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // A thousands separator is not accepted in an amount. The message quotes both the key and
        // the bad value.
        QTest::newRow("cash with a comma")
            << "yecash"
            << "8,000.00" << true << int(VoucherKind::CashExpense)
            << "现金余额（yecash）的值“8,000.00”不是有效金额，单据未过帐。请恢复备份或进行数据维护后再过帐。";
        // A transfer reads the bank balance too, so bad bank text stops it.
        QTest::newRow("bank text, transfer check") << "bankmoney"
                                                   << "abc" << true << int(VoucherKind::Transfer)
                                                   << "银行存款余额（bankmoney）的值“abc”不是有效金额，单据未"
                                                      "过帐。请恢复备份或进行数据维护后再过帐。";
        QTest::newRow("cash row missing")
            << "yecash"
            << "<missing>" << true << int(VoucherKind::Income)
            << "帐套设置中缺少现金余额（yecash），单据未过帐。请恢复备份或进行数据维护后再过帐。";
        // Read from initcash, then written to a yecash row that is gone: the
        // whole posting, the first-posting switch included, is undone.
        QTest::newRow("missing at the write")
            << "yecash"
            << "<missing>" << false << int(VoucherKind::Income)
            << "帐套设置中缺少现金余额（yecash），单据未过帐。请恢复备份或进行数据维护后再过帐。";
    }
    void unreadableBalanceStopsThePosting()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, open);
        QFETCH(int, kind);
        QFETCH(QString, message);
        TestBook book;
        Database &db = book.db();
        // Both balances start at 300. With open false, the first posting brings up a confirmation,
        // as numberTakenByAnotherWriterMeanwhile relies on.
        setBalances(db, QStringLiteral("300"), QStringLiteral("300"), open);
        const QString p = addPartner(db, QStringLiteral("甲"));
        if (value == u"<missing>")
            db.exec(QStringLiteral("delete from setting where setname=?"), {key});
        else
            db.exec(QStringLiteral("update setting set restr=? where setname=?"), {value, key});
        // Taken after the damage, so only the posting's own effects are compared.
        const QStringList before = snapshot(db);

        Voucher v;
        switch (VoucherKind(kind)) {
        case VoucherKind::CashExpense:
            v = lines(VoucherKind::CashExpense, Today, QStringLiteral("XF20260310001"), {{"房租", 50, "80"}});
            break;
        case VoucherKind::Transfer:
            v = transfer(Today, QStringLiteral("TX20260310001"), {{"现金", "银行存款", "100"}});
            break;
        // Income is the default, so any kind value other than the two above posts an income to
        // partner 甲.
        default:
            v = withPartner(VoucherKind::Income, Today, QStringLiteral("QT20260310001"), QStringLiteral("甲"),
                            p, QStringLiteral("现金"), QStringLiteral("10.00"), {{"货款", 40, "10"}});
        }
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        // The posting stops with exactly one message, and nothing in the snapshot changes,
        // settings included.
        QCOMPARE(engine.post(v).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.messages, QStringList{message});
        QCOMPARE(snapshot(db), before);
    }

    // The engine must repeat the checks the windows make: bad amounts, duplicate numbers in either
    // case, a missing partner id and a negative paid amount. message is empty where the voucher
    // must post.
    void engineRefusesWhatOnlyWindowsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("partnerId");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("message"); // empty: posts
        QTest::newRow("expense passes") << int(VoucherKind::CashExpense) << "XF9"
                                        << "5" << true << ""
                                        << "";
        QTest::newRow("negative expense") << int(VoucherKind::CashExpense) << "XF9"
                                          << "-5" << true << ""
                                          << "第1行的金额不合法。";
        QTest::newRow("negative transfer") << int(VoucherKind::Transfer) << "TX9"
                                           << "-5" << true << ""
                                           << "第1行的金额不合法。";
        // 'qt1' clashes with the stored 'QT1', so numbers are compared without regard to case.
        QTest::newRow("lower-case duplicate") << int(VoucherKind::CashExpense) << "qt1"
                                              << "5" << true << ""
                                              << "单据编号已存在";
        // Likewise the stored 'xf1' blocks 'XF1'.
        QTest::newRow("upper-case duplicate of a lower-case number") << int(VoucherKind::CashExpense) << "XF1"
                                                                     << "5" << true << ""
                                                                     << "单据编号已存在";
        QTest::newRow("income passes") << int(VoucherKind::Income) << "QT9"
                                       << "5" << true << "5"
                                       << "";
        // Income and payment refuse an empty partner id with different messages, while the partner
        // name is still filled in.
        QTest::newRow("income without partner id") << int(VoucherKind::Income) << "QT9"
                                                   << "5" << false << "5"
                                                   << "付款单位不能为空";
        QTest::newRow("payment without partner id") << int(VoucherKind::PartnerPayment) << "YF9"
                                                    << "5" << false << "5"
                                                    << "收费单位不能为空";
        QTest::newRow("negative paid amount") << int(VoucherKind::Income) << "QT9"
                                              << "5" << true << "-5"
                                              << "收款金额格式不正确";
    }
    void engineRefusesWhatOnlyWindowsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QString, amount);
        QFETCH(bool, partnerId);
        QFETCH(QString, paid);
        QFETCH(QString, message);
        TestBook book;
        Database &db = book.db();
        // 300 in both cash and bank, so amounts of 5 never fail for lack of money.
        setBalances(db, QStringLiteral("300"), QStringLiteral("300"));
        // Two posted vouchers, one with a lower-case number. customer_lc starts at 2 rows, and a
        // passing case makes 3.
        db.exec(QStringLiteral(
            "insert into customer_lc(日期,单据编号,单据类型,pro) values('2026-3-9','QT1','收入单','zs'),"
            "('2026-3-9','xf1','现金支出','zs')"));
        const QString p = addPartner(db, QStringLiteral("甲"));
        Voucher v;
        if (VoucherKind(kind) == VoucherKind::Transfer) {
            v = transfer(Today, number, {{"现金", "银行存款", "1"}});
            // Only the first row's amount is replaced, so the text under test is the only thing
            // that differs from a valid transfer.
            v.transfers[0].amount = amount;
        } else {
            v = lines(VoucherKind(kind), Today, number, {{"货款", 40, "1"}});
            v.lines[0].amount = amount;
            v.partnerName = QStringLiteral("甲");
            v.partnerId = partnerId ? p : QString();
            v.account = QStringLiteral("现金");
            v.paidAmount = paid;
        }
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const OkResult r = engine.post(v);
        QCOMPARE(dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(r.outcome, message.isEmpty() ? OkOutcome::Posted : OkOutcome::Stopped);
        // A refused voucher adds no row.
        QCOMPARE(countOf(db, QStringLiteral("customer_lc")), message.isEmpty() ? 3 : 2);
        if (message.isEmpty())
            QCOMPARE(dump(db, QStringLiteral("select 单据编号 from customer_lc order by 编号 desc limit 1")),
                     QStringList{number.toUpper()});
    }

    // A second connection posts the chosen number while the first-posting question is open. The
    // engine must then refuse with NumberTaken and leave everything else as it was: only the other
    // writer's row in customer_lc, no cash row, createion still 0 and yecash still 300.
    void numberTakenByAnotherWriterMeanwhile()
    {
        TestBook book;
        Database &db = book.db();
        // With open false the posting raises the confirmation that onConfirm hooks into.
        setBalances(db, QStringLiteral("300"), QStringLiteral("0"), false);
        // A second, separately named connection to the same book folder.
        Database other(QStringLiteral("second-writer"));
        QVERIFY(TestBook::openAgain(other, book.folder()));
        FakeDialogs dialogs;
        // While the first-posting question is up, another program posts the number.
        dialogs.onConfirm = [&] {
            other.exec(QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,pro)"
                                      " values('2026-3-10','XF20260310001','现金支出','zs')"));
        };
        PostingEngine engine(db, dialogs, Today);
        const Voucher v =
            lines(VoucherKind::CashExpense, Today, QStringLiteral("XF20260310001"), {{"房租", 50, "80"}});
        QCOMPARE(engine.post(v).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.messages, QStringList{PostingEngine::NumberTaken});
        QCOMPARE(countOf(db, QStringLiteral("customer_lc")), 1);
        QCOMPARE(countOf(db, QStringLiteral("customer_lsz_xj")), 0);
        QCOMPARE(setting(db, QStringLiteral("createion")), QStringLiteral("0"));
        QCOMPARE(setting(db, QStringLiteral("yecash")), QStringLiteral("300"));
        other.close();
    }

    // Runs once on a clean book and once on a book that already holds a duplicate.
    void bookRefusesADuplicateNumber_data()
    {
        QTest::addColumn<bool>("oldDuplicates");
        QTest::newRow("clean book: unique index") << false;
        QTest::newRow("book with old duplicates: kept, new ones refused") << true;
    }
    void bookRefusesADuplicateNumber()
    {
        QFETCH(bool, oldDuplicates);
        TestBook book;
        Database &db = book.db();
        const QString insert =
            QStringLiteral("insert into customer_lc(单据编号,单据类型,pro) values(?,'收入单','zs')");
        db.exec(insert, {QStringLiteral("QT7")});
        if (oldDuplicates)
            db.exec(insert, {QStringLiteral("QT7")});
        // ensureUnique returns true on a clean book and false when old duplicates exist; in both
        // cases it keeps the existing rows.
        QCOMPARE(VoucherNumbers::ensureUnique(db), !oldDuplicates);
        QCOMPARE(countOf(db, QStringLiteral("customer_lc")), oldDuplicates ? 2 : 1);
        // Either way a new QT7, or qt7 in lower case, raises DbError from the database itself,
        // while a fresh number still goes in.
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(insert, {QStringLiteral("QT7")}));
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(insert, {QStringLiteral("qt7")}));
        db.exec(insert, {QStringLiteral("QT8")});
        QCOMPARE(countOf(db, QStringLiteral("customer_lc")), oldDuplicates ? 3 : 2);
    }

    // A number is the prefix, the date as yyyyMMdd and a three-digit sequence. Here next takes the
    // first free sequence counting up from 001: with 001 and 003 taken it gives 002, then 004 once
    // 002 is taken too.
    void nextNumberSkipsTakenNumbersAfterAGap()
    {
        TestBook book;
        Database &db = book.db();
        const QString insert =
            QStringLiteral("insert into customer_lc(单据编号,单据类型,pro) values(?,'收入单','zs')");
        QCOMPARE(VoucherNumbers::next(db, QStringLiteral("QT"), Today), QStringLiteral("QT20260310001"));
        db.exec(insert, {QStringLiteral("QT20260310001")});
        db.exec(insert, {QStringLiteral("QT20260310003")}); // typed by hand
        QCOMPARE(VoucherNumbers::next(db, QStringLiteral("QT"), Today), QStringLiteral("QT20260310002"));
        db.exec(insert, {QStringLiteral("QT20260310002")});
        QCOMPARE(VoucherNumbers::next(db, QStringLiteral("QT"), Today), QStringLiteral("QT20260310004"));
        // Emptied wholesale (a rebuild): numbering starts again.
        db.exec(QStringLiteral("delete from customer_lc"));
        QCOMPARE(VoucherNumbers::next(db, QStringLiteral("QT"), Today), QStringLiteral("QT20260310001"));
    }

    // Null QStrings for the remark and summary must reach the tables as empty text, for a posting
    // and for a draft alike.
    void textColumnsHoldEmptyTextNotNull()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, QStringLiteral("300"), QStringLiteral("0"));
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        Voucher t = transfer(Today, QStringLiteral("TX20260310001"), {{"现金", "银行存款", "100"}});
        t.remark = QString();
        t.summary = QString();
        QCOMPARE(engine.post(t).outcome, OkOutcome::Posted);
        // std::nullopt as the key means a new draft.
        QCOMPARE(engine.saveDraft(t, std::nullopt).outcome, OkOutcome::DraftSaved);
        QCOMPARE(dump(db, QStringLiteral(
                              "select count(*) from customer_lsz_xj where 客户名称 is null or 备注 is null")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(
            dump(db, QStringLiteral(
                         "select count(*) from customer_lsz_bank where 客户名称 is null or 备注 is null")),
            QStringList{QStringLiteral("0")});
        QCOMPARE(
            dump(db, QStringLiteral("select count(*) from customer_lc where d_ghdw is null or d_sm is null"
                                    " or d_zy is null or d_id is null")),
            QStringList{QStringLiteral("0")});
        QCOMPARE(
            dump(db, QStringLiteral("select count(*) from customer_cg where d_ghdw is null or d_sm is null"
                                    " or d_zy is null or d_id is null or 说明 is null")),
            QStringList{QStringLiteral("0")});
        // The one cash row's 客户名称 is present as empty text, which dump shows as one empty string.
        QCOMPARE(dump(db, QStringLiteral("select 客户名称 from customer_lsz_xj")), QStringList{QString()});
    }
};

QTEST_GUILESS_MAIN(TestEngineGuards)
#include "tst_engineguards.moc"
