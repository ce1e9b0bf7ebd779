// The home overview below the main window's tiles: shown with the right,
// refreshed by every posting, its recent vouchers open on a double click.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/homeoverviewpanel.h"
#include "desks/changewatch.h"
#include "store/datamodule.h"
#include "support/fakedialogs.h"
#include "app/mainform.h"
#include "vouchers/bankaccounts.h"
#include "vouchers/postingengine.h"
#include "vouchers/voucherflags.h"
#include "vouchers/reversalengine.h"
#include "vouchers/windows/voucherwindow.h"
#include "vouchers/windows/voucherwindows.h"
#include "app/voucherwiring.h"
#include "../vouchers/windows/vouchers_fixture.h"

namespace {
// A book open with 500 in cash, the main window and its overview showing it.
struct OpenHome {
    // Declared before form so the fixture and its database exist before the main window is built.
    VoucherFixture f;
    // The comma expression runs prepare on the fixture before f.ctx is passed, so the setting rows
    // are updated before Tmainform reads them; prepare returns a bool only to fill the comma's
    // left side.
    Tmainform form{(prepare(f), f.ctx)};
    HomeOverviewPanel *panel = nullptr;
    QLabel *cash = nullptr;
    OpenHome()
    {
        wireVoucherEntriesInto(form, f.ctx);
        panel = form.findChild<HomeOverviewPanel *>();
        // An explicit refresh makes the panel show the 500 opening cash before any posting is
        // made.
        panel->refresh();
        cash = form.findChild<QLabel *>(QStringLiteral("lbl_home_cash"));
    }
    static bool prepare(VoucherFixture &f)
    {
        // Setting createion to 1 and yecash to 500 gives the 500.00 元 that the tests read as the
        // starting cash.
        f.db().exec(QStringLiteral("update setting set restr='1' where setname='createion'"));
        f.db().exec(QStringLiteral("update setting set restr='500' where setname='yecash'"));
        return true;
    }
};
} // namespace

class TestHomeOverviewPanel : public QObject {
    Q_OBJECT
private slots:
    // Tests may install a modal runner that captures their locals, so it is cleared after each
    // test to keep a later test from calling a dangling capture.
    void cleanup() { VoucherWindows::setModalRunner({}); }

