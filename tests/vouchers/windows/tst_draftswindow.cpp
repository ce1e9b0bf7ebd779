/*
 * Tests the drafts window Tfmcg and the document-type pick list Tfmdjtype against drafts saved
 * through DraftStore. Each test seeds customer_cg with income, transfer or hand-inserted rows and
 * shows the window. It then checks the sg_cg grid, the count label and what the fixture's dialogs
 * recorded. Opening a draft runs its voucher window through a modal runner installed by
 * RunnerScope. The runner acts in place of a user by posting, saving or closing, and is removed
 * when the scope ends. Afterwards the tests check the customer_lc and customer_cg counts and that
 * the list shows the change.
 */
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "store/settings.h"
#include "vouchers/draftstore.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/tfmcg.h"
#include "vouchers/windows/tfmdjtype.h"
#include "vouchers/windows/voucherwindow.h"
#include "vouchers/windows/voucherwindows.h"
#include "vouchers_fixture.h"

namespace {

// An income draft of 50, fully received in cash (account 24). Its generated summary is
// 【销售收入】等收入共50.00元.
Voucher incomeDraft(const VoucherFixture &f, int partnerId)
{
    Voucher v;
    v.kind = VoucherKind::Income;
    v.date = f.today;
    v.number = QStringLiteral("QT20260310001");
    v.handler = QStringLiteral("qorvu-超级管理员");
    v.partnerName = QStringLiteral("甲公司");
    v.partnerId = QString::number(partnerId);
    v.account = QStringLiteral("现金");
    v.accountId = 24;
    v.paidAmount = QStringLiteral("50.00");
    v.lines[0] = {QStringLiteral("销售收入"), QStringLiteral("40"), QStringLiteral("50"), {}};
    return v;
}

// Runs every voucher window that the drafts window opens through fn instead
// of a modal loop.
struct RunnerScope {
    explicit RunnerScope(VoucherWindows::ModalRunner fn) { VoucherWindows::setModalRunner(fn); }
    ~RunnerScope() { VoucherWindows::setModalRunner({}); }
};

QTableWidget *grid(Tfmcg &w)
{
    return w.findChild<QTableWidget *>(QStringLiteral("sg_cg"));
}

QString countText(Tfmcg &w)
{
    return w.findChild<QLabel *>(QStringLiteral("lbl_count"))->text();
}

} // namespace

