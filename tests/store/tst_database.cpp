/*
 * Tests the Database and Row layer over a TestBook. It covers bound parameters, the defaults read
 * from an empty row, and the datevalue() SQL function checked against Dates::readStored. It also
 * covers transactions that roll back on an exception, the counts of rows that writes report, and
 * reconnecting a DataModule. datevalue() turns stored date text into an integer, so rows compare
 * as dates rather than as text.
 */
#include <QFile>
#include <QTest>

#include "store/database.h"
#include "store/dates.h"
#include "store/datevalue.h"
#include "support/testbook.h"

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void quotesAndChineseAreBoundValues()
    {
        TestBook book;
        // The text holds quotes and a statement that would drop a table if spliced into SQL; bound
        // as a value, it must be stored as is and leave setting in place.
        const QString evil = QStringLiteral("公司\"名\" ' ; drop table setting; --");
        book.db().exec(QStringLiteral("update customer_coinfo set cval=? where cname=?"),
                       {evil, QStringLiteral("公司名称")});
        const Row r = book.db().selectOne(QStringLiteral("select cval from customer_coinfo where cname=?"),
                                          {QStringLiteral("公司名称")});
        QCOMPARE(r.text("cval"), evil);
        QVERIFY(book.db().tables().contains("setting"));
    }

    void emptyResultReadsAsEmpty()
    {
        TestBook book;
        const Row r = book.db().selectOne(QStringLiteral("select * from setting where setname=?"),
                                          {QStringLiteral("no such key")});
        // selectOne with no matching row gives a null Row, whose text, number and flag readers
        // return an empty string, 0 and false.
        QVERIFY(r.isNull());
        QCOMPARE(r.text("restr"), QString());
        QCOMPARE(r.number("restr"), 0.0);
        QCOMPARE(r.flag("restr"), false);
    }

    void dateValueRanges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("count");
        // The counts refer to the six texts inserted below: one month matches 2007-3-5, 2007/3/5
        // and 2007-3-10; across year matches 2006-12-31 and 2007-1-5; single day matches both
        // spellings of 2007-3-5.
        QTest::newRow("one month") << "2007-3-1"
                                   << "2007-3-31" << 3;
        QTest::newRow("across year") << "2006-12-1"
                                     << "2007-1-31" << 2;
        QTest::newRow("single day") << "2007-3-5"
                                    << "2007-3-5" << 2;
        QTest::newRow("slash bounds") << "2007/3/1"
                                      << "2007/3/10" << 3;
        // No inserted date falls in 2008, and garbage reads as NULL, which between never matches.
        QTest::newRow("nothing") << "2008-1-1"
                                 << "2008-12-31" << 0;
    }
    void dateValueRanges()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, count);
        TestBook book;
        // Text order would put "2007-3-10" before "2007-3-5"; datevalue must not.
        for (const char *d : {"2006-12-31", "2007-1-5", "2007-3-5", "2007/3/5", "2007-3-10", "garbage"})
            book.db().exec(QStringLiteral("insert into customer_lsz_wlfx(idate,wldwid) values(?,?)"),
                           {QString::fromLatin1(d), QStringLiteral("1")});
        // Both the column and the bounds pass through datevalue(), so slash and dash spellings
        // compare alike.
        const Rows rows =
            book.db().select(QStringLiteral("select * from customer_lsz_wlfx where datevalue(idate) between "
                                            "datevalue(?) and datevalue(?)"),
                             {from, to});
        QCOMPARE(rows.size(), count);
    }

    void dateValueOrdersDates()
    {
        TestBook book;
        const Row r = book.db().selectOne(
            QStringLiteral("select datevalue('2007-3-10') > datevalue('2007-3-5') as later, "
                           "datevalue('2007-2-30') is null as invalid, datevalue('2007-3-5') = "
                           "datevalue('2007/03/05') as same"));
        QVERIFY(r.flag("later"));
        // An impossible date such as February 30 gives NULL rather than rolling over into March.
        QVERIFY(r.flag("invalid"));
        QVERIFY(r.flag("same"));
        // parseStoredDate accepts the slash form too.
        QCOMPARE(parseStoredDate("2007/3/5"), QDate(2007, 3, 5));
    }

    // Reports filter through datevalue() and windows read with readStored():
    // both must see the same date in every text.
    void oneReaderForStoredDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << "2007-4-5" << QDate(2007, 4, 5);
        QTest::newRow("slash") << "2007/04/05" << QDate(2007, 4, 5);
        // Blanks around the text and dots as separators are accepted.
        QTest::newRow("blanks") << " 2007.4.5 " << QDate(2007, 4, 5);
        QTest::newRow("long separator") << "2007 - 4 - 5" << QDate(2007, 4, 5);
        // Anything before the year or after the day, any count of parts other than three, a zero
        // year and a day the month lacks are all refused.
        QTest::newRow("leading separator") << "-2007-4-5" << QDate();
        QTest::newRow("leading text") << "x2007-4-5" << QDate();
        QTest::newRow("trailing text") << "2007-4-5x" << QDate();
        QTest::newRow("time") << "2007-4-5 10:00" << QDate();
        QTest::newRow("five digit year") << "20071-4-5" << QDate();
        QTest::newRow("invalid day") << "2007-2-30" << QDate();
        QTest::newRow("two parts") << "2007-4" << QDate();
        QTest::newRow("four parts") << "2007-4-5-6" << QDate();
        QTest::newRow("year zero") << "0-4-5" << QDate();
        QTest::newRow("chinese") << "2007年4月5日" << QDate();
    }
    void oneReaderForStoredDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // readStored is checked on its own first, and the SQL result must then agree with it.
        QCOMPARE(Dates::readStored(text), date);
        TestBook book;
        const Row r = book.db().selectOne(QStringLiteral("select datevalue(?) as v"), {text});
        if (date.isValid())
            QCOMPARE(r.integer(QStringLiteral("v")), dateSerial(date));
        else
            QVERIFY(r.value(QStringLiteral("v")).isNull());
    }

    void transactionIsAllOrNothing()
    {
        TestBook book;
        Database &db = book.db();
        // The second statement fails, so transaction throws DbError, and the first insert must be
        // rolled back.
        QVERIFY_THROWS_EXCEPTION(DbError, db.transaction([&] {
            db.exec(QStringLiteral("insert into customer_bm(部门) values(?)"), {QStringLiteral("财务部")});
            db.exec(QStringLiteral("insert into no_such_table values(1)"));
        }));
        QVERIFY(db.select(QStringLiteral("select * from customer_bm")).isEmpty());
        db.transaction([&] {
            db.exec(QStringLiteral("insert into customer_bm(部门) values(?)"), {QStringLiteral("财务部")});
        });
        QCOMPARE(db.select(QStringLiteral("select * from customer_bm")).size(), 1);
        // After a committed transaction, none stays open.
        QVERIFY(!db.inTransaction());
    }

    // A write gives the rows it wrote, also an insert of many rows into a
    // table with an auto key.
    void writesCountTheirRows()
    {
        TestBook book;
        Database &db = book.db();
        for (const char *no : {"a", "b", "c"})
            QCOMPARE(db.exec(QStringLiteral("insert into customer_lc(日期,单据编号) values('2026-5-1',?)"),
                             {QString::fromLatin1(no)}),
                     1);
        // Of a, b and c only a and c pass the filter, which gives ax and cx: 2 rows, 5 in all.
        QCOMPARE(db.exec(QStringLiteral("insert into customer_lc(日期,单据编号) "
                                        "select 日期, 单据编号 || 'x' from customer_lc where 单据编号<>?"),
                         {QStringLiteral("b")}),
                 2);
        // Each of the five rows of customer_lc becomes one row here.
        QCOMPARE(db.exec(QStringLiteral("insert into customer_prtsm(cont) select 单据编号 from customer_lc")),
                 5);
        // Only ax and cx end in x.
        QCOMPARE(db.exec(QStringLiteral("update customer_lc set 说明='x' where 单据编号 like ?"),
                         {QStringLiteral("%x")}),
                 2);
        // 'nothing' matches no row, so only a is deleted.
        QCOMPARE(db.exec(QStringLiteral("delete from customer_lc where 单据编号 in ('a','nothing')")), 1);
    }

    void reopensAfterDisconnect()
    {
        TestBook book;
        book.db().exec(QStringLiteral("insert into customer_bm(部门) values(?)"), {QStringLiteral("销售部")});
        book.dm().disconnect();
        QVERIFY(!book.dm().isConnected());
        QVERIFY(book.dm().connect());
        // The row written before the disconnect is still there after connecting again.
        QCOMPARE(book.db().select(QStringLiteral("select * from customer_bm")).size(), 1);
    }

    void connectsBothOrNeither()
    {
        SKIP_ON_POSTGRES("the book is one database there, not two files");
        TestBook book;
        book.dm().disconnect();
        // With the server file moved away, connect must fail with a message and leave the module
        // disconnected rather than connected to the main file alone.
        QVERIFY(QFile::rename(book.dm().serverPath(), book.dm().serverPath() + QStringLiteral(".away")));
        QString error;
        QVERIFY(!book.dm().connect(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!book.dm().isConnected());
        QVERIFY(QFile::rename(book.dm().serverPath() + QStringLiteral(".away"), book.dm().serverPath()));
        // Once the file is back, the same module connects again.
        QVERIFY(book.dm().connect());
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
