/*
 * Checks how vouchers are kept as drafts in customer_cg instead of being posted.
 * PostingEngine::ok, given the second answer to its three-way question, checks the date and number
 * and hands the voucher to DraftStore. VoucherLoader::openStored reads a draft back into a grid,
 * and DraftStore lists, counts, updates and removes rows, limited to one author when it is given
 * one. Every test opens a fresh TestBook and uses FakeDialogs both to answer questions and to
 * collect any messages shown. Posted numbers are checked only by post, so a draft may reuse a
 * posted number.
 */
#include <QTest>

#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/draftstore.h"
#include "vouchers/postingengine.h"
#include "vouchers/voucherloader.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {
// A fixed day keeps the generated texts stable; rows store it as "2026-3-10", without leading
// zeros.
const QDate Today(2026, 3, 10);
// dump joins these columns with '|' in this order, and the expected rows in savedRows_data follow
// that layout; the ? binds the draft key.
const QString CgColumns = QStringLiteral(
    "select 日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,d_data,pro,d_id,d_wldwid,d_je,d_zh "
    "from customer_cg where 编号=?");
} // namespace

class TestDrafts : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a voucher with the exact customer_cg text its draft must produce. Lines are
    // packed into d_data as name↑amount↑remark↓, and the partner id, paid amount and account come
    // at the end.
    void savedRows_data()
    {
        QTest::addColumn<Voucher>("voucher");
        QTest::addColumn<QString>("row");
        Voucher inc = withPartner(VoucherKind::Income, Today, "QT20260310001", "甲公司", "9", "银行存款",
                                  "25.5", {{"销售收入", 40, "30", "r"}});
        // The remark is stored in d_sm, which shows as "备" in the expected row.
        inc.remark = "备";
        QTest::newRow("income") << inc
                                << "2026-3-10|QT20260310001|收入单|【销售收入】等收入共25.50元|qorvu-"
                                   "超级管理员|甲公司|备||销售收入↑30↑r↓|cg|40||9|25.5|银行存款";
        // A typed summary is stored as typed in both 说明 and d_zy, and the paid amount "0.00" is
        // kept as "0".
        Voucher pay = withPartner(VoucherKind::PartnerPayment, Today, "YF1", "乙", "3", "现金", "0.00",
                                  {{"房租", 50, "8"}});
        pay.summary = "房租";
        QTest::newRow("payment")
            << pay << "2026-3-10|YF1|往来支出|房租|qorvu-超级管理员|乙||房租|房租↑8↑↓|cg|50||3|0|现金";
        // With no summary, 说明 gets a generated text built from the first line's name and an
        // amount, here 8.00.
        QTest::newRow("expense")
            << lines(VoucherKind::CashExpense, Today, "XF1", {{"房租", 50, "8"}})
            << "2026-3-10|XF1|现金支出|现金付【房租】等费用共8.00元|qorvu-超级管理员||||房租↑8↑↓|cg|50||||";
        // A cash expense may name an account. It is kept in the last column and read back, which
        // savedRows checks at its end.
        Voucher fromBank = lines(VoucherKind::CashExpense, Today, "XF3", {{"银行手续费", 57, "25"}});
        fromBank.account = "银行存款";
        QTest::newRow("expense paid from the bank")
            << fromBank
            << "2026-3-10|XF3|现金支出|现金付【银行手续费】等费用共25.00元|qorvu-超级管理员||||"
               "银行手续费↑25↑↓|cg|57||||银行存款";
        // The first transfer row has an empty second field and is left out of d_data. Only
        // 现金↑银行存款↑2 is stored, so the loaded first row equals this voucher's second.
        Voucher tx = transfer(Today, "TX1", {{"现金", "", "1"}, {"现金", "银行存款", "2"}});
        QTest::newRow("transfer keeps the field as typed")
            << tx << "2026-3-10|TX1|提现转帐||qorvu-超级管理员||||现金↑银行存款↑2↑↓|cg||||";
        // Even with no lines and no handler the draft is saved, with empty bracket text and a
        // total of 0.00.
        Voucher empty = lines(VoucherKind::CashExpense, Today, "XF2", {});
        empty.handler.clear();
        QTest::newRow("nothing filled in")
            << empty << "2026-3-10|XF2|现金支出|现金付【】等费用共0.00元||||||cg||||";
    }
    void savedRows()
    {
        QFETCH(Voucher, voucher);
        QFETCH(QString, row);
        TestBook book;
        FakeDialogs dialogs;
        // The second answer makes ok() save a draft, as the DraftSaved check below confirms.
        dialogs.threeAskAnswers = {Dialogs::Second};
        PostingEngine engine(book.db(), dialogs, Today);
        const OkResult r = engine.ok(voucher);
        QCOMPARE(r.outcome, OkOutcome::DraftSaved);
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(dump(book.db(), CgColumns, {r.draftKey}), QStringList{row});
        // A draft writes nothing to customer_lc.
        QVERIFY(dump(book.db(), "select * from customer_lc").isEmpty());
        // Loading it back gives the same grid.
        const auto o =
            VoucherLoader::openStored(book.db(), voucher.kind, VoucherMode::Draft, r.draftKey, Today);
        QVERIFY(o);
        // Dropping the empty transfer row shifts the grid by one, so index 0 is compared with
        // index 1.
        if (voucher.kind == VoucherKind::Transfer)
            QCOMPARE(o->voucher.transfers[0], voucher.transfers[1]);
        else
            QCOMPARE(o->voucher.lines, voucher.lines);
        if (voucher.kind == VoucherKind::CashExpense)
            QCOMPARE(o->voucher.account, voucher.account);
    }

    // Date and number are required even for a draft. noDate picks which of the two to blank, and
    // message is the text that case must show.
    void draftNeedsDateAndNumber_data()
    {
        QTest::addColumn<bool>("noDate");
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << true << "日期格式不正确";
        QTest::newRow("number") << false << "单据编号不能为空";
    }
    void draftNeedsDateAndNumber()
    {
        QFETCH(bool, noDate);
        QFETCH(QString, message);
        TestBook book;
        Voucher v = lines(VoucherKind::CashExpense, Today, "XF1", {});
        if (noDate)
            v.date = QDate();
        else
            v.number.clear();
        FakeDialogs dialogs;
        dialogs.threeAskAnswers = {Dialogs::Second};
        QCOMPARE(PostingEngine(book.db(), dialogs, Today).ok(v).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.messages, QStringList{message});
        // The refusal comes before DraftStore writes anything.
        QCOMPARE(DraftStore(book.db()).countAll(), 0);
    }

    // Passing an existing key rewrites that row in place, even when the kind changes. A key that
    // no longer exists yields a new row.
    void savingAgainUpdatesTheSameRow()
    {
        TestBook book;
        Database &db = book.db();
        DraftStore store(db);
        const qint64 a =
            store.save(lines(VoucherKind::CashExpense, QDate(2026, 3, 1), "XF1", {{"房租", 50, "1"}}), {});
        const qint64 b =
            store.save(lines(VoucherKind::CashExpense, QDate(2026, 3, 2), "XF2", {{"税费", 56, "2"}}), {});
        Voucher changed =
            withPartner(VoucherKind::Income, Today, "QT9", "甲", "4", "现金", "7", {{"销售收入", 40, "7"}});
        FakeDialogs dialogs;
        dialogs.threeAskAnswers = {Dialogs::Second};
        // The kind changes from expense to income, yet draft a keeps its key.
        const OkResult r = PostingEngine(db, dialogs, Today).ok(changed, a);
        QCOMPARE(r.outcome, OkOutcome::DraftSaved);
        QCOMPARE(r.draftKey, a);
        const QList<DraftEntry> list = store.list();
        QCOMPARE(list.size(), 2);
        // list still puts a before b, although a's date is now later than b's 2026-3-2.
        QCOMPARE(list[0].key, a);
        QCOMPARE(list[0].date, QStringLiteral("2026-3-10"));
        QCOMPARE(list[0].type, QStringLiteral("收入单"));
        QCOMPARE(list[0].summary, QStringLiteral("【销售收入】等收入共7.00元"));
        QCOMPARE(list[1].key, b);
        QCOMPARE(dump(db, "select d_wldwid,d_zh,d_je from customer_cg where 编号=?", {a}),
                 QStringList{"4|现金|7"});

        // Back to a kind without partner: its update clears the partner name.
        store.save(lines(VoucherKind::CashExpense, Today, "XF3", {{"房租", 50, "3"}}), a);
        QCOMPARE(dump(db, "select d_ghdw,单据类型 from customer_cg where 编号=?", {a}),
                 QStringList{"|现金支出"});

        store.remove(b);
        QCOMPARE(store.countAll(), 1);
        QVERIFY(!store.entry(b));
        // Saving over a draft deleted meanwhile keeps the voucher as a new draft.
        const qint64 c = store.save(lines(VoucherKind::CashExpense, Today, "XF4", {}), b);
        QVERIFY(c != b);
        QCOMPARE(store.countAll(), 2);
    }

    // countAll counts every customer_cg row. countListed and list leave out the 进货单 row inserted
    // by hand, while the hand-made 收款单 row is listed, in the order the rows were added.
    void listAndCounts()
    {
        TestBook book;
        Database &db = book.db();
        DraftStore store(db);
        store.save(lines(VoucherKind::CashExpense, Today, "XF1", {}), {});
        db.exec("insert into customer_cg(日期,单据编号,单据类型,说明) values('2026-1-1','JH1','进货单','x')");
        db.exec("insert into customer_cg(日期,单据编号,单据类型,说明) values('2026-1-1','SK1','收款单','y')");
        store.save(transfer(Today, "TX1", {}), {});
        QCOMPARE(store.countAll(), 4);
        QCOMPARE(store.countListed(), 3);
        QCOMPARE(store.count(VoucherKind::Transfer), 1);
        QStringList types;
        for (const DraftEntry &e : store.list())
            types << e.type;
        QCOMPARE(types, (QStringList{"现金支出", "收款单", "提现转帐"}));
        // countCaption puts the listed count first and the total second.
        QCOMPARE(DraftStore::countCaption(3, 4), QStringLiteral("当前草稿总数：3         全部草稿总数：4"));
    }

    // Each desk's user sees, changes and deletes only the drafts they saved;
    // drafts from before authors stay everyone's.
    void draftsBelongToTheirAuthor()
    {
        TestBook book;
        Database &db = book.db();
        // A draft saved before drafts had authors (the column comes with the first look).
        db.exec("insert into customer_cg(日期,单据编号,单据类型,说明,pro) "
                "values('2026-1-1','XF0','现金支出','旧','cg')");
        // The author string passed here limits list, count, entry, save and remove to that
        // author's rows plus the authorless ones.
        DraftStore zhang(db, QStringLiteral("0001-张三"));
        DraftStore li(db, QStringLiteral("0002-李四"));
        const qint64 mine =
            zhang.save(lines(VoucherKind::CashExpense, Today, "XF1", {{"房租", 50, "8"}}), {});
        li.save(transfer(Today, "TX1", {}), {});
        // Collects the 说明 text of each listed draft, used to find the authorless row by its "旧".
        const auto numbers = [&](const DraftStore &s) {
            QStringList out;
            for (const DraftEntry &e : s.list())
                out << e.summary;
            return out;
        };
        QCOMPARE(zhang.list().size(), 2);
        QCOMPARE(li.list().size(), 2);
        // countAll is limited too: zhang's draft plus the old row, not all three rows.
        QCOMPARE(zhang.countAll(), 2);
        QCOMPARE(li.count(VoucherKind::CashExpense), 1);
        QVERIFY(!li.entry(mine));
        QVERIFY(zhang.entry(mine));
        QVERIFY(numbers(li).contains(QStringLiteral("旧")));

        // Another's draft is neither deleted nor changed; the change is kept as a new draft.
        li.remove(mine);
        QVERIFY(zhang.entry(mine));
        // Saving with another author's key leaves that row alone. A new key is returned, and the
        // new row carries li's author.
        const qint64 copy = li.save(lines(VoucherKind::CashExpense, Today, "XF2", {{"水费", 51, "3"}}), mine);
        QVERIFY(copy != mine);
        // Field 1 of the dump is the voucher number, still XF1.
        QCOMPARE(dump(db, CgColumns, {mine}).first().section(u'|', 1, 1), QStringLiteral("XF1"));
        QCOMPARE(db.selectOne("select author from customer_cg where 编号=?", {copy}).text("author"),
                 QStringLiteral("0002-李四"));
        // The author's own change and deletion go through.
        QCOMPARE(zhang.save(lines(VoucherKind::CashExpense, Today, "XF3", {{"房租", 50, "9"}}), mine), mine);
        zhang.remove(mine);
        QVERIFY(!zhang.entry(mine));
    }

    // The same number posts once and saves as a draft without any message; it is refused only on
    // the second post.
    void postedNumberIsCheckedOnlyWhenPosting()
    {
        TestBook book;
        Database &db = book.db();
        // 100 in cash covers the 10 expense.
        setBalances(db, "100", "0");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const Voucher v = lines(VoucherKind::CashExpense, Today, "XF20260310001", {{"房租", 50, "10"}});
        QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        const OkResult d = engine.saveDraft(v, {});
        QCOMPARE(d.outcome, OkOutcome::DraftSaved);
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(engine.post(v).outcome, OkOutcome::Stopped);
        QCOMPARE(dialogs.messages, QStringList{"单据编号已存在"});
    }
};

// No GUI is needed because every question goes to FakeDialogs.
QTEST_GUILESS_MAIN(TestDrafts)
#include "tst_drafts.moc"