class TestDraftsWindow : public QObject {
    Q_OBJECT
private slots:
    void emptyListAnswers()
    {
        VoucherFixture f;
        Tfmcg w(f.ctx);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("草稿"));
        // On an empty list, sBitBtn1 and sBitBtn2 each produce one message instead of acting.
        w.findChild<QPushButton *>(QStringLiteral("sBitBtn1"))->click();
        w.findChild<QPushButton *>(QStringLiteral("sBitBtn2"))->click();
        QCOMPARE(f.dialogs.messages,
                 (QStringList{QStringLiteral("没有草稿可以调出"), QStringLiteral("没有草稿可以删除")}));
        QCOMPARE(countText(w), QStringLiteral("当前草稿总数：0         全部草稿总数：0"));
    }

    void listsKindsAndCounts()
    {
        VoucherFixture f;
        DraftStore store(f.db());
        store.save(incomeDraft(f, f.addPartner(QStringLiteral("甲公司"))), std::nullopt);
        Voucher t;
        t.kind = VoucherKind::Transfer;
        t.date = f.today;
        t.number = QStringLiteral("TX20260310001");
        t.summary = QStringLiteral("存现");
        store.save(t, std::nullopt);
        // This row with pro 'cg' is not of an expense-draft kind. It counts toward the overall 3
        // but not toward the filtered 2.
        f.db().exec(QStringLiteral("insert into customer_cg(日期,单据编号,单据类型,说明,pro) "
                                   "values('2026-3-9','JH001','进货单','','cg')"));
        Tfmcg w(f.ctx);
        // The combo text changes at once, and the grid is filled when the window is shown.
        w.setKindFilter(Tfmcg::ExpenseDrafts);
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cb_djtype"))->currentText(),
                 QStringLiteral("<费用处理草稿>"));
        w.show();
        QCOMPARE(countText(w), QStringLiteral("当前草稿总数：2         全部草稿总数：3"));
        QCOMPARE(grid(w)->rowCount(), 2);
        // Rows follow save order, income first and then transfer. Dates are shown without zero
        // padding, and the transfer row shows its typed summary.
        QCOMPARE(grid(w)->item(0, 0)->text(), QStringLiteral("2026-3-10"));
        QCOMPARE(grid(w)->item(0, 1)->text(), QStringLiteral("收入单"));
        QCOMPARE(grid(w)->item(0, 2)->text(), QStringLiteral("【销售收入】等收入共50.00元"));
        QCOMPARE(grid(w)->item(1, 2)->text(), QStringLiteral("存现"));
        QCOMPARE(w.selectedIndex(), 0);

        // Index 2 is past the two rows, so opening and deleting each give the select-a-draft
        // message.
        w.setSelectedIndex(2);
        w.openSelected();
        w.deleteSelected();
        QCOMPARE(f.dialogs.messages,
                 (QStringList{QStringLiteral("请选择一张草稿"), QStringLiteral("请选择一张草稿")}));
    }

    void postedDraftDeletedOnQuestion_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("draftsLeft");
        QTest::newRow("delete") << true << 0;
        QTest::newRow("keep") << false << 1;
    }
    void postedDraftDeletedOnQuestion()
    {
        QFETCH(bool, answer);
        QFETCH(int, draftsLeft);
        VoucherFixture f;
        Settings(f.db()).set(QStringLiteral("createion"), QStringLiteral("1"));
        DraftStore(f.db()).save(incomeDraft(f, f.addPartner(QStringLiteral("甲公司"))), std::nullopt);
        Tfmcg w(f.ctx);
        w.show();
        const int before = VoucherWindows::openCount();
        int seen = -1;
        // Inside the runner one more window is open than before. It posts with First, and after
        // the click the count is back to before.
        RunnerScope runner([&](VoucherWindow &v) {
            seen = VoucherWindows::openCount();
            QCOMPARE(v.mode(), VoucherMode::Draft);
            f.dialogs.threeAskAnswers = {Dialogs::First};
            v.okAction();
            QVERIFY(v.isClosed());
        });
        // The queued answer goes to the question, asked after posting, of whether to delete the
        // posted draft. true deletes the draft, false keeps it.
        f.dialogs.confirmAnswers = {answer};
        w.findChild<QPushButton *>(QStringLiteral("sBitBtn1"))->click();

        QCOMPARE(seen, before + 1);
        QCOMPARE(VoucherWindows::openCount(), before);
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.messages.join(u'|')));
        QCOMPARE(f.dialogs.confirmations, QStringList{QStringLiteral("单据已过帐，是否删除草稿？")});
        QCOMPARE(f.count(QStringLiteral("customer_lc")), 1);
        QCOMPARE(f.count(QStringLiteral("customer_cg")), draftsLeft);
        QCOMPARE(grid(w)->rowCount(), draftsLeft);
    }

    void reopenedDraftSavedAgainUpdatesItsRow()
    {
        VoucherFixture f;
        const qint64 key =
            DraftStore(f.db()).save(incomeDraft(f, f.addPartner(QStringLiteral("甲公司"))), std::nullopt);
        Tfmcg w(f.ctx);
        w.show();
        // today moves one day on before the draft is saved again, so its row shows 2026-3-11 while
        // its key stays the same.
        f.today = QDate(2026, 3, 11);
        RunnerScope runner([&](VoucherWindow &v) {
            v.findChild<QLineEdit *>(QStringLiteral("edit_zy"))->setText(QStringLiteral("改过"));
            // Second saves the draft again without any confirmation being asked.
            f.dialogs.threeAskAnswers = {Dialogs::Second};
            v.okAction();
        });
        w.openSelected();
        QCOMPARE(f.dialogs.confirmations, QStringList());
        QCOMPARE(f.count(QStringLiteral("customer_cg")), 1);
        // Saving again updates the existing row instead of adding one.
        QCOMPARE(w.keys(), QList<qint64>{key});
        QCOMPARE(grid(w)->item(0, 0)->text(), QStringLiteral("2026-3-11"));
        QCOMPARE(grid(w)->item(0, 2)->text(), QStringLiteral("改过"));
    }

    void closingWithoutSavingKeepsDraft()
    {
        VoucherFixture f;
        DraftStore(f.db()).save(incomeDraft(f, f.addPartner(QStringLiteral("甲公司"))), std::nullopt);
        const QString before =
            f.db().selectOne(QStringLiteral("select d_data from customer_cg")).text(QStringLiteral("d_data"));
        Tfmcg w(f.ctx);
        w.show();
        RunnerScope runner([&](VoucherWindow &v) {
            v.grid()->setCell(0, 2, QStringLiteral("99"));
            v.reject(); // confirmed by the default answer
        });
        w.openSelected();
        // Closing after changing an amount asks once, and the stored d_data is unchanged.
        QCOMPARE(f.dialogs.confirmations, QStringList{QStringLiteral("确定要关闭单据吗?")});
        QCOMPARE(
            f.db().selectOne(QStringLiteral("select d_data from customer_cg")).text(QStringLiteral("d_data")),
            before);
        QCOMPARE(grid(w)->rowCount(), 1);
    }

    void deleteAsksFirst()
    {
        VoucherFixture f;
        DraftStore store(f.db());
        const int partner = f.addPartner(QStringLiteral("甲公司"));
        store.save(incomeDraft(f, partner), std::nullopt);
        const qint64 second = store.save(incomeDraft(f, partner), std::nullopt);
        Tfmcg w(f.ctx);
        w.show();
        // The first delete is declined and leaves both rows. The second is accepted after the
        // can't-be-undone question.
        f.dialogs.confirmAnswers = {false, true};
        w.deleteSelected();
        QCOMPARE(f.count(QStringLiteral("customer_cg")), 2);
        w.deleteSelected();
        QCOMPARE(f.dialogs.confirmations.value(1), QStringLiteral("删除后将不能恢复，是否继续？"));
        QCOMPARE(f.count(QStringLiteral("customer_cg")), 1);
        // Only the second draft remains, so deletion removed the selected first row.
        QCOMPARE(w.keys(), QList<qint64>{second});
        QCOMPARE(countText(w), QStringLiteral("当前草稿总数：1         全部草稿总数：1"));
    }

    void typePickListStartsUnchecked()
    {
        Tfmdjtype w;
        QCOMPARE(w.windowTitle(), QStringLiteral("选择单据"));
        auto *list = w.findChild<QListWidget *>(QStringLiteral("cb_djtype"));
        // The list holds 12 types and ends with 现金费用.
        QCOMPARE(list->count(), 12);
        QCOMPARE(list->item(11)->text(), QStringLiteral("现金费用"));
        w.setChecked(QStringLiteral("收款"), true);
        w.setChecked(QStringLiteral("付款"), true);
        QCOMPARE(w.checkedItems(), (QStringList{QStringLiteral("收款"), QStringLiteral("付款")}));
        w.show();
        // show clears the checks made before it, so the pick list opens with nothing checked.
        QCOMPARE(w.checkedItems(), QStringList());
        w.setChecked(QStringLiteral("报损"), true);
        // Return rejects and hides the dialog even with 报损 checked.
        QTest::keyClick(&w, Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestDraftsWindow)
#include "tst_draftswindow.moc"