    void shownOnlyWithTheReportsRight_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("with zmgztjbb") << true;
        QTest::newRow("without zmgztjbb") << false;
    }
    void shownOnlyWithTheReportsRight()
    {
        QFETCH(bool, right);
        VoucherFixture f;
        // Only the zmgztjbb flag changes between the two rows, and superUser is cleared so that
        // this rights row decides the result.
        f.db().exec(QStringLiteral("update customer_qx set zmgztjbb=? where xh='qorvu'"), {right ? 1 : 0});
        f.state.user.superUser = false;
        Tmainform form(f.ctx);
        wireVoucherEntriesInto(form, f.ctx);
        form.applyRights();
        QVERIFY(form.findChild<HomeOverviewPanel *>());
        // isVisibleTo measures visibility relative to the form, so the check holds even though the
        // form itself is never shown.
        QCOMPARE(form.homeArea()->isVisibleTo(&form), right);
    }

    // One line per bank account; 银行存款's own line says it is its own share,
    // so it cannot be read as the total shown above it.
    void oneLinePerBankAccount()
    {
        VoucherFixture f;
        int basic = 0;
        QVERIFY(BankAccounts::add(f.db(), QStringLiteral("工行基本户"), &basic).isEmpty());
        // 200000 fen is 2,000.00, which must appear on the account's own line and as the bank
        // total, while 银行存款 keeps its own 0.00 line.
        BankAccounts::setOpenings(f.db(), {{basic, Money::fromFen(200000)}});
        Tmainform form(f.ctx);
        wireVoucherEntriesInto(form, f.ctx);
        auto *panel = form.findChild<HomeOverviewPanel *>();
        panel->refresh();
        const QString lines = form.findChild<QLabel *>(QStringLiteral("lbl_home_accounts"))->text();
        QVERIFY2(lines.contains(QStringLiteral("银行存款（本户）</td><td align='right'>0.00")),
                 qPrintable(lines));
        QVERIFY2(lines.contains(QStringLiteral("工行基本户</td><td align='right'>2,000.00")),
                 qPrintable(lines));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lbl_home_bank"))->text(),
                 QStringLiteral("2,000.00 元"));
    }

    void followsPostingsAndOpensRecentVouchers()
    {
        OpenHome home;
        VoucherFixture &f = home.f;
        Tmainform &form = home.form;
        HomeOverviewPanel *panel = home.panel;
        QLabel *cash = home.cash;
        QCOMPARE(cash->text(), QStringLiteral("500.00 元"));

        Voucher v;
        v.kind = VoucherKind::CashExpense;
        v.date = f.today;
        v.number = QStringLiteral("XF20260310001");
        v.handler = QStringLiteral("qorvu-超级管理员");
        v.lines[0] = VoucherLine{QStringLiteral("房租"), QStringLiteral("50"), QStringLiteral("80"), {}};
        // An 80 cash expense against the 500 opening leaves 420.00, and the label changes with no
        // refresh call, so the panel follows postings by itself.
        QCOMPARE(PostingEngine(f.ctx).post(v).outcome, OkOutcome::Posted);
        QCOMPARE(cash->text(), QStringLiteral("420.00 元"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lbl_home_expense"))->text(),
                 QStringLiteral("80.00 元"));

        auto *recent = form.findChild<QTableWidget *>(QStringLiteral("lv_home_recent"));
        QCOMPARE(recent->rowCount(), 1);
        QCOMPARE(recent->item(0, 1)->text(), QStringLiteral("XF20260310001"));
        QString opened;
        VoucherMode mode = VoucherMode::New;
        qint64 key = 0;
        // The runner takes the place of a blocking modal run and records which window, mode and
        // key a double click would open.
        VoucherWindows::setModalRunner([&](VoucherWindow &w) {
            opened = w.objectName();
            mode = w.mode();
            key = w.key();
        });
        emit recent->cellDoubleClicked(0, 2);
        // A posted cash expense opens as Tfmxjfyd in Posted mode, keyed by the first recent entry
        // in the panel's figures.
        QCOMPARE(opened, QStringLiteral("Tfmxjfyd"));
        QCOMPARE(mode, VoucherMode::Posted);
        QCOMPARE(key, panel->figures().recent[0].key);

        // Reversed, both the voucher and its reversing entry are listed red.
        QVERIFY(ReversalEngine(f.ctx).reverse(key) > 0);
        // The reversal adds its reversing entry as a second row and brings cash back to 500.00.
        QCOMPARE(recent->rowCount(), 2);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(recent->item(row, 1)->foreground().color(), QColor(Qt::red));
        QCOMPARE(cash->text(), QStringLiteral("500.00 元"));
    }

    // A posting written by another connection (the command line, another
    // desk) reaches the overview without a posting here.
    void followsPostingsMadeElsewhere()
    {
        OpenHome home;
        VoucherFixture &f = home.f;
        HomeOverviewPanel *panel = home.panel;
        QLabel *cash = home.cash;
        QCOMPARE(cash->text(), QStringLiteral("500.00 元"));

        Database other(QStringLiteral("another_desk"));
        QVERIFY(TestBook::openAgain(other, f.ctx.dm->dataFolder()));
        Voucher v;
        v.kind = VoucherKind::CashExpense;
        v.date = f.today;
        v.number = QStringLiteral("XF20260310009");
        v.handler = QStringLiteral("qorvu-超级管理员");
        v.lines[0] = VoucherLine{QStringLiteral("房租"), QStringLiteral("50"), QStringLiteral("80"), {}};
        FakeDialogs elsewhere;
        // Another process: this one's posting listener hears nothing of it.
        VoucherFlags::setPostedListener({});
        QCOMPARE(PostingEngine(other, elsewhere, f.today).post(v).outcome, OkOutcome::Posted);
        other.close();
        // The label keeps its old figure until the panel's ChangeWatch runs check, which then
        // picks up the posting made on the other connection.
        QCOMPARE(cash->text(), QStringLiteral("500.00 元"));
        panel->findChild<ChangeWatch *>()->check();
        QCOMPARE(cash->text(), QStringLiteral("420.00 元"));
    }

    // The transfer button follows the right of the user who logs in, also
    // when the overview was drawn before the log-in.
    void transferButtonFollowsTheLoggedInUsersRight_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("with txzz") << true;
        QTest::newRow("without txzz") << false;
    }
    void transferButtonFollowsTheLoggedInUsersRight()
    {
        QFETCH(bool, right);
        VoucherFixture f;
        f.db().exec(QStringLiteral("update customer_qx set txzz=?, zmgztjbb=1 where xh='qorvu'"),
                    {right ? 1 : 0});
        f.state.user.superUser = false;
        // Rights are emptied so the transfer button starts disabled until applyRights reads the
        // user's row.
        f.state.rights = {};
        Tmainform form(f.ctx);
        wireVoucherEntriesInto(form, f.ctx);
        auto *panel = form.findChild<HomeOverviewPanel *>();
        panel->refresh();
        auto *transfer = form.findChild<QPushButton *>(QStringLiteral("btn_home_transfer"));
        QVERIFY(!transfer->isEnabled());
        form.applyRights();
        // applyRights works on the panel drawn before it, enabling the button only when txzz is
        // set.
        QCOMPARE(transfer->isEnabled(), right);
    }
};

QTEST_MAIN(TestHomeOverviewPanel)
#include "tst_homeoverviewpanel.moc"
