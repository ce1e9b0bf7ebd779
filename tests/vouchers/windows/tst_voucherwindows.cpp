/*
 * Tests the voucher windows that `VoucherWindows::prepare` builds for each voucher kind and mode.
 * The income, cash expense and partner payment windows are used through `SubjectVoucherWindow`,
 * and the transfer window `Tfmtxzz` lays an account list over its grid. Each test creates a
 * `VoucherFixture`, queues picker entries and dialog answers, drives the window through named
 * child widgets, its `EntryGrid` and its actions, then checks cells, totals, the dialogs asked and
 * the rows and balances written. Posting goes through the OK button and a three-way prompt that
 * can also save a draft into `customer_cg`; posted vouchers land in `customer_lc`. `prepare`
 * returns null when the stored voucher is missing.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "store/settings.h"
#include "vouchers/draftstore.h"
#include "vouchers/voucherflags.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/subjectvoucherwindow.h"
#include "vouchers/windows/tfmtxzz.h"
#include "vouchers/windows/voucherbrowse.h"
#include "vouchers/windows/voucherwindows.h"
#include "support/fakeprintoutput.h"
#include "vouchers_fixture.h"

namespace {

template <class T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// Types ASCII keys into the amount cell of a row through its editor and
// finishes the edit with Enter.
QString typeAmount(EntryGrid *grid, int row, const QString &keys)
{
    grid->setCurrentCell(row, grid->amountColumn());
    grid->editItem(grid->item(row, grid->amountColumn()));
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("amountEditor"));
    // A marker string stands in for the typed text, so a missing editor fails the caller's
    // comparison instead of crashing on a null pointer.
    if (!editor)
        return QStringLiteral("<no editor>");
    editor->selectAll();
    QTest::keyClicks(editor, keys);
    // The editor's text is captured before Enter because the editor filters keys as they come in.
    // For example, "-1a2b.5" reads "12.5" here, while the cell shows only what the commit keeps.
    const QString typed = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the commit is queued
    // The closed editor is deleted now, so the next `findChild` by the same name finds the new
    // editor and not the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return typed;
}

void clickOk(QWidget *w)
{
    // `sButton6` starts posting; callers queue a three-way answer first when they expect the
    // posting prompt.
    child<QPushButton>(w, "sButton6")->click();
}

} // namespace

class TestVoucherWindows : public QObject {
    Q_OBJECT
private slots:
    void amountCell_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("total");
        // A whole number is kept as typed in the cell, and the total shows it with two decimals.
        QTest::newRow("whole") << "30"
                               << "30"
                               << "30"
                               << ""
                               << "合计金额： 30.00";
        // The cell drops the trailing zero ("12.5") while the total still shows 12.50.
        QTest::newRow("trailing zero") << "12.50"
                                       << "12.50"
                                       << "12.5"
                                       << ""
                                       << "合计金额： 12.50";
        // Extra decimals are cut: 12.349 becomes 12.34, not the rounded 12.35.
        QTest::newRow("cut, not rounded") << "12.349"
                                          << "12.349"
                                          << "12.34"
                                          << ""
                                          << "合计金额： 12.34";
        // The editor drops the minus sign and the letters, so "-1a2b.5" arrives as 12.5.
        QTest::newRow("letters and minus dropped") << "-1a2b.5"
                                                   << "12.5"
                                                   << "12.5"
                                                   << ""
                                                   << "合计金额： 12.50";
        // The editor lets a second point through, but the commit refuses "1.2.3" with one message,
        // leaves the cell empty and the total at 0.00.
        QTest::newRow("two points") << "1.2.3"
                                    << "1.2.3"
                                    << ""
                                    << "单价或金额格式不正确"
                                    << "合计金额： 0.00";
    }
    void amountCell()
    {
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(QString, message);
        QFETCH(QString, total);
        VoucherFixture f;
        f.pickers.subjects = {{QStringLiteral("销售收入"), 40}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        w->show();
        auto *sw = static_cast<SubjectVoucherWindow *>(w.get());
        sw->chooseSubject();
        // `chooseSubject` fills row 0 with the picked subject and an amount of "0" before anything
        // is typed.
        QCOMPARE(w->grid()->cell(0, 2), QStringLiteral("0"));

        QCOMPARE(typeAmount(w->grid(), 0, keys), typed);
        QCOMPARE(w->grid()->cell(0, 2), cell);
        QCOMPARE(f.dialogs.messages.value(0), message);
        // One typo, one message; the total always matches the cells.
        QCOMPARE(f.dialogs.messages.size(), message.isEmpty() ? 0 : 1);
        QCOMPARE(child<QLabel>(w.get(), "Label2")->text(), total);
        // `mid(6)` strips the six characters of the "合计金额： " prefix. For example, "合计金额： 30.00"
        // gives "30.00", which must equal the received amount.
        QCOMPARE(child<QLineEdit>(w.get(), "edit_fkje")->text(), total.mid(6));
    }

    void receivedAmountFollowsTotal()
    {
        VoucherFixture f;
        f.pickers.subjects = {{QStringLiteral("销售收入"), 40}, {QStringLiteral("服务收入"), 41}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        auto *sw = static_cast<SubjectVoucherWindow *>(w.get());
        w->show();
        auto *paid = child<QLineEdit>(w.get(), "edit_fkje");
        QCOMPARE(paid->text(), QStringLiteral("0.00"));
        sw->chooseSubject();
        w->grid()->selectCell(5, 1); // an empty row: the next subject goes below
        sw->chooseSubject();
        QCOMPARE(w->grid()->cell(1, 1), QStringLiteral("服务收入"));
        typeAmount(w->grid(), 0, QStringLiteral("30"));
        typeAmount(w->grid(), 1, QStringLiteral("20"));
        QCOMPARE(paid->text(), QStringLiteral("50.00"));
        paid->setText(QStringLiteral("60"));
        typeAmount(w->grid(), 1, QStringLiteral("25"));
        QCOMPARE(paid->text(), QStringLiteral("55.00"));
        // `fromFen` counts hundredths, so 5500 is the 55.00 shown above.
        QCOMPARE(w->total(), Money::fromFen(5500));
    }

    void chooseSubjectReplacesSelectedLine()
    {
        VoucherFixture f;
        f.pickers.subjects = {{QStringLiteral("销售收入"), 40}, {QStringLiteral("租金收入"), 42}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        auto *sw = static_cast<SubjectVoucherWindow *>(w.get());
        // Row 4 is empty, yet the new line goes to row 0, and the amount cell of that row is made
        // the target for typing.
        w->grid()->selectCell(4, 1);
        sw->chooseSubject();
        // The new line's amount cell is selected for typing.
        QCOMPARE(w->grid()->targetRow(), 0);
        QCOMPARE(w->grid()->targetColumn(), 2);
        w->grid()->setCell(0, 2, QStringLiteral("30"));
        w->grid()->setCell(0, 3, QStringLiteral("发票"));
        // With a filled row selected, `chooseSubject` replaces that row's subject. The amount goes
        // back to 0, the note is cleared, the line id becomes 42 and row 1 stays empty.
        w->grid()->selectCell(0, 1);
        sw->chooseSubject();
        QCOMPARE(w->grid()->cell(0, 1), QStringLiteral("租金收入"));
        QCOMPARE(w->grid()->cell(0, 2), QStringLiteral("0"));
        QCOMPARE(w->grid()->cell(0, 3), QString());
        QCOMPARE(sw->lineIds().value(0), QStringLiteral("42"));
        QCOMPARE(w->grid()->cell(1, 1), QString());
    }

    void deleteLineMovesLaterLinesWithIds()
    {
        VoucherFixture f;
        f.pickers.subjects = {{QStringLiteral("销售收入"), 40},
                              {QStringLiteral("服务收入"), 41},
                              {QStringLiteral("租金收入"), 42}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        auto *sw = static_cast<SubjectVoucherWindow *>(w.get());
        // Three lines: subjects with ids 40, 41 and 42 and amounts 10, 20 and 30.
        for (int i = 0; i < 3; ++i) {
            w->grid()->selectCell(i, 1);
            sw->chooseSubject();
            w->grid()->setCell(i, 2, QString::number(10 * (i + 1)));
        }
        w->grid()->selectCell(1, 1);
        // The queued false refuses the first delete. The second delete is accepted once the queue
        // is empty, and it removes row 1.
        f.dialogs.confirmAnswers = {false};
        sw->deleteLine();
        QCOMPARE(w->grid()->cell(1, 1), QStringLiteral("服务收入"));
        sw->deleteLine();
        QCOMPARE(f.dialogs.confirmations.last(), QStringLiteral("确定要删除此条记录吗?"));
        QCOMPARE(w->grid()->cell(0, 1), QStringLiteral("销售收入"));
        QCOMPARE(w->grid()->cell(1, 1), QStringLiteral("租金收入"));
        QCOMPARE(w->grid()->cell(1, 2), QStringLiteral("30"));
        QCOMPARE(w->grid()->cell(2, 1), QString());
        // The ids move up with the lines, leaving "40", "42" and an empty id; the total becomes 10
        // + 30 = 40.00.
        QCOMPARE(sw->lineIds().mid(0, 3), (QStringList{"40", "42", ""}));
        QCOMPARE(w->total(), Money::fromFen(4000));

        // An empty row: the income window does not even ask.
        const int asked = int(f.dialogs.confirmations.size());
        // On an empty row the income window deletes without asking, so the confirmation count does
        // not change.
        w->grid()->selectCell(7, 1);
        sw->deleteLine();
        QCOMPARE(f.dialogs.confirmations.size(), asked);
    }

    void expenseDeleteAsksOnEmptyRow()
    {
        VoucherFixture f;
        // Unlike the income window, the cash expense window asks before deleting even on an empty
        // row 3.
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::New);
        w->grid()->selectCell(3, 1);
        static_cast<SubjectVoucherWindow *>(w.get())->deleteLine();
        QCOMPARE(f.dialogs.confirmations, QStringList{QStringLiteral("确定要删除此条记录吗?")});
    }

    void handlerLock_data()
    {
        QTest::addColumn<bool>("superUser");
        QTest::addColumn<bool>("mjsr");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("handler");
        // A clerk without mjsr gets the handler box disabled and set to their own staff entry,
        // shown as code and name.
        QTest::newRow("clerk, new") << false << false << int(VoucherMode::New) << false << "007-张三";
        // Free users start on their own entry too, and may change it.
        QTest::newRow("clerk with mjsr, new") << false << true << int(VoucherMode::New) << true << "007-张三";
        QTest::newRow("super user, new") << true << false << int(VoucherMode::New) << true << "007-张三";
        // A draft keeps its stored handler and leaves the box enabled, even for a clerk.
        QTest::newRow("clerk, draft")
            << false << false << int(VoucherMode::Draft) << true << "qorvu-超级管理员";
    }
    void handlerLock()
    {
        QFETCH(bool, superUser);
        QFETCH(bool, mjsr);
        QFETCH(int, mode);
        QFETCH(bool, enabled);
        QFETCH(QString, handler);
        VoucherFixture f;
        f.addStaff(QStringLiteral("007"), QStringLiteral("张三"));
        f.state.user = CurrentUser{QStringLiteral("007"), QStringLiteral("张三"), superUser};
        // Rights are reset first so that only the optional mjsr grant applies.
        f.state.rights = Rights();
        if (mjsr)
            f.state.rights.grant(QStringLiteral("mjsr"));
        qint64 key = 0;
        if (VoucherMode(mode) == VoucherMode::Draft) {
            Voucher v;
            v.kind = VoucherKind::CashExpense;
            v.date = f.today;
            v.number = QStringLiteral("XF20260310001");
            v.handler = QStringLiteral("qorvu-超级管理员");
            // `std::nullopt` saves a new draft row; the returned key is what the Draft window
            // opens.
            key = DraftStore(f.db()).save(v, std::nullopt);
        }
        for (VoucherKind kind : {VoucherKind::Income, VoucherKind::CashExpense, VoucherKind::PartnerPayment,
                                 VoucherKind::Transfer}) {
            // The stored draft is a cash expense, so Draft mode opens only that kind.
            if (VoucherMode(mode) == VoucherMode::Draft && kind != VoucherKind::CashExpense)
                continue;
            auto w = VoucherWindows::prepare(f.ctx, kind, VoucherMode(mode), key);
            auto *box = child<QComboBox>(w.get(), "cbe_jsr");
            QCOMPARE(box->isEnabled(), enabled);
            // With no current item the box compares as an empty string.
            QCOMPARE(box->currentIndex() >= 0 ? box->currentText() : QString(), handler);
        }
    }

    void partnerGroupIsRefused()
    {
        VoucherFixture f;
        const int id = f.addPartner(QStringLiteral("甲公司"));
        // The picker hands out one entry per click, in order. The second entry is flagged as a
        // group under id 22, so the second click must be refused.
        f.pickers.partners = {{QStringLiteral("甲公司"), id, false}, {QStringLiteral("客户"), 22, true}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::PartnerPayment, VoucherMode::New);
        child<QToolButton>(w.get(), "btn_ghdw")->click();
        QCOMPARE(child<QLineEdit>(w.get(), "edit_ghdw")->text(), QStringLiteral("甲公司"));
        child<QToolButton>(w.get(), "btn_ghdw")->click();
        QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("不能选择一个分类做为往来单位。")});
        QCOMPARE(child<QLineEdit>(w.get(), "edit_ghdw")->text(), QStringLiteral("甲公司"));
        // The refusal keeps both the earlier partner name and its id in the voucher.
        QCOMPARE(w->voucher().partnerId, QString::number(id));
    }

    void wholeIncomeVoucherPosts()
    {
        VoucherFixture f;
        FakePrintOutput output; // no printer; the PDF offer is declined
        const int partner = f.addPartner(QStringLiteral("甲公司"));
        Settings(f.db()).set(QStringLiteral("okandprint"), QStringLiteral("1"));
        f.pickers.partners = {{QStringLiteral("甲公司"), partner, false}};
        f.pickers.subjects = {{QStringLiteral("销售收入"), 40}, {QStringLiteral("服务收入"), 41}};
        // First in the posting prompt posts the voucher.
        f.dialogs.threeAskAnswers = {Dialogs::First};

        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        auto *sw = static_cast<SubjectVoucherWindow *>(w.get());
        w->show();
        QCOMPARE(w->objectName(), QStringLiteral("Tfmqtsr"));
        QCOMPARE(w->windowTitle(), QStringLiteral("收入单"));
        QCOMPARE(child<QLineEdit>(w.get(), "edit_no")->text(), QStringLiteral("QT20260310001"));
        QCOMPARE(child<QComboBox>(w.get(), "cbe_jhd_zh")->currentData().toString(), QStringLiteral("现金"));
        QVERIFY(child<QCheckBox>(w.get(), "cb_okandprint")->isChecked());
        QVERIFY(child<EntryGrid>(w.get(), "sg_qtsr"));

        child<QToolButton>(w.get(), "btn_ghdw")->click();
        // Index 0 is the default handler, which the stored 经手人 column checks below.
        child<QComboBox>(w.get(), "cbe_jsr")->setCurrentIndex(0);
        child<QLineEdit>(w.get(), "edit_sm")->setText(QStringLiteral("三月"));
        child<QPushButton>(w.get(), "sButton3")->click();
        w->grid()->selectCell(1, 1);
        child<QPushButton>(w.get(), "sButton3")->click();
        typeAmount(w->grid(), 0, QStringLiteral("30"));
        typeAmount(w->grid(), 1, QStringLiteral("20"));
        QCOMPARE(sw->lineIds().mid(0, 2), (QStringList{"40", "41"}));

        clickOk(w.get());
        QVERIFY(w->isClosed());
        QVERIFY(w->doneMark());
        QCOMPARE(f.dialogs.threeAsks.size(), 1);
        QCOMPARE(f.dialogs.threeAsks[0].caption, QStringLiteral("过帐提示"));
        // The first posting was confirmed; the print found no printer.
        QCOMPARE(f.dialogs.confirmations.size(), 1);
        QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("抱歉,您还没有安装打印机.")});
        QVERIFY(VoucherFlags::voucherPosted());

        const Row lc = f.db().selectOne(QStringLiteral("select * from customer_lc"));
        QCOMPARE(lc.text(QStringLiteral("单据编号")), QStringLiteral("QT20260310001"));
        QCOMPARE(lc.text(QStringLiteral("单据类型")), QStringLiteral("收入单"));
        QCOMPARE(lc.text(QStringLiteral("d_ghdw")), QStringLiteral("甲公司"));
        QCOMPARE(lc.text(QStringLiteral("经手人")), QStringLiteral("qorvu-超级管理员"));
        // Each line is stored as name↑amount↑ followed by ↓, with the amount exactly as typed
        // ("30", not "30.00"). The ids are joined with a trailing "|".
        QCOMPARE(lc.text(QStringLiteral("d_data")), QStringLiteral("销售收入↑30↑↓服务收入↑20↑↓"));
        QCOMPARE(lc.text(QStringLiteral("d_id")), QStringLiteral("40|41|"));
        QCOMPARE(lc.text(QStringLiteral("d_sm")), QStringLiteral("三月"));
        // The summary names the first subject and the total of 30 + 20 = 50.00.
        QCOMPARE(lc.text(QStringLiteral("说明")), QStringLiteral("【销售收入】等收入共50.00元"));
        QCOMPARE(f.count(QStringLiteral("customer_lc")), 1);
        // These counts pin how many ledger rows one posting of two lines with one partner writes
        // into each table.
        QCOMPARE(f.count(QStringLiteral("customer_lsz_total")), 2);
        QCOMPARE(f.count(QStringLiteral("customer_lsz_wlfx")), 3);
        QCOMPARE(f.count(QStringLiteral("customer_lsz_xj")), 1);
        // No balance was stored, so receiving the 50.00 total in cash leaves yecash at 5000 fen.
        QCOMPARE(Settings(f.db()).money(QStringLiteral("yecash")), Money::fromFen(5000));
    }

    void expenseKindsPost_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("confirmations");
        QTest::addColumn<qint64>("cashFen");
        QTest::addColumn<qint64>("bankFen");
        // A cash expense of 80 lowers yecash by 8000 fen and needs no confirmation.
        QTest::newRow("cash expense") << int(VoucherKind::CashExpense) << ""
                                      << "" << 0 << qint64(-8000) << qint64(0);
        // A partner payment of 80 with only 20 paid by bank lowers bankmoney by 2000 fen, leaves
        // cash untouched and asks for one confirmation.
        QTest::newRow("partner payment, part paid by bank") << int(VoucherKind::PartnerPayment) << "20"
                                                            << "银行存款" << 1 << qint64(0) << qint64(-2000);
    }
    void expenseKindsPost()
    {
        QFETCH(int, kind);
        QFETCH(QString, paid);
        QFETCH(QString, account);
        QFETCH(int, confirmations);
        QFETCH(qint64, cashFen);
        QFETCH(qint64, bankFen);
        VoucherFixture f;
        Settings s(f.db());
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        const int partner = f.addPartner(QStringLiteral("丙公司"));
        f.pickers.partners = {{QStringLiteral("丙公司"), partner, false}};
        f.pickers.subjects = {{QStringLiteral("办公费"), 52}};
        f.dialogs.threeAskAnswers = {Dialogs::First};

        auto w = VoucherWindows::prepare(f.ctx, VoucherKind(kind), VoucherMode::New);
        w->show();
        // The partner button is looked up with a null check, because not every window kind has
        // `btn_ghdw`.
        if (auto *btn = child<QToolButton>(w.get(), "btn_ghdw"))
            btn->click();
        child<QComboBox>(w.get(), "cbe_jsr")->setCurrentIndex(0);
        child<QPushButton>(w.get(), "sButton3")->click();
        typeAmount(w->grid(), 0, QStringLiteral("80"));
        if (!paid.isEmpty()) {
            auto *box = child<QComboBox>(w.get(), "cbe_jhd_zh");
            // Accounts are matched on item data, not shown text, so `findData` picks the account.
            box->setCurrentIndex(box->findData(account));
            child<QLineEdit>(w.get(), "edit_fkje")->setText(paid);
        }
        clickOk(w.get());
        // If the window stays open, the messages it showed are joined into the failure text.
        QVERIFY2(w->isClosed(), qPrintable(f.dialogs.messages.join(u'|')));
        QCOMPARE(f.dialogs.confirmations.size(), confirmations);
        QCOMPARE(f.count(QStringLiteral("customer_lc")), 1);
        QCOMPARE(f.count(QStringLiteral("customer_lsz_total")), 1);
        QCOMPARE(s.money(QStringLiteral("yecash")), Money::fromFen(cashFen));
        QCOMPARE(s.money(QStringLiteral("bankmoney")), Money::fromFen(bankFen));
    }

    void okStoppedKeepsWindowOpen()
    {
        VoucherFixture f;
        f.dialogs.threeAskAnswers = {Dialogs::First};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        clickOk(w.get());
        // Posting stops at the empty partner check: the window stays open, one message is shown
        // and no voucher row is written.
        QVERIFY(!w->isClosed());
        QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("付款单位不能为空")});
        QCOMPARE(f.count(QStringLiteral("customer_lc")), 0);
    }

    void draftSavedThenReopenedStaysOneRow()
    {
        VoucherFixture f;
        f.pickers.subjects = {{QStringLiteral("办公费"), 52}};
        // Second in the posting prompt saves a draft; one answer is queued for each of the two OK
        // clicks.
        f.dialogs.threeAskAnswers = {Dialogs::Second, Dialogs::Second};
        {
            auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::New);
            static_cast<SubjectVoucherWindow *>(w.get())->chooseSubject();
            w->grid()->setCell(0, 2, QStringLiteral("80"));
            child<QLineEdit>(w.get(), "edit_sm")->setText(QStringLiteral("初稿"));
            clickOk(w.get());
            QVERIFY(w->isClosed());
        }
        QCOMPARE(f.count(QStringLiteral("customer_cg")), 1);
        const qint64 key = DraftStore(f.db()).list().value(0).key;

        // Moving the fixture's date on makes the resaved draft take a number for the new date,
        // while it keeps its key.
        f.today = QDate(2026, 3, 12);
        {
            auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::Draft, key);
            QCOMPARE(w->mode(), VoucherMode::Draft);
            QCOMPARE(child<QLineEdit>(w.get(), "edit_sm")->text(), QStringLiteral("初稿"));
            QCOMPARE(w->grid()->cell(0, 1), QStringLiteral("办公费"));
            QCOMPARE(w->total(), Money::fromFen(8000));
            child<QLineEdit>(w.get(), "edit_sm")->setText(QStringLiteral("二稿"));
            w->grid()->setCell(0, 2, QStringLiteral("90"));
            clickOk(w.get());
            QVERIFY(w->isClosed());
        }
        QCOMPARE(f.count(QStringLiteral("customer_cg")), 1);
        const Row cg = f.db().selectOne(QStringLiteral("select * from customer_cg"));
        // Saving the reopened draft updates its row under the same key instead of adding a second
        // row.
        QCOMPARE(cg.integer(QStringLiteral("编号")), key);
        QCOMPARE(cg.text(QStringLiteral("d_sm")), QStringLiteral("二稿"));
        QCOMPARE(cg.text(QStringLiteral("d_data")), QStringLiteral("办公费↑90↑↓"));
        QCOMPARE(cg.text(QStringLiteral("单据编号")), QStringLiteral("XF20260312001"));
        QCOMPARE(f.count(QStringLiteral("customer_lc")), 0);
    }

    void keptDraftPostedAgainWarns()
    {
        VoucherFixture f;
        Settings(f.db()).set(QStringLiteral("createion"), QStringLiteral("1"));
        Voucher v;
        v.kind = VoucherKind::CashExpense;
        v.date = f.today;
        v.number = QStringLiteral("XF20260310001");
        v.handler = QStringLiteral("qorvu-超级管理员");
        v.lines[0] = VoucherLine{QStringLiteral("房租"), QStringLiteral("50"), QStringLiteral("80"), {}};
        const qint64 key = DraftStore(f.db()).save(v, std::nullopt);
        // Opens the stored draft in Draft mode, answers the prompt with "post" and reports whether
        // the window closed.
        auto postDraft = [&] {
            f.dialogs.threeAskAnswers = {Dialogs::First};
            auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::Draft, key);
            clickOk(w.get());
            return w->isClosed();
        };
        // The first posting of the draft meets no confirmation at all.
        QVERIFY(postDraft());
        QVERIFY(f.dialogs.confirmations.isEmpty());
        // Kept and opened again: a fresh number, so only the warning stands in the way.
        f.dialogs.confirmAnswers = {false};
        // The draft is still stored after posting. Posting it again raises the duplicate warning,
        // and answering no keeps the window open with still one posted row.
        QVERIFY(!postDraft());
        QCOMPARE(f.dialogs.confirmations,
                 QStringList{QStringLiteral(
                     "本单据与已过帐的单据XF20260310001内容相同。\n再次过帐将重复记帐，是否继续？")});
        QCOMPARE(f.count(QStringLiteral("customer_lc")), 1);
    }

    void closeAsksUnlessDone()
    {
        VoucherFixture f;
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        // `sButton2` closes the window; the first answer refuses the close and the second, given
        // to Escape, accepts it.
        f.dialogs.confirmAnswers = {false, true};
        child<QPushButton>(w.get(), "sButton2")->click();
        QVERIFY(!w->isClosed());
        QCOMPARE(f.dialogs.confirmations.value(0), QStringLiteral("确定要关闭单据吗?"));
        // Escape asks the same question as the close button.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(w->isClosed());
        QCOMPARE(f.dialogs.confirmations.size(), 2);
    }

    void windowCountFollowsWindows()
    {
        VoucherFixture f;
        // The count is compared relative to its starting value, so windows open elsewhere do not
        // matter.
        const int before = VoucherWindows::openCount();
        {
            auto a = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
            auto b = VoucherWindows::prepare(f.ctx, VoucherKind::Transfer, VoucherMode::New);
            // Each window counts while it exists and is subtracted again when it is destroyed at
            // the end of the scope.
            QCOMPARE(VoucherWindows::openCount(), before + 2);
        }
        QCOMPARE(VoucherWindows::openCount(), before);
    }

    void postAndPrintBoxSavesSetting()
    {
        VoucherFixture f;
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::New);
        // Each click writes okandprint at once: "1" when ticked, "0" when unticked again.
        child<QCheckBox>(w.get(), "cb_okandprint")->click();
        QCOMPARE(Settings(f.db()).text(QStringLiteral("okandprint")), QStringLiteral("1"));
        child<QCheckBox>(w.get(), "cb_okandprint")->click();
        QCOMPARE(Settings(f.db()).text(QStringLiteral("okandprint")), QStringLiteral("0"));

        // The transfer window reads it but never writes it.
        auto t = VoucherWindows::prepare(f.ctx, VoucherKind::Transfer, VoucherMode::New);
        // Clicking the box in the transfer window leaves the stored "0" as it was.
        child<QCheckBox>(t.get(), "cb_okandprint")->click();
        QCOMPARE(Settings(f.db()).text(QStringLiteral("okandprint")), QStringLiteral("0"));
    }

    void transferAccountListAndNone()
    {
        VoucherFixture f;
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Transfer, VoucherMode::New);
        auto *tw = static_cast<Tfmtxzz *>(w.get());
        w->show();
        QCOMPARE(w->objectName(), QStringLiteral("Tfmtxzz"));
        QVERIFY(child<EntryGrid>(w.get(), "sg_txzz"));
        QComboBox *list = tw->accountList();
        // The list ends with the item "无", which clears the row it is picked for.
        QCOMPARE(list->itemData(list->count() - 1).toString(), QStringLiteral("无"));
        QVERIFY(list->isHidden());

        auto pick = [&](const QString &name) { tw->pickFromList(list->findData(name)); };
        w->grid()->selectCell(0, 1);
        QVERIFY(!list->isHidden());
        // Selecting an account cell shows the list placed exactly over that cell's rectangle.
        QCOMPARE(list->geometry(), w->grid()->visualRect(w->grid()->model()->index(0, 1)));
        // An empty cell shows the list with no item chosen.
        QCOMPARE(list->currentIndex(), -1);
        pick(QStringLiteral("现金"));
        w->grid()->selectCell(0, 2);
        pick(QStringLiteral("银行存款"));
        typeAmount(w->grid(), 0, QStringLiteral("100"));
        // Moving on to the amount column hides the list.
        QVERIFY(list->isHidden());
        QCOMPARE(w->grid()->cell(0, 1), QStringLiteral("现金"));
        QCOMPARE(w->grid()->cell(0, 2), QStringLiteral("银行存款"));
        QCOMPARE(child<QLabel>(w.get(), "Label2")->text(), QStringLiteral("合计金额： 100.00"));

        w->grid()->selectCell(0, 1);
        // Selecting a filled cell again shows its account as the list's current item.
        QCOMPARE(list->currentData().toString(), QStringLiteral("现金"));
        // Picking "无" clears columns 1 to 4 of the row, hides the list and brings the total back
        // to 0.00.
        pick(QStringLiteral("无"));
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(w->grid()->cell(0, c), QString());
        QVERIFY(list->isHidden());
        QCOMPARE(child<QLabel>(w.get(), "Label2")->text(), QStringLiteral("合计金额： 0.00"));
    }

    void transferChooseAccountFillsRow_data()
    {
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("messages");
        // 1500.456 is cut to 1500.45 and shown without a message.
        QTest::newRow("amount") << "1500.456"
                                << "1500.45" << 0;
        // A negative amount is refused with one message and an empty amount cell, while the
        // account and note columns are still filled.
        QTest::newRow("negative refused") << "-20"
                                          << "" << 1;
    }
    void transferChooseAccountFillsRow()
    {
        QFETCH(QString, amountText);
        QFETCH(QString, cell);
        QFETCH(int, messages);
        VoucherFixture f;
        f.pickers.accounts = {{QStringLiteral("现金"), 24, amountText, QStringLiteral("存款")}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Transfer, VoucherMode::New);
        // Row 4 is empty, yet the chosen account fills row 0.
        w->grid()->selectCell(4, 3);
        static_cast<Tfmtxzz *>(w.get())->chooseAccount();
        QCOMPARE(w->grid()->cell(0, 1), QStringLiteral("现金"));
        QCOMPARE(w->grid()->cell(0, 3), cell);
        QCOMPARE(w->grid()->cell(0, 4), QStringLiteral("存款"));
        QCOMPARE(f.dialogs.messages.size(), messages);
    }

    // Picked while the account list lies over the cell: the list shows the
    // account at once, not an empty box until the cell is left.
    void transferPickShowsInTheListOverTheCell()
    {
        VoucherFixture f;
        f.pickers.accounts = {{QStringLiteral("银行存款"), 25, QStringLiteral("80"), QString()}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Transfer, VoucherMode::New);
        auto *tw = static_cast<Tfmtxzz *>(w.get());
        w->grid()->selectCell(0, 1);
        QVERIFY(!tw->accountList()->isHidden());
        QCOMPARE(tw->accountList()->currentIndex(), -1);
        // Choosing through the picker while the list lies over the cell also sets the list's
        // current item.
        tw->chooseAccount();
        QCOMPARE(tw->accountList()->currentData().toString(), QStringLiteral("银行存款"));
        QCOMPARE(tw->accountList()->currentText().trimmed().isEmpty(), false);
    }

    void transferPosts()
    {
        VoucherFixture f;
        Settings s(f.db());
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        // Cash starts at 300; moving 100 from cash to bank leaves 200.00 in cash, 100.00 in the
        // bank and writes one row to `customer_lsz_bank`.
        s.set(QStringLiteral("yecash"), QStringLiteral("300"));
        f.dialogs.threeAskAnswers = {Dialogs::First};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Transfer, VoucherMode::New);
        auto *tw = static_cast<Tfmtxzz *>(w.get());
        child<QComboBox>(w.get(), "cbe_jsr")->setCurrentIndex(0);
        w->grid()->selectCell(0, 1);
        tw->pickFromList(tw->accountList()->findData(QStringLiteral("现金")));
        w->grid()->selectCell(0, 2);
        tw->pickFromList(tw->accountList()->findData(QStringLiteral("银行存款")));
        w->grid()->setCell(0, 3, QStringLiteral("100"));
        clickOk(w.get());
        QVERIFY2(w->isClosed(), qPrintable(f.dialogs.messages.join(u'|')));
        QCOMPARE(s.money(QStringLiteral("yecash")), Money::fromFen(20000));
        QCOMPARE(s.money(QStringLiteral("bankmoney")), Money::fromFen(10000));
        QCOMPARE(f.count(QStringLiteral("customer_lsz_bank")), 1);
    }

    void postedVoucherIsReadOnly()
    {
        VoucherFixture f;
        const int partner = f.addPartner(QStringLiteral("乙公司"));
        f.pickers.partners = {{QStringLiteral("乙公司"), partner, false}};
        f.pickers.subjects = {{QStringLiteral("销售收入"), 40}};
        f.dialogs.threeAskAnswers = {Dialogs::First};
        {
            auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
            child<QToolButton>(w.get(), "btn_ghdw")->click();
            child<QComboBox>(w.get(), "cbe_jsr")->setCurrentIndex(0);
            static_cast<SubjectVoucherWindow *>(w.get())->chooseSubject();
            w->grid()->setCell(0, 2, QStringLiteral("75.5"));
            child<QLineEdit>(w.get(), "edit_fkje")->setText(QStringLiteral("75.50"));
            child<QComboBox>(w.get(), "cbe_jhd_zh")
                ->setCurrentIndex(
                    child<QComboBox>(w.get(), "cbe_jhd_zh")->findData(QStringLiteral("银行存款")));
            clickOk(w.get());
            QVERIFY(w->isClosed());
        }
        const qint64 key =
            f.db().selectOne(QStringLiteral("select 编号 from customer_lc")).integer(QStringLiteral("编号"));
        // A later fixture date does not change the posted voucher's own date when it is opened
        // again.
        f.today = QDate(2026, 4, 1);
        f.dialogs.messages.clear();
        f.dialogs.confirmations.clear();

        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::Posted, key);
        QVERIFY(w->isReadOnly());
        QCOMPARE(child<QLineEdit>(w.get(), "edit_no")->text(), QStringLiteral("QT20260310001"));
        QCOMPARE(w->voucher().date, QDate(2026, 3, 10));
        QCOMPARE(child<QLineEdit>(w.get(), "edit_ghdw")->text(), QStringLiteral("乙公司"));
        QCOMPARE(child<QComboBox>(w.get(), "cbe_jhd_zh")->currentData().toString(),
                 QStringLiteral("银行存款"));
        QCOMPARE(child<QLineEdit>(w.get(), "edit_fkje")->text(), QStringLiteral("75.50"));
        // Every editing control and the post, subject and `sButton5` buttons are disabled; only
        // printing through `sButton1` stays enabled.
        for (const char *name : {"edit_date", "edit_no", "cbe_jsr", "edit_ghdw", "edit_sm", "edit_zy",
                                 "cbe_jhd_zh", "edit_fkje", "sButton6", "sButton3", "sButton5"})
            QVERIFY2(!child<QWidget>(w.get(), name)->isEnabled(), name);
        QVERIFY(child<QPushButton>(w.get(), "sButton1")->isEnabled());
        QVERIFY(w->grid()->isReadOnly());
        QCOMPARE(w->grid()->contextMenuPolicy(), Qt::NoContextMenu);

        static_cast<SubjectVoucherWindow *>(w.get())->chooseSubject();
        w->okAction();
        QCOMPARE(f.dialogs.threeAsks.size(), 1); // only the posting before
        QCOMPARE(w->grid()->cell(0, 1), QStringLiteral("销售收入"));
        // Closing a read-only window asks no question.
        w->reject();
        QVERIFY(w->isClosed());
        QVERIFY(f.dialogs.confirmations.isEmpty());
    }

    void postedViewBrowsesTheLedger()
    {
        VoucherFixture f;
        // A posted cash expense with one line of 10 is inserted directly, with no partner and no
        // handler.
        f.db().exec(
            QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_data,d_id,pro) "
                           "values('2026-3-9','XF20260309001','现金支出','','',"
                           "'办公费↑10↑↓','52|','zs')"));
        const qint64 key = f.db().lastInsertId();
        QList<VoucherBrowse::Direction> asked;
        // A ledger callback installed while the window is prepared makes it show `lbl_browinfo`.
        // It is removed right after so that later windows see none.
        VoucherBrowse::setLedger([&](VoucherBrowse::Direction d) { asked << d; });
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::Posted, key);
        VoucherBrowse::setLedger({});
        QVERIFY(!child<QLabel>(w.get(), "lbl_browinfo")->isHidden());
        QCOMPARE(w->total(), Money::fromFen(1000));

        VoucherBrowse::setLedger([&](VoucherBrowse::Direction d) { asked << d; });
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // PageDown reports Next to the ledger callback and closes the window without asking.
        QTest::keyClick(w->grid(), Qt::Key_PageDown);
        VoucherBrowse::setLedger({});
        QVERIFY(w->isClosed());
        QCOMPARE(asked, QList<VoucherBrowse::Direction>{VoucherBrowse::Direction::Next});
        QVERIFY(f.dialogs.confirmations.isEmpty());

        // Without the ledger there is no label and PageUp closes nothing.
        auto again = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::Posted, key);
        QVERIFY(child<QLabel>(again.get(), "lbl_browinfo")->isHidden());
    }

    void missingStoredVoucherGivesMessage()
    {
        VoucherFixture f;
        // A key with no stored voucher makes `prepare` return null and show one message.
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::Posted, 999);
        QVERIFY(!w);
        QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("单据不存在")});
    }

    void enterMovesOnAndActsAsOkInTheLastField_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("fields");
        // The fields in Enter order for each window kind. Enter in the last field acts like OK and
        // raises the posting prompt.
        QTest::newRow("income") << int(VoucherKind::Income)
                                << QStringList{"edit_date", "edit_no", "edit_ghdw",  "cbe_jsr",  "edit_sm",
                                               "edit_zy",   "sg_qtsr", "cbe_jhd_zh", "edit_fkje"};
        QTest::newRow("cash expense")
            << int(VoucherKind::CashExpense)
            << QStringList{"edit_date", "edit_no", "cbe_jsr", "edit_sm", "edit_zy", "sg_xjfyd"};
        QTest::newRow("transfer") << int(VoucherKind::Transfer)
                                  << QStringList{"edit_date", "edit_no", "cbe_jsr",
                                                 "edit_sm",   "edit_zy", "sg_txzz"};
    }
    void enterMovesOnAndActsAsOkInTheLastField()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, fields);
        VoucherFixture f;
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind(kind), VoucherMode::New);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto at = [&](const QString &name) { return w->findChild<QWidget *>(name); };
        at(fields.first())->setFocus();
        for (int i = 1; i < fields.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // A grid counts as focused when focus is on one of its children, such as a cell
            // editor.
            QVERIFY2(at(fields[i])->hasFocus() || at(fields[i])->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(fields[i]));
            QVERIFY(f.dialogs.threeAsks.isEmpty());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.dialogs.threeAsks.size(), 1);
        QCOMPARE(f.dialogs.threeAsks[0].caption, QStringLiteral("过帐提示"));
        QVERIFY(!w->isClosed());

        // A focused button is pressed; Escape closes with the question.
        child<QPushButton>(w.get(), "sButton2")->setFocus();
        // The refused close keeps the window open; Escape then asks again and is accepted.
        f.dialogs.confirmAnswers = {false};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.dialogs.confirmations, QStringList{QStringLiteral("确定要关闭单据吗?")});
        QVERIFY(!w->isClosed());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(f.dialogs.confirmations.size(), 2);
        QVERIFY(w->isClosed());
    }

    void enterInTheAccountListMovesAlongTheRow()
    {
        VoucherFixture f;
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Transfer, VoucherMode::New);
        auto *tw = static_cast<Tfmtxzz *>(w.get());
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->grid()->setFocus();
        // Selecting the first account column shows the list and gives it focus. Enter moves to
        // column 2, then to amount column 3, where the list hides and focus returns to the grid.
        w->grid()->selectCell(2, 1);
        QVERIFY(tw->accountList()->hasFocus());
        QTest::keyClick(tw->accountList(), Qt::Key_Return);
        QCOMPARE(w->grid()->targetColumn(), 2);
        QVERIFY(tw->accountList()->hasFocus());
        QTest::keyClick(tw->accountList(), Qt::Key_Return);
        QCOMPARE(w->grid()->targetRow(), 2);
        QCOMPARE(w->grid()->targetColumn(), 3);
        QVERIFY(tw->accountList()->isHidden());
        QVERIFY(w->grid()->hasFocus());
        QVERIFY(f.dialogs.threeAsks.isEmpty());
    }

    void typedNumberIsUpperCaseAndCut()
    {
        VoucherFixture f;
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        auto *no = child<QLineEdit>(w.get(), "edit_no");
        no->clear();
        // The fifteen typed characters are upper-cased and only the first 13 are kept.
        QTest::keyClicks(no, "qt2026031099999");
        QCOMPARE(no->text(), QStringLiteral("QT20260310999"));
        // `btn_no` replaces the typed text with the window's generated number.
        child<QToolButton>(w.get(), "btn_no")->click();
        QCOMPARE(no->text(), QStringLiteral("QT20260310001"));
    }
};

QTEST_MAIN(TestVoucherWindows)
#include "tst_voucherwindows.moc"
