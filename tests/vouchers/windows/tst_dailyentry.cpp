// What a cashier meets in the first hour of entry: part payments that stay
// part payments, summaries that follow the lines, a transfer list that does
// not wipe lines, keys typed after an amount error, the transfer menu entry.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/mainform.h"
#include "store/settings.h"
#include "vouchers/draftstore.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/subjectvoucherwindow.h"
#include "vouchers/windows/tfmtxzz.h"
#include "vouchers/windows/voucherwindows.h"
#include "app/voucherwiring.h"
#include "vouchers_fixture.h"

namespace {

template <class T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// Enter commits the edit and processEvents runs the queued handling. DeferredDelete then destroys
// the closed editor, so the next lookup cannot return it.
void finishEdit(QLineEdit *editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types into a cell through its editor and finishes with Enter.
void typeCell(EntryGrid *grid, int row, int column, const QString &keys)
{
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    // The focused widget is tried first. When it is not a QLineEdit, the grid's first QLineEdit
    // child is used instead.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor)
        editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    // keyClicks sends one key event per character, so the editor judges the input key by key
    // rather than as a single paste.
    QTest::keyClicks(editor, keys);
    finishEdit(editor);
}

QPoint cellCentre(EntryGrid *grid, int row, int column)
{
    // visualRect is in viewport coordinates, the space that mouseClick on grid->viewport()
    // expects.
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// An income draft of 100 with 60 received, as the window saved it.
qint64 partPaidDraft(VoucherFixture &f, const QString &summary)
{
    Voucher v;
    v.kind = VoucherKind::Income;
    v.date = f.today;
    v.number = QStringLiteral("QT20260310001");
    v.handler = QStringLiteral("qorvu-超级管理员");
    v.partnerName = QStringLiteral("甲公司");
    // The partner row is created first so the draft refers to an id that exists in customer_wldw.
    v.partnerId = QString::number(f.addPartner(v.partnerName));
    v.account = QStringLiteral("现金");
    v.paidAmount = QStringLiteral("60.00");
    v.summary = summary;
    v.lines[0] = VoucherLine{QStringLiteral("销售收入"), QStringLiteral("40"), QStringLiteral("100"), {}};
    // Saving with no existing key creates a new draft. The returned key is what Draft mode
    // reopens.
    return DraftStore(f.db()).save(v, std::nullopt);
}

} // namespace

class TestDailyEntry : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and removes any modal runner a test installed.
    // transferOpensFromTheMenu's runner captures locals by reference and must not outlive that
    // test.
    void cleanup() { VoucherWindows::setModalRunner({}); }

    void partPaidDraftReopensAndPostsItsAmount()
    {
        VoucherFixture f;
        // createion "1" lets the voucher post, and yecash starts at 500.00 so the effect of
        // posting can be read.
        Settings(f.db()).set(QStringLiteral("createion"), QStringLiteral("1"));
        Settings(f.db()).set(QStringLiteral("yecash"), QStringLiteral("500.00"));
        const qint64 key = partPaidDraft(f, QString());

        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::Draft, key);
        QCOMPARE(child<QLineEdit>(w.get(), "edit_fkje")->text(), QStringLiteral("60.00"));
        QCOMPARE(w->total(), Money::fromFen(10000));
        f.dialogs.threeAskAnswers = {Dialogs::First};
        child<QPushButton>(w.get(), "sButton6")->click();
        QVERIFY(w->isClosed());
        // Receiving 60 against a total of 100 produces exactly this one warning, and posting still
        // goes through.
        QCOMPARE(f.dialogs.warnings, QStringList{QStringLiteral("收款金额与合计金额不相符，是否继续过帐？")});
        const Row xj = f.db().selectOne(QStringLiteral("select 金额, 余额 from customer_lsz_xj"));
        // The cash journal records the 60.00 received, fromFen(6000), not the 100 line total, so
        // 500.00 + 60.00 = 560.00.
        QCOMPARE(xj.money(QStringLiteral("金额")), Money::fromFen(6000));
        QCOMPARE(Settings(f.db()).text(QStringLiteral("yecash")), QStringLiteral("560.00"));

        // The posted voucher shows what was received, not the total.
        const qint64 posted =
            f.db().selectOne(QStringLiteral("select 编号 from customer_lc")).integer(QStringLiteral("编号"));
        // The 编号 of the single customer_lc row is the key Posted mode opens. The view must show
        // 60.00 again, not the 100 total.
        auto view = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::Posted, posted);
        QCOMPARE(child<QLineEdit>(view.get(), "edit_fkje")->text(), QStringLiteral("60.00"));
    }

    // An empty summary is rebuilt from the edited lines when posting, so changing the amount to 25
    // gives 25.00 in the text. A typed summary is posted unchanged.
    void summaryOfAReopenedDraft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("posted");
        QTest::newRow("generated follows the lines") << ""
                                                     << "【销售收入】等收入共25.00元";
        QTest::newRow("typed is kept") << "货款"
                                       << "货款";
    }
    void summaryOfAReopenedDraft()
    {
        QFETCH(QString, typed);
        QFETCH(QString, posted);
        VoucherFixture f;
        Settings(f.db()).set(QStringLiteral("createion"), QStringLiteral("1"));
        const qint64 key = partPaidDraft(f, typed);
        // Saved as a full payment: the received amount follows the lines.
        f.db().exec(QStringLiteral("update customer_cg set d_je=100"));
        QCOMPARE(DraftStore(f.db()).entry(key)->summary,
                 typed.isEmpty() ? QStringLiteral("【销售收入】等收入共60.00元") : typed);

        // edit_zy shows only what was typed, so a generated summary is not copied into the field
        // on reopening.
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::Draft, key);
        QCOMPARE(child<QLineEdit>(w.get(), "edit_zy")->text(), typed);
        w->show();
        typeCell(w->grid(), 0, 2, QStringLiteral("25"));
        QCOMPARE(child<QLineEdit>(w.get(), "edit_fkje")->text(), QStringLiteral("25.00"));
        f.dialogs.threeAskAnswers = {Dialogs::First};
        child<QPushButton>(w.get(), "sButton6")->click();
        QVERIFY(w->isClosed());
        QCOMPARE(
            f.db().selectOne(QStringLiteral("select 说明 from customer_lc")).text(QStringLiteral("说明")),
            posted);
        // The same summary reaches both customer_lc and customer_lsz_total.
        QCOMPARE(f.db()
                     .selectOne(QStringLiteral("select 摘要 from customer_lsz_total"))
                     .text(QStringLiteral("摘要")),
                 posted);
    }

    void typedPaidAmountSurvivesOtherEdits_data()
    {
        QTest::addColumn<int>("edit");
        QTest::newRow("remark cell") << 0;
        QTest::newRow("delete a line") << 1;
        QTest::newRow("another amount") << 2;
    }
    void typedPaidAmountSurvivesOtherEdits()
    {
        QFETCH(int, edit);
        VoucherFixture f;
        f.pickers.subjects = {{QStringLiteral("销售收入"), 40}, {QStringLiteral("服务收入"), 41}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        auto *sw = static_cast<SubjectVoucherWindow *>(w.get());
        w->show();
        sw->chooseSubject();
        w->grid()->selectCell(5, 1);
        sw->chooseSubject();
        // Amounts 70 and 30 make edit_fkje 100.00 before the user types 60 over it.
        typeCell(w->grid(), 0, 2, QStringLiteral("70"));
        typeCell(w->grid(), 1, 2, QStringLiteral("30"));
        auto *paid = child<QLineEdit>(w.get(), "edit_fkje");
        QCOMPARE(paid->text(), QStringLiteral("100.00"));
        paid->selectAll();
        QTest::keyClicks(paid, QStringLiteral("60"));
        QTest::keyClick(paid, Qt::Key_Return);

        // The edits leave the line total at 100 (remark), 70 (line of 30 deleted) or 120 (30
        // changed to 50). In every case the typed 60.00 must stay, with no message.
        switch (edit) {
        case 0: typeCell(w->grid(), 0, 3, QStringLiteral("x")); break;
        case 1:
            // selectCell(1, 1) makes the second line current, so deleteLine removes the line of
            // 30.
            w->grid()->selectCell(1, 1);
            sw->deleteLine();
            break;
        case 2: typeCell(w->grid(), 1, 2, QStringLiteral("50")); break;
        }
        QCOMPARE(paid->text(), QStringLiteral("60.00"));
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void arrowsThroughTheTransferListKeepTheLine()
    {
        VoucherFixture f;
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Transfer, VoucherMode::New);
        auto *tw = static_cast<Tfmtxzz *>(w.get());
        w->show();
        QComboBox *list = tw->accountList();
        // The last entry of the list is the 無-style empty choice; its index is kept to check where
        // arrow keys stop.
        const int none = list->count() - 1;
        w->grid()->setCurrentCell(0, 1);
        // pickFromList uses the grid's current cell. Column 1 gets list entry 0, and column 2 gets
        // the entry whose UserRole data is 银行存款.
        tw->pickFromList(0);
        w->grid()->setCurrentCell(0, 2);
        tw->pickFromList(list->findData(QStringLiteral("银行存款"), Qt::UserRole));
        typeCell(w->grid(), 0, 3, QStringLiteral("100"));
        typeCell(w->grid(), 0, 4, QStringLiteral("deposit"));
        QCOMPARE(w->total(), Money::fromFen(10000));

        w->grid()->setCurrentCell(0, 2);
        QVERIFY(list->isVisible());
        // count + 2 Down presses overrun the list, and the index must stop on the last entry
        // rather than wrap.
        for (int i = 0; i < list->count() + 2; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex(), none);
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Down);
        // One wheel notch down (-120) is sent straight to the list. Like the arrows, it must leave
        // amount, remark and the 100.00 total untouched.
        QWheelEvent wheel(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        QCOMPARE(w->grid()->cell(0, 3), QStringLiteral("100"));
        QCOMPARE(w->grid()->cell(0, 4), QStringLiteral("deposit"));
        QCOMPARE(w->total(), Money::fromFen(10000));

        // Enter on "无" is the deliberate choice that empties the line.
        list->setCurrentIndex(none);
        list->setFocus();
        // Enter goes to the window itself, which applies the list's current choice and clears the
        // line.
        QTest::keyClick(w.get(), Qt::Key_Return);
        QCOMPARE(w->grid()->cell(0, 1), QString());
        QCOMPARE(w->grid()->cell(0, 3), QString());
        QCOMPARE(w->total(), Money());
    }

    void transferDoubleClickOnColumnOneChoosesAnAccount()
    {
        VoucherFixture f;
        f.pickers.accounts = {
            AccountPick{QStringLiteral("现金"), 24, QStringLiteral("50"), QStringLiteral("零钱")}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Transfer, VoucherMode::New);
        auto *tw = static_cast<Tfmtxzz *>(w.get());
        w->show();
        // Waiting for exposure ensures visualRect and mouse positions refer to a laid-out, mapped
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        EntryGrid *grid = w->grid();
        // A click on column 1 shows the account list over that cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, 1));
        QVERIFY(tw->accountList()->isVisible());
        // The second click of the double-click lands on the list over the cell.
        QTest::mouseClick(tw->accountList(), Qt::LeftButton, {}, QPoint(5, 5));
        // The empty queue shows the pick was consumed, and its amount 50 and remark 零钱 fill
        // columns 3 and 4.
        QVERIFY(f.pickers.accounts.empty());
        QCOMPARE(grid->cell(0, 1), QStringLiteral("现金"));
        QCOMPARE(grid->cell(0, 3), QStringLiteral("50"));
        QCOMPARE(grid->cell(0, 4), QStringLiteral("零钱"));
        tw->accountList()->hidePopup();
    }

    void keysTypedAfterAnAmountErrorReachTheCell()
    {
        VoucherFixture f;
        f.pickers.subjects = {{QStringLiteral("销售收入"), 40}, {QStringLiteral("服务收入"), 41}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        auto *sw = static_cast<SubjectVoucherWindow *>(w.get());
        w->show();
        sw->chooseSubject();
        w->grid()->selectCell(5, 1);
        sw->chooseSubject();
        typeCell(w->grid(), 0, 2, QStringLiteral("30"));
        // A message window takes the keyboard while it is up.
        auto *remark = child<QLineEdit>(w.get(), "edit_sm");
        // The hook moves focus away as a message box would. After the message, the window is
        // expected to hand focus back to the grid at row 1, column 2.
        f.dialogs.onMessage = [remark](const QString &) { remark->setFocus(); };

        // "1.2.3" has two points, so the amount is refused with the format message and the cell is
        // cleared.
        typeCell(w->grid(), 1, 2, QStringLiteral("1.2.3"));
        QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("单价或金额格式不正确")});
        QCOMPARE(w->grid()->cell(1, 2), QString());
        QCOMPARE(child<QLabel>(w.get(), "Label2")->text(), QStringLiteral("合计金额： 30.00"));
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->grid()));
        QCOMPARE(w->grid()->currentRow(), 1);
        QCOMPARE(w->grid()->currentColumn(), 2);

        // The next keys go where the keyboard is.
        QTest::keyClicks(w->focusWidget(), QStringLiteral("5"));
        // Typing "5" on the current cell opens an editor there, so the focus widget is now a
        // QLineEdit holding it.
        auto *editor = qobject_cast<QLineEdit *>(w->focusWidget());
        QVERIFY(editor);
        finishEdit(editor);
        QCOMPARE(w->grid()->cell(1, 2), QStringLiteral("5"));
        // 30 + 5 = 35.00, compared as fromFen(3500). The remark field got no keys and no second
        // message appeared.
        QCOMPARE(w->total(), Money::fromFen(3500));
        QCOMPARE(remark->text(), QString());
        QCOMPARE(f.dialogs.messages.size(), 1);
    }

    void longPartnerNameShowsItsStart()
    {
        VoucherFixture f;
        const QString name =
            QStringLiteral("北京市海淀区中关村科技园区第一百零八号电子器材贸易有限责任公司第三分公司");
        f.pickers.partners = {{name, f.addPartner(name), false}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        w->show();
        // btn_ghdw applies the queued partner. The cursor sits at 0 so the start of the name is
        // visible, and the tooltip carries the whole name.
        child<QToolButton>(w.get(), "btn_ghdw")->click();
        auto *field = child<QLineEdit>(w.get(), "edit_ghdw");
        QCOMPARE(field->text(), name);
        QCOMPARE(field->cursorPosition(), 0);
        QCOMPARE(field->toolTip(), name);
    }

    void transferOpensFromTheMenu_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("with txzz") << true;
        QTest::newRow("without txzz") << false;
    }
    void transferOpensFromTheMenu()
    {
        QFETCH(bool, right);
        VoucherFixture f;
        // Only the row without the right clears txzz for qorvu in customer_qx. superUser is false
        // in both rows, so this value alone separates them.
        if (!right)
            f.db().exec(QStringLiteral("update customer_qx set txzz=0 where xh='qorvu'"));
        f.state.user.superUser = false;
        Tmainform form(f.ctx);
        wireVoucherEntriesInto(form, f.ctx);
        form.applyRights();
        auto *entry = form.findChild<QAction *>(QStringLiteral("mi_transfer"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("提现转帐"));
        QCOMPARE(entry->isEnabled(), right);
        QVERIFY(form.findChild<QMenu *>(QStringLiteral("menu_business"))->actions().contains(entry));

        QString opened;
        VoucherMode mode = VoucherMode::Posted;
        // The runner stands in for the modal loop and records which window the entry opened and in
        // which mode.
        VoucherWindows::setModalRunner([&](VoucherWindow &w) {
            opened = w.objectName();
            mode = w.mode();
        });
        // A disabled action is not triggered, so opened stays empty in the row without the right.
        if (entry->isEnabled())
            entry->trigger();
        QCOMPARE(opened, right ? QStringLiteral("Tfmtxzz") : QString());
        if (right)
            QCOMPARE(mode, VoucherMode::New);
    }
};

QTEST_MAIN(TestDailyEntry)
#include "tst_dailyentry.moc"
