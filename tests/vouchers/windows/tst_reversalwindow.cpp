/*
 * Tests the reversal button on a posted income voucher. `postIncome` writes one income voucher
 * through `PostingEngine` and returns its key. `VoucherWindows::prepare` opens that key in Posted
 * mode, and the tests find the `btn_hczx` button and the `lbl_hr` label by object name. One test
 * clicks the button and checks the confirmation, the message naming the new voucher, the label,
 * the restored yecash setting and the reversing voucher's own window. A data-driven test checks
 * which combinations of super user, the hczx right and window mode show the button.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "vouchers/windows/voucherwindow.h"
#include "vouchers/windows/voucherwindows.h"
#include "store/settings.h"
#include "vouchers_fixture.h"

namespace {
// Finds a descendant widget by type and object name. It returns null when nothing matches, so the
// widget names used below must match the windows' object names exactly.
template <class T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

qint64 postIncome(VoucherFixture &f)
{
    // A real partner row is inserted so the voucher's partnerId points at a stored partner.
    // `lastInsertId` right after the insert supplies that id as text.
    f.db().exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) "
                               "values('甲公司','甲公司','22','0','customer')"));
    const QString p = QString::number(f.db().lastInsertId());
    Settings s(f.db());
    // The balance starts at 500.00 so the reversal test can check that it is back at exactly that
    // value once posting and reversal have both run.
    s.set(QStringLiteral("yecash"), QStringLiteral("500.00"));
    s.set(QStringLiteral("createion"), QStringLiteral("1"));
    Voucher v;
    v.kind = VoucherKind::Income;
    v.date = f.today;
    v.number = QStringLiteral("QT20260310001");
    v.handler = QStringLiteral("qorvu-超级管理员");
    v.partnerName = QStringLiteral("甲公司");
    v.partnerId = p;
    v.account = QStringLiteral("现金");
    v.paidAmount = QStringLiteral("50");
    v.lines[0] = VoucherLine{QStringLiteral("销售收入"), QStringLiteral("40"), QStringLiteral("50"), {}};
    // `postedKey` is the key of the stored voucher; both tests below require it to be positive
    // before opening a window on it.
    return PostingEngine(f.db(), f.dialogs, f.today).post(v).postedKey;
}
} // namespace

class TestReversalWindow : public QObject {
    Q_OBJECT
private slots:
    void viewModeReversesAndShowsBothSides()
    {
        VoucherFixture f;
        const qint64 key = postIncome(f);
        QVERIFY(key > 0);
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::Posted, key);
        auto *button = child<QPushButton>(w.get(), "btn_hczx");
        QCOMPARE(button->text(), QStringLiteral("红字冲销"));
        QVERIFY(!button->isHidden());
        QVERIFY(child<QLabel>(w.get(), "lbl_hr")->isHidden());
        // Messages left by posting are dropped so the comparison below sees only what the reversal
        // itself said.
        f.dialogs.messages.clear();
        button->click();
        // One confirmation that names the original voucher, then one message giving the reversing
        // voucher's number, which is the next in the same numbering sequence.
        QCOMPARE(f.dialogs.confirmations.size(), 1);
        QVERIFY(f.dialogs.confirmations[0].contains(QStringLiteral("QT20260310001")));
        QCOMPARE(f.dialogs.messages,
                 QStringList{QStringLiteral("红字冲销完成，冲销单据编号：QT20260310002")});
        QCOMPARE(child<QLabel>(w.get(), "lbl_hr")->text(), QStringLiteral("已冲销"));
        QVERIFY(!child<QLabel>(w.get(), "lbl_hr")->isHidden());
        QVERIFY(button->isHidden());
        // The reversal undoes the posting's effect on yecash, leaving the 500.00 it started with.
        QCOMPARE(Settings(f.db()).text(QStringLiteral("yecash")), QStringLiteral("500.00"));

        // Only one reversal has been made, so the single row with hrfix=1 is the reversing
        // voucher.
        const qint64 reversing = f.db()
                                     .selectOne(QStringLiteral("select 编号 from customer_lc where hrfix=1"))
                                     .integer(QStringLiteral("编号"));
        auto r = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::Posted, reversing);
        // The reversing voucher's label names the voucher it cancels, and that voucher cannot
        // itself be reversed, so its button stays hidden.
        QCOMPARE(child<QLabel>(r.get(), "lbl_hr")->text(), QStringLiteral("冲销QT20260310001"));
        QVERIFY(child<QPushButton>(r.get(), "btn_hczx")->isHidden());
    }

    // The button is there only in view mode and only with the right.
    void buttonNeedsViewModeAndTheRight_data()
    {
        QTest::addColumn<bool>("superUser");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("shown");
        // A super user sees the button even without the right; the right alone also shows it;
        // neither hides it; a New window hides it even with both.
        QTest::newRow("super user") << true << false << true << true;
        QTest::newRow("user with the right") << false << true << true << true;
        QTest::newRow("user without it") << false << false << true << false;
        QTest::newRow("new voucher") << true << true << false << false;
    }
    void buttonNeedsViewModeAndTheRight()
    {
        QFETCH(bool, superUser);
        QFETCH(bool, right);
        QFETCH(bool, posted);
        QFETCH(bool, shown);
        VoucherFixture f;
        const qint64 key = postIncome(f);
        f.state.user.superUser = superUser;
        // Rights are reset first so that only the grant below decides whether the user holds hczx.
        f.state.rights = Rights();
        if (right)
            f.state.rights.grant(QStringLiteral("hczx"));
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income,
                                         posted ? VoucherMode::Posted : VoucherMode::New, posted ? key : 0);
        QCOMPARE(!child<QPushButton>(w.get(), "btn_hczx")->isHidden(), shown);
    }
};

QTEST_MAIN(TestReversalWindow)
#include "tst_reversalwindow.moc"
