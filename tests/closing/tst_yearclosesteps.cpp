// The year-end close reports its steps outside its transaction: the window
// that waits and processes events on each step holds no write lock, and
// what anyone writes meanwhile is no part of the close.
#include <QtTest>

#include "closing/yearclose.h"
#include "closingfixture.h"
#include "support/testbook.h"

using namespace ClosingFixture;

class TestYearCloseSteps : public QObject {
    Q_OBJECT
private slots:
    void stepsComeOutsideTheTransaction()
    {
        TestBook book;
        Database &db = book.db();
        makeBook(db);
        Database other(QStringLiteral("another-program"));
        QVERIFY(TestBook::openAgain(other, book.folder()));
        // A writer held off answers at once instead of after the timeout.
        if (other.isPostgres())
            other.exec(QStringLiteral("set lock_timeout = '200ms'"));
        else
            other.selectOne(QStringLiteral("pragma busy_timeout=0"));

        FakeDialogs dialogs;
        YearClose close(book.dm(), dialogs);
        bool begun = false;
        close.onBegin = [&] { begun = !db.inTransaction(); };
        QStringList seen;
        close.onStep = [&](int step) {
            QString s = QString::number(step);
            if (db.inTransaction())
                s += QStringLiteral(" inside the transaction");
            try {
                // A transaction of its own, as the other program's writes are:
                // it waits for the book's writer on either engine.
                other.transaction([&] {
                    other.exec(QStringLiteral("insert into customer_cg(日期,单据编号,单据类型,pro) "
                                              "values('2008-1-2',?,'收入单','cg')"),
                               {QStringLiteral("QT-OTHER-") + QString::number(step)});
                });
            } catch (const DbError &) {
                s += QStringLiteral(" other program kept waiting");
            }
            // The compaction that follows replaces the file.
            if (step == 7)
                other.close();
            // As an event handler of the window would, on the same connection.
            db.exec(
                QStringLiteral(
                    "insert into customer_lc(日期,单据编号,单据类型,pro) values('2008-1-2',?,'收入单','zs')"),
                {QStringLiteral("QT-STEP-") + QString::number(step)});
            seen << s;
        };
        const YearClose::Result r = close.run(
            {QStringLiteral("2007年"), QStringLiteral("2007-12-31"), QDate(2007, 1, 1), QDate(2008, 1, 5)});
        QVERIFY2(r.done, qPrintable(dialogs.lastMessage()));
        QVERIFY(begun);
        QCOMPARE(seen, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));

        // The year's vouchers archived, and only they; the rows written
        // during the steps stay in the new year.
        QCOMPARE(
            dump(db, QStringLiteral("select 单据编号 from backup_%1_customer_lc order by 编号").arg(r.key)),
            (QStringList{"QT20070105001", "XF20070107001", "YF20070109001", "QT20070111001",
                         "TX20070113001"}));
        QCOMPARE(dump(db, QStringLiteral("select 单据编号 from customer_lc order by 编号")),
                 (QStringList{"QT-STEP-1", "QT-STEP-2", "QT-STEP-3", "QT-STEP-4", "QT-STEP-5", "QT-STEP-6",
                              "QT-STEP-7"}));
        QCOMPARE(
            dump(db, QStringLiteral("select count(*) from customer_cg where 单据编号 like 'QT-OTHER-%'")),
            QStringList{"7"});
        QCOMPARE(setting(db, QStringLiteral("lastjc")), QStringLiteral("2008-1-1"));
    }
};

QTEST_GUILESS_MAIN(TestYearCloseSteps)
#include "tst_yearclosesteps.moc"
