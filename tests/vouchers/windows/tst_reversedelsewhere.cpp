// A posted voucher shown for viewing while another desk reverses it.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "desks/changewatch.h"
#include "store/settings.h"
#include "support/otherdesk.h"
#include "vouchers/windows/voucherwindow.h"
#include "vouchers/windows/voucherwindows.h"
#include "vouchers/windows/voucherwindowtexts.h"
#include "vouchers_fixture.h"

namespace {
using namespace TestVouchers;

// A sale posted and its window open for viewing.
struct Viewed : VoucherFixture {
    // Key of the posted sale; the window is opened in Posted mode on it.
    qint64 key = 0;
    std::unique_ptr<VoucherWindow> w;
    // The `lbl_hr` label that shows the reversed state; it is hidden while the voucher stands.
    QLabel *status = nullptr;
    // The `btn_hczx` reversal button; it is hidden once the window knows the voucher is reversed.
    QPushButton *reverse = nullptr;
    Viewed()
    {
        Settings s(db());
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yecash"), QStringLiteral("500"));
        const int partner = addPartner(QStringLiteral("甲公司"));
        // The sale is posted before the window opens, so `prepare` loads a stored voucher instead
        // of a blank one.
        key = PostingEngine(db(), dialogs, today)
                  .post(saleTo(today, QStringLiteral("QT20260310001"), QStringLiteral("甲公司"), partner,
                               QStringLiteral("50"), QStringLiteral("50")))
                  .postedKey;
        w = VoucherWindows::prepare(ctx, VoucherKind::Income, VoucherMode::Posted, key);
        status = w->findChild<QLabel *>(QStringLiteral("lbl_hr"));
        reverse = w->findChild<QPushButton *>(QStringLiteral("btn_hczx"));
    }
    // Runs the window's `ChangeWatch` check by hand. The tests rely on the window updating its
    // reversed state only when this runs, so they can observe it both before and after.
    void look() { w->findChild<ChangeWatch *>()->check(); }
    // Number of rows in `customer_lc`, used to show that a refused reversal writes no voucher.
    qint64 vouchers() { return count(QStringLiteral("customer_lc")); }
};
} // namespace

class TestReversedElsewhere : public QObject {
    Q_OBJECT
private slots:
    void shownOnceTheBookChanged_data()
    {
        QTest::addColumn<bool>("anotherDesk");
        // Either a second desk opened on the same book folder reverses the voucher, or a
        // `ReversalEngine` on this same database does it with its own dialogs.
        QTest::newRow("another desk") << true;
        QTest::newRow("another window here") << false;
    }
    void shownOnceTheBookChanged()
    {
        QFETCH(bool, anotherDesk);
        Viewed v;
        QVERIFY(v.key > 0);
        QVERIFY(!v.reverse->isHidden());
        QVERIFY(v.status->isHidden());
        // A look with nothing changed must leave the button in place.
        v.look();
        QVERIFY(!v.reverse->isHidden());
        if (anotherDesk) {
            // `OtherDesk` opens the same book folder as the fixture, so its reversal lands in the
            // data this window watches.
            OtherDesk other(v.book.folder(), v.today);
            QVERIFY(other.isOpen());
            QVERIFY(other.reverse(v.key) > 0);
        } else {
            // Separate dialogs keep the engine's prompts out of `v.dialogs`, which the last check
            // expects to stay empty.
            FakeDialogs elsewhere;
            QVERIFY(ReversalEngine(v.db(), elsewhere, v.today).reverse(v.key) > 0);
        }
        QVERIFY(!v.reverse->isHidden()); // until the look
        v.look();
        // The label text gains the `ReversedElsewhere` suffix because the reversal did not come
        // from this window.
        QCOMPARE(v.status->text(), QStringLiteral("已冲销") + VoucherTexts::ReversedElsewhere);
        QVERIFY(!v.status->isHidden());
        QVERIFY(v.reverse->isHidden());
        QVERIFY(v.dialogs.messages.isEmpty()); // said in the window, not in a message
    }

    // Pressed before the look: the engine refuses, nothing is written, and
    // the window then shows why.
    void reversingAgainIsRefused()
    {
        Viewed v;
        {
            // The inner scope closes the other desk before the click, so only the stored data
            // tells this window what happened.
            OtherDesk other(v.book.folder(), v.today);
            QVERIFY(other.reverse(v.key) > 0);
        }
        // The row count is taken before the click so the comparison after it proves the refusal
        // wrote nothing.
        const qint64 before = v.vouchers();
        // No look has run, so the button is still shown. The click reaches the engine, which
        // refuses with `AlreadyReversed` before any confirmation is asked.
        v.reverse->click();
        QCOMPARE(v.dialogs.messages, QStringList{ReversalEngine::AlreadyReversed});
        QVERIFY(v.dialogs.confirmations.isEmpty());
        QCOMPARE(v.vouchers(), before);
        // After the refusal the window shows the same state a look would have given.
        QCOMPARE(v.status->text(), QStringLiteral("已冲销") + VoucherTexts::ReversedElsewhere);
        QVERIFY(v.reverse->isHidden());
    }

    // Reversed from this window: no word of elsewhere; another posting
    // leaves the window as it was.
    void ownReversalAndOtherChangesSayNothing()
    {
        Viewed v;
        {
            OtherDesk other(v.book.folder(), v.today);
            // A different voucher posted from another desk changes the book but not this voucher,
            // so the look that follows must leave the label hidden and the button shown.
            QCOMPARE(other.post(rentPaid(v.today, QStringLiteral("XF20260310001"), QStringLiteral("10"))),
                     OkOutcome::Posted);
        }
        v.look();
        QVERIFY(v.status->isHidden());
        QVERIFY(!v.reverse->isHidden());
        v.reverse->click();
        // After this window's own reversal the look finds nothing new, and the label reads only
        // the reversed text, without the elsewhere suffix.
        v.look();
        QCOMPARE(v.status->text(), QStringLiteral("已冲销"));
        QVERIFY(v.reverse->isHidden());
    }
};

QTEST_MAIN(TestReversedElsewhere)
#include "tst_reversedelsewhere.moc"
