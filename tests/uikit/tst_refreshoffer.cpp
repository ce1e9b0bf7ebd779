// The bar that offers to read a window's figures again once the book changed.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "audit/audit.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "support/bookcontext.h"
#include "support/otherdesk.h"
#include "uikit/refreshoffer.h"

namespace {
// A window with the bar, looked at only when the test says.
struct OfferedWindow : BookContext {
    QWidget window;
    int reloads = 0;
    RefreshOffer *offer = new RefreshOffer(
        ctx, [this] { ++reloads; }, &window, 0);
    OfferedWindow()
    {
        Settings s(book.db());
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yecash"), QStringLiteral("500"));
    }
};

void changeTheBook(OfferedWindow &w, bool elsewhere)
{
    if (elsewhere) {
        const QDate today(2026, 3, 10);
        OtherDesk other(w.book.folder(), today);
        QVERIFY(other.isOpen());
        QCOMPARE(
            other.post(TestVouchers::rentPaid(today, QStringLiteral("XF20260310001"), QStringLiteral("80"))),
            OkOutcome::Posted);
    } else {
        Audit::record(w.book.db(), QStringLiteral("张三"), Audit::Kind::Posting, QStringLiteral("QT1"), {});
    }
}
} // namespace

class TestRefreshOffer : public QObject {
    Q_OBJECT
private slots:
    void upOnlyAfterTheBookChanged_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("another desk posted") << true;
        QTest::newRow("another window here") << false;
    }
    void upOnlyAfterTheBookChanged()
    {
        QFETCH(bool, elsewhere);
        OfferedWindow w;
        QVERIFY(!w.offer->isOffered());
        w.offer->check();
        QVERIFY(!w.offer->isOffered());
        changeTheBook(w, elsewhere);
        QVERIFY(!w.offer->isOffered()); // only the look tells
        w.offer->check();
        QVERIFY(w.offer->isOffered());
        QCOMPARE(w.offer->objectName(), QStringLiteral("refreshOffer"));
        QCOMPARE(w.offer->findChild<QLabel *>()->text(), RefreshOffer::Text);
        QCOMPARE(w.reloads, 0); // offered, never done unasked
    }

    // 刷新 reads again and puts the bar away until the next change.
    void buttonReloadsAndHides()
    {
        OfferedWindow w;
        changeTheBook(w, true);
        w.offer->check();
        auto *button = w.offer->findChild<QPushButton *>(QStringLiteral("btn_refreshoffer"));
        QCOMPARE(button->text(), QStringLiteral("刷新"));
        button->click();
        QCOMPARE(w.reloads, 1);
        QVERIFY(!w.offer->isOffered());
        w.offer->check();
        QVERIFY(!w.offer->isOffered());
        changeTheBook(w, false);
        w.offer->check();
        QVERIFY(w.offer->isOffered());
    }

    // The window read its figures by itself (its own 刷新, another range):
    // the bar goes, and the changes before stay told.
    void selfReloadHidesAndMovesTheBaseline()
    {
        OfferedWindow w;
        changeTheBook(w, false);
        w.offer->reloading();
        w.offer->check();
        QVERIFY(!w.offer->isOffered());
        changeTheBook(w, false);
        w.offer->check();
        QVERIFY(w.offer->isOffered());
        w.offer->reloading();
        QVERIFY(!w.offer->isOffered());
        QCOMPARE(w.reloads, 0);
    }

    // A book closed for file work (or lost) is looked at again later; the
    // look neither throws nor offers anything.
    void closedBookIsNoChange()
    {
        OfferedWindow w;
        w.book.dm().disconnect();
        w.offer->check();
        w.offer->reloading();
        QVERIFY(!w.offer->isOffered());
        DataModule *dm = w.ctx.dm;
        w.ctx.dm = nullptr;
        w.offer->check();
        QVERIFY(!w.offer->isOffered());
        w.ctx.dm = dm;
        QVERIFY(dm->connect());
        w.offer->check();
        QVERIFY(!w.offer->isOffered());
        changeTheBook(w, false);
        w.offer->check();
        QVERIFY(w.offer->isOffered());
    }
};

QTEST_MAIN(TestRefreshOffer)
#include "tst_refreshoffer.moc"
