/*
 * Tests how vouchers are opened: picking the next free number for a day from posted vouchers,
 * building the money account lists, and loading new or stored vouchers through VoucherLoader. Each
 * test builds its own TestBook and writes rows straight into tables before calling the code under
 * test: customer_lc for posted vouchers, customer_cg for drafts, customer_kjkm for accounts and
 * customer_members for staff. A generated number is the prefix, the date as yyyyMMdd and a running
 * number. Only posted vouchers take numbers from next(); drafts do not.
 */
#include <QTest>

#include "support/testbook.h"
#include "vouchers/draftstore.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/voucherloader.h"
#include "vouchers/vouchernumbers.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {
const QDate Today(2026, 3, 10);

// Inserts the least a posted income row needs. The default date uses the unpadded stored form that
// the other rows here also use.
void post(Database &db, const QString &number, const QString &date = QStringLiteral("2026-3-10"))
{
    db.exec("insert into customer_lc(日期,单据编号,单据类型,pro) values(?,?,'收入单','zs')", {date, number});
}
} // namespace

class TestVoucherOpen : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the posted numbers, the draft numbers and the number next() must return for
    // prefix QT on Today.
    void nextNumber_data()
    {
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QStringList>("drafts");
        QTest::addColumn<QString>("next");
        // Numbers from another day or with another prefix do not take 001.
        QTest::newRow("first of the day")
            << QStringList{"QT20260309001", "XF20260310001"} << QStringList{} << "QT20260310001";
        // next() returns the lowest free running number, not one above the highest: with 001, 002
        // and 004 held, it returns 003.
        QTest::newRow("fills a gap") << QStringList{"QT20260310001", "QT20260310002", "QT20260310004"}
                                     << QStringList{} << "QT20260310003";
        QTest::newRow("fills a gap at the start")
            << QStringList{"QT20260310002", "QT20260310003"} << QStringList{} << "QT20260310001";
        QTest::newRow("drafts do not hold numbers")
            << QStringList{"QT20260310001"} << QStringList{"QT20260310002"} << "QT20260310002";
        // Only prefix + date + a three-digit tail counts. A trailing letter (14 characters) or a
        // two-digit tail (12 characters) leaves 001 free.
        QTest::newRow("other texts of the day do not count")
            << QStringList{"QT20260310001A", "QT2026031001"} << QStringList{} << "QT20260310001";
        // Posting refuses a number held in another letter case, so it is skipped.
        QTest::newRow("held in lower case")
            << QStringList{"qt20260310001"} << QStringList{} << "QT20260310002";
        // From 1000 on, the tail has four digits, so "0002" is not read as running number 2 and
        // 002 stays free.
        QTest::newRow("a zero-led four-digit tail is not a running number")
            << QStringList{"QT20260310001", "QT202603100002", "QT20260310003"} << QStringList{}
            << "QT20260310002";
    }
    void nextNumber()
    {
        QFETCH(QStringList, posted);
        QFETCH(QStringList, drafts);
        QFETCH(QString, next);
        TestBook book;
        for (const QString &n : posted)
            post(book.db(), n);
        for (const QString &n : drafts)
            book.db().exec("insert into customer_cg(单据编号,单据类型) values(?,'收入单')", {n});
        // Whatever next() returns must also be free by isFree. The first posted number must not be
        // free, even when it is the lower-case one.
        QCOMPARE(VoucherNumbers::next(book.db(), "QT", Today), next);
        QVERIFY(VoucherNumbers::isFree(book.db(), next));
        if (!posted.isEmpty())
            QVERIFY(!VoucherNumbers::isFree(book.db(), posted.first()));
    }

    // After 999 numbers with three-digit tails, next() moves on to the four-digit 1000. Once 1000
    // to 9999 are held too, it returns an empty string, while the following day starts again at
    // 001.
    void numberGrowsPastThreeDigitsThenRunsOut()
    {
        TestBook book;
        Database &db = book.db();
        db.transaction([&] {
            for (int n = 1; n <= 999; ++n)
                post(db, "TX20260310" + VoucherNumbers::runningText(n));
        });
        QCOMPARE(VoucherNumbers::next(db, "TX", Today), QStringLiteral("TX202603101000"));
        db.transaction([&] {
            for (int n = 1000; n <= 9999; ++n)
                post(db, "TX20260310" + VoucherNumbers::runningText(n));
        });
        QCOMPARE(VoucherNumbers::next(db, "TX", Today), QString());
        QCOMPARE(VoucherNumbers::next(db, "TX", Today.addDays(1)), QStringLiteral("TX20260311001"));
    }

    // addAccount returns the new id, used here as a parent, which gives 工行一分理处 depth 2. In the
    // tree, accounts whose parent is 25 list under 银行存款, and 房产 is not shown.
    void moneyAccountList()
    {
        TestBook book;
        Database &db = book.db();
        const int icbc = addAccount(db, "工商银行", 25);
        addAccount(db, "保险柜", 24);
        addAccount(db, "建设银行", 25);
        addAccount(db, "工行一分理处", icbc);
        addAccount(db, "房产", 23);
        // A row whose parent comes later in id order never joins.
        db.exec("insert into customer_kjkm(id,科目全名,parentid,pro,sys) values(5,'孤儿','200','class','0')");
        db.exec(
            "insert into customer_kjkm(id,科目全名,parentid,pro,sys) values(200,'迟到','25','class','0')");
        QStringList shown;
        for (const MoneyAccount &a : MoneyAccounts::transferList(db))
            shown << QString::number(a.depth) + a.name;
        // 迟到 joins as the last child of 银行存款. 孤儿 is missing, and 无 is added at depth 0 at the end.
        QCOMPARE(shown, (QStringList{"0现金", "1保险柜", "0银行存款", "1工商银行", "2工行一分理处",
                                     "1建设银行", "1迟到", "0无"}));
        // In list(), the account with id 24 comes first and moves the balance, while the second
        // does not. indexOf finds a name's position and gives -1 for 无, which only transferList
        // adds.
        const auto list = MoneyAccounts::list(db);
        QCOMPARE(list.first().id, 24);
        QVERIFY(list.first().movesBalance());
        QVERIFY(!list[1].movesBalance());
        QCOMPARE(MoneyAccounts::indexOf(list, "建设银行"), 5);
        QCOMPARE(MoneyAccounts::indexOf(list, "无"), -1);
    }

    // Each row gives the kind, the expected first number, the default account, the paid amount
    // text and how many accounts are offered.
    void openNew_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<int>("accounts");
        // Each kind has its own number prefix. Income and payment start on 现金 with 0.00 paid and
        // two accounts. The expense has none, and the transfer offers three.
        QTest::newRow("income") << int(VoucherKind::Income) << "QT20260310001"
                                << "现金"
                                << "0.00" << 2;
        QTest::newRow("expense") << int(VoucherKind::CashExpense) << "XF20260310001"
                                 << ""
                                 << "" << 0;
        QTest::newRow("payment") << int(VoucherKind::PartnerPayment) << "YF20260310001"
                                 << "现金"
                                 << "0.00" << 2;
        QTest::newRow("transfer") << int(VoucherKind::Transfer) << "TX20260310001"
                                  << ""
                                  << "" << 3;
    }
    void openNew()
    {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QString, account);
        QFETCH(QString, paid);
        QFETCH(int, accounts);
        TestBook book;
        book.db().exec("insert into customer_members(职员编号,职员姓名) values('007','张三')");
        const OpenedVoucher o = VoucherLoader::openNew(book.db(), VoucherKind(kind), Today);
        QCOMPARE(o.mode, VoucherMode::New);
        QVERIFY(!o.readOnly());
        QCOMPARE(o.voucher.date, Today);
        QCOMPARE(o.voucher.number, number);
        QCOMPARE(o.voucher.account, account);
        QCOMPARE(o.voucher.paidAmount, paid);
        QCOMPARE(o.accounts.size(), accounts);
        // The fixed first handler entry comes first, then each staff row as 编号-姓名.
        QCOMPARE(o.handlers, (QStringList{"qorvu-超级管理员", "007-张三"}));
        QCOMPARE(VoucherGrid::usedCount(o.voucher.lines), 0);
    }

    void openStored_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("draft") << int(VoucherMode::Draft);
        QTest::newRow("posted") << int(VoucherMode::Posted);
    }
    // Opens the same stored row as a draft and as posted. A draft gets Today's date and the next
    // free number and can be edited. A posted voucher keeps its own date and number and is
    // read-only.
    void openStored()
    {
        QFETCH(int, mode);
        const bool posted = VoucherMode(mode) == VoucherMode::Posted;
        TestBook book;
        Database &db = book.db();
        addAccount(db, "工商银行", 25);
        const QString table = posted ? "customer_lc" : "customer_cg";
        // d_data holds rows split by ↓ and fields split by ↑ (name, amount, remark). d_id holds
        // one subject id per row, split by |. d_je is 5 and d_zh names the account.
        db.exec("insert into " + table
                + "(日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,d_data,pro,d_id,"
                  "d_wldwid,d_je,d_zh) values('2026-2-1','QT20260201007','收入单','【A】等收入共5.00元',"
                  "'qorvu-超级管理员','甲公司','备','','A↑30↑x↓B↑20.5↑↓','zs','40|41|','9',5,'工商银行')");
        const qint64 key = db.lastInsertId();
        const auto o = VoucherLoader::openStored(db, VoucherKind::Income, VoucherMode(mode), key, Today);
        QVERIFY(o);
        QCOMPARE(o->mode, VoucherMode(mode));
        QCOMPARE(o->key, key);
        QCOMPARE(o->readOnly(), posted);
        const Voucher &v = o->voucher;
        QCOMPARE(v.date, posted ? QDate(2026, 2, 1) : Today);
        QCOMPARE(v.number, posted ? QStringLiteral("QT20260201007") : QStringLiteral("QT20260310001"));
        QCOMPARE(v.partnerName, QStringLiteral("甲公司"));
        QCOMPARE(v.partnerId, QStringLiteral("9"));
        QCOMPARE(v.handler, QStringLiteral("qorvu-超级管理员"));
        QCOMPARE(v.remark, QStringLiteral("备"));
        // A draft shows the summary as typed (none here), so that a generated
        // one follows the lines; a posted voucher what was posted.
        QCOMPARE(v.summary, posted ? QStringLiteral("【A】等收入共5.00元") : QString());
        QCOMPARE(v.account, QStringLiteral("工商银行"));
        QCOMPARE(v.paidAmount, QStringLiteral("5.00")); // what was received, not the total
        QVERIFY(o->paidTyped);
        // Each d_data row is paired with the d_id entry in the same position, so A gets 40 and B
        // gets 41. Rows past the stored ones stay unused.
        QCOMPARE(v.lines[0], (VoucherLine{"A", "40", "30", "x"}));
        QCOMPARE(v.lines[1], (VoucherLine{"B", "41", "20.5", ""}));
        QVERIFY(!v.lines[2].isUsed());
        QCOMPARE(o->badAmountRow, -1);

        // A key with no stored row gives an empty result, not an error.
        QVERIFY(!VoucherLoader::openStored(db, VoucherKind::Income, VoucherMode(mode), key + 100, Today));
    }

    // Opens rows that no longer match the book. An empty d_id does not stop a transfer from
    // loading.
    void openStoredOddRows()
    {
        TestBook book;
        Database &db = book.db();
        db.exec("insert into customer_cg(日期,单据编号,单据类型,说明,经手人,d_data,d_id) values"
                "('2026-1-1','TX1','提现转帐','t','gone-离职','现金↑银行存款↑5↑r↓','')");
        const auto t = VoucherLoader::openStored(db, VoucherKind::Transfer, VoucherMode::Draft,
                                                 db.lastInsertId(), Today);
        QVERIFY(t);
        QCOMPARE(t->voucher.handler, QString()); // handler no longer on the staff list
        QCOMPARE(t->voucher.transfers[0], (TransferLine{"现金", "银行存款", "5", "r"}));
        // The transfer's account list ends with 无, as the transfer list does.
        QCOMPARE(t->accounts.last().name, QStringLiteral("无"));

        db.exec("insert into customer_cg(日期,单据编号,单据类型,d_data,d_id,d_zh) values"
                "('2026-1-1','YF1','往来支出','A↑↑↓','48|','已删除帐户')");
        const auto p = VoucherLoader::openStored(db, VoucherKind::PartnerPayment, VoucherMode::Draft,
                                                 db.lastInsertId(), Today);
        QVERIFY(p);
        // The empty amount in 'A↑↑↓' is reported as badAmountRow 0 instead of failing the open. An
        // account name missing from the list leaves the account empty, and with no d_je the paid
        // amount shows 0.00.
        QCOMPARE(p->badAmountRow, 0);
        QCOMPARE(p->voucher.account, QString());
        QCOMPARE(p->voucher.paidAmount, QStringLiteral("0.00"));
    }
};

QTEST_GUILESS_MAIN(TestVoucherOpen)
#include "tst_voucheropen.moc"
