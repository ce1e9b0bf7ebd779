/*
 * Checks ChangeWatch in two ways. Its stamp must rise after an operation log entry is written. Its
 * changed signal must fire once for each new stamp seen by check. The second test feeds stamps
 * from a local optional, and a one-hour interval keeps the timer from firing, so only the explicit
 * check calls count.
 */
#include <QSignalSpy>
#include <QTest>

#include "audit/audit.h"
#include "desks/changewatch.h"
#include "store/database.h"
#include "support/testbook.h"

class TestChangeWatch : public QObject {
    Q_OBJECT
private slots:
    void stampFollowsTheOperationLog()
    {
        TestBook book;
        const qint64 before = ChangeWatch::stampOf(book.db());
        Audit::record(book.db(), QStringLiteral("张三"), Audit::Kind::Posting, QStringLiteral("QT1"), {});
        QVERIFY(ChangeWatch::stampOf(book.db()) > before);
    }

    // A change is told once; a look while the book is closed tells nothing
    // and forgets nothing.
    void toldOncePerChange()
    {
        std::optional<qint64> stamp = 5;
        ChangeWatch watch([&] { return stamp; }, 3600 * 1000);
        QSignalSpy spy(&watch, &ChangeWatch::changed);
        // The first check only records the starting stamp and emits nothing.
        watch.check();
        QCOMPARE(spy.count(), 0);
        stamp = 6;
        watch.check();
        watch.check();
        QCOMPARE(spy.count(), 1);
        // An empty stamp stands for a closed book. That check emits nothing and keeps 6 as the
        // last stamp, so seeing 6 again is not a change.
        stamp.reset();
        watch.check();
        QCOMPARE(spy.count(), 1);
        stamp = 6;
        watch.check();
        QCOMPARE(spy.count(), 1);
        stamp = 7;
        watch.check();
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_MAIN(TestChangeWatch)
#include "tst_changewatch.moc"
