// The reminder window offers to look again once the book changed elsewhere.
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/tfmcy.h"
#include "store/settings.h"
#include "support/otherdesk.h"
#include "uikit/refreshoffer.h"
#include "../vouchers/windows/vouchers_fixture.h"

namespace {
using namespace TestVouchers;

// Collects column 1 of every top-level row in display order, giving the customer names the tests
// compare.
QStringList names(const Tfmcy &w)
{
    QStringList out;
    for (int i = 0; i < w.list()->topLevelItemCount(); ++i)
        out << w.list()->topLevelItem(i)->text(1);
    return out;
}

// Customers 乙 (made first) and 甲; 甲 owes more than the reminder's 1000.
struct Book : VoucherFixture {
    // Declared, and so initialised, before a, which fixes the order in which the two customers are
    // inserted.
    int b = customer(QStringLiteral("乙公司"));
    int a = customer(QStringLiteral("甲公司"));
    Book()
    {
        // fromFen(100000) is 1000 in whole units, the reminder limit the file's comment refers to.
        state.receivableLimit = Money::fromFen(100000);
        Settings s(db());
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yecash"), QStringLiteral("500"));
        // The constructor stops the test unless this first sale of 1500 to 甲 reports Posted.
        QCOMPARE(PostingEngine(db(), dialogs, today)
                     .post(saleTo(today, QStringLiteral("QT20260310001"), QStringLiteral("甲公司"), a,
                                  QStringLiteral("1500")))
                     .outcome,
                 OkOutcome::Posted);
    }
    // Inserts a customer under parent 22 with zero totals and returns the new row id, which the
    // sales need.
    int customer(const QString &name)
    {
        db().exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,pro,jsum,dsum) "
                                 "values(?,?,'22','det',0,0)"),
                  {name, name});
        return int(db().lastInsertId());
    }
};
} // namespace

class TestReminderRefresh : public QObject {
    Q_OBJECT
private slots:
    // Takes the offer through three states: nothing changed, a sale from another desk, and a sale
    // through this book's own connection, checking that the list only changes when reloaded.
    void offeredAfterAChangeElsewhere()
    {
        Book f;
        // run() must succeed before window() is used.
        ReminderRunner runner(f.ctx);
        QVERIFY(runner.run());
        // The QPointer becomes null once the window is deleted, which the last check relies on.
        QPointer<Tfmcy> w = runner.window();
        QCOMPARE(names(*w), QStringList{"甲公司"});
        // Selecting 甲 now lets the refresh show that the selection follows the same customer into
        // the new list.
        w->list()->setCurrentItem(w->list()->topLevelItem(0));
        RefreshOffer *offer = w->refreshOffer();
        // Checked before any change, so a spurious offer fails here.
        offer->check();
        QVERIFY(!offer->isOffered());
        {
            // Scoped so the other desk is gone before check() runs again.
            OtherDesk other(f.book.folder(), f.today);
            QVERIFY(other.isOpen());
            QCOMPARE(other.post(saleTo(f.today, QStringLiteral("QT20260310002"), QStringLiteral("乙公司"),
                                       f.b, QStringLiteral("2000"))),
                     OkOutcome::Posted);
        }
        offer->check();
        QVERIFY(offer->isOffered());
        // The offer by itself does not reload: the list still shows only 甲.
        QCOMPARE(names(*w), QStringList{"甲公司"});
        // Looked at again under the limits the window was opened with.
        f.state.receivableLimit = Money::fromFen(300000);
        offer->findChild<QPushButton *>(QStringLiteral("btn_refreshoffer"))->click();
        QVERIFY(!offer->isOffered());
        QCOMPARE(names(*w), (QStringList{"乙公司", "甲公司"}));
        QVERIFY(w->list()->currentItem());
        QCOMPARE(w->list()->currentItem()->text(1), QStringLiteral("甲公司"));
        // Column 4 holds the amount owed; it is still 1500 for the kept selection.
        QCOMPARE(w->list()->currentItem()->text(4), QStringLiteral("1500"));

        // A change here (another window) is offered too; reloading by
        // itself puts the bar away.
        QCOMPARE(PostingEngine(f.db(), f.dialogs, f.today)
                     .post(saleTo(f.today, QStringLiteral("QT20260310003"), QStringLiteral("甲公司"), f.a,
                                  QStringLiteral("1")))
                     .outcome,
                 OkOutcome::Posted);
        offer->check();
        QVERIFY(offer->isOffered());
        w->reload();
        QVERIFY(!offer->isOffered());
        // Row 1 is 甲 after the reload, its 1500 plus the 1 just posted.
        QCOMPARE(w->list()->topLevelItem(1)->text(4), QStringLiteral("1501"));
        w->close();
        // Processing deferred deletes makes a window deleted via deleteLater on close actually go
        // before the QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }
};

QTEST_MAIN(TestReminderRefresh)
#include "tst_reminderrefresh.moc"
