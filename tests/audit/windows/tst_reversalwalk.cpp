// A new user posts a wrong income voucher, finds it in the ledger, reverses
// it there, sees both rows red and the balance back, and reads both actions
// in the operation log. WALK_SHOTS=<folder> keeps a picture of each step.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "audit/audit.h"
#include "audit/windows/tfmczrz.h"
#include "reports/windows/ledgermodel.h"
#include "reports/windows/tfmstats_xjlsz.h"
#include "store/settings.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/subjectvoucherwindow.h"
#include "vouchers/windows/voucherwindows.h"
#include "../../vouchers/windows/vouchers_fixture.h"

namespace {
// Named child of type T, or null when none matches.
template <class T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

void shot(QWidget *w, const char *name)
{
    // Pictures are taken only when WALK_SHOTS names a folder; otherwise no window is shown.
    const QString folder = qEnvironmentVariable("WALK_SHOTS");
    if (folder.isEmpty())
        return;
    // Shown and given 150 ms to paint before grab, so the picture holds the drawn window.
    w->show();
    QTest::qWait(150);
    w->grab().save(folder + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}
} // namespace

class TestReversalWalk : public QObject {
    Q_OBJECT
private slots:
    void wrongIncomeFoundReversedAndLogged()
    {
        VoucherFixture f;
        f.state.companyName = QStringLiteral("顺达商行");
        f.state.periodStart = QDate(2026, 3, 1);
        Settings s(f.db());
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        // Cash starts at 1000.00, so it is 1800.00 after the wrong 800 and back to 1,000.00 after
        // the reversal.
        s.set(QStringLiteral("yecash"), QStringLiteral("1000.00"));
        Audit::setCurrentUser(QStringLiteral("qorvu-超级管理员"));
        Audit::setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
        f.db().exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) "
                                   "values('乙公司','乙','22','0','customer')"));
        // The partner is inserted with raw SQL, and its new key is what the partner picker
        // returns.
        const QString partner = QString::number(f.db().lastInsertId());

        // 1. The wrong voucher: 800 instead of 80.
        f.pickers.partners = {{QStringLiteral("乙公司"), partner.toInt(), false}};
        f.pickers.subjects = {{QStringLiteral("销售收入"), 40}};
        // Queues First as the answer to a three-way question the save may ask.
        f.dialogs.threeAskAnswers = {Dialogs::First};
        {
            // Scoped so the voucher window is destroyed before the ledger opens.
            auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
            child<QToolButton>(w.get(), "btn_ghdw")->click();
            child<QComboBox>(w.get(), "cbe_jsr")->setCurrentIndex(0);
            static_cast<SubjectVoucherWindow *>(w.get())->chooseSubject();
            // The wrong amount goes into column 2 of the first grid row, and the paid field is set
            // to match it.
            w->grid()->setCell(0, 2, QStringLiteral("800"));
            child<QLineEdit>(w.get(), "edit_fkje")->setText(QStringLiteral("800.00"));
            shot(w.get(), "1-wrong-income");
            // Clicking sButton6 must close the window. If it stays open, the dialog messages are
            // shown as the failure reason.
            child<QPushButton>(w.get(), "sButton6")->click();
            QVERIFY2(w->isClosed(), qPrintable(f.dialogs.messages.join(u';')));
        }
        QCOMPARE(s.text(QStringLiteral("yecash")), QStringLiteral("1800.00"));

        // 2. Found in the ledger, opened, reversed from its window.
        f.dialogs.messages.clear();
        // The ledger opens the voucher through the modal runner. Replacing it lets the test click
        // reverse and read the status label while the window is open. It is reset afterwards so
        // later windows open as usual.
        VoucherWindows::setModalRunner([&](VoucherWindow &w) {
            shot(&w, "2-posted-view");
            child<QPushButton>(&w, "btn_hczx")->click();
            shot(&w, "3-reversed-view");
            QCOMPARE(child<QLabel>(&w, "lbl_hr")->text(), QStringLiteral("已冲销"));
        });
        {
            Tfmstats_xjlsz ledger(f.ctx);
            // Before the reversal the ledger shows only the wrong voucher.
            QCOMPARE(ledger.model()->rowCount(), 1);
            ledger.setCurrentRow(0);
            QVERIFY(ledger.openVoucher());
        }
        VoucherWindows::setModalRunner({});
        // The reversal gets the next number, QT20260310002, yet the log later names the original
        // voucher for both actions.
        QCOMPARE(f.dialogs.messages,
                 QStringList{QStringLiteral("红字冲销完成，冲销单据编号：QT20260310002")});

        // 3. Both rows red, the balance back.
        {
            Tfmstats_xjlsz ledger(f.ctx);
            QCOMPARE(ledger.model()->rowCount(), 2);
            // Column 5 of both the original and the reversing row must be painted red.
            for (int row = 0; row < 2; ++row)
                QCOMPARE(ledger.model()->index(row, 5).data(Qt::ForegroundRole).value<QBrush>().color(),
                         QColor(Qt::red));
            QCOMPARE(child<QLabel>(&ledger, "lbl_ye")->text(), QStringLiteral("现金余额：1,000.00"));
            shot(&ledger, "4-ledger-red");
        }
        // The partner's jsum minus dsum must return to zero, so the reversal undid the 800 on the
        // partner as well.
        QCOMPARE(f.db()
                     .selectOne(QStringLiteral("select jsum-dsum as b from customer_wldw where id=?"),
                                {partner.toLongLong()})
                     .money(QStringLiteral("b")),
                 Money());

        // 4. Both actions in the log, the chain whole.
        Tfmczrz log(f.ctx);
        auto *list = child<QTableWidget>(&log, "lv_czrz");
        QStringList seen;
        for (int row = 0; row < list->rowCount(); ++row)
            seen << list->item(row, 2)->text() + u' ' + list->item(row, 3)->text();
        QCOMPARE(seen, (QStringList{QStringLiteral("单据过帐 QT20260310001"),
                                    QStringLiteral("红字冲销 QT20260310001")}));
        shot(&log, "5-log");
        child<QPushButton>(&log, "btn_check")->click();
        // Only the posting and the reversal are in the log, so the check counts 2.
        QCOMPARE(f.dialogs.lastMessage(), QStringLiteral("日志完整，共 2 条记录。"));
    }
};

QTEST_MAIN(TestReversalWalk)
#include "tst_reversalwalk.moc"
