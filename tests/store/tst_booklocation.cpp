/*
 * Tests how a book's location is read and written. PgConnection::parse turns key=value text into a
 * connection or refuses it with a reason. BookLocation::write puts a connection file into a
 * folder, and BookLocation::of then reports which engine the folder names. DataModule must refuse
 * a bad connection file without making a SQLite book in its place. On a PostgreSQL run, Database
 * must give a failure message the user can act on and must restore missing server functions when a
 * book is opened.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "store/booklocation.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "support/testbook.h"

class TestBookLocation : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("described"); // empty: refused
        // The why column is a fragment that the error text must contain; rows that are accepted
        // leave it empty.
        QTest::addColumn<QString>("why");
        // Comment lines and one key per line are accepted, and describe() gives the database name,
        // then the host and port after an at sign.
        QTest::newRow("all keys, one a line")
            << "# the office server\nhost=db.office\nport=5433\ndbname=书\nuser=cashier\nsslmode=require\n"
            << "书 @ db.office:5433"
            << "";
        QTest::newRow("one line") << "dbname=book host=10.0.0.5"
                                  << "book @ 10.0.0.5"
                                  << "";
        QTest::newRow("database only") << "dbname=book"
                                       << "book"
                                       << "";
        QTest::newRow("password") << "dbname=book password=secret"
                                  << ""
                                  << "不能写密码";
        // Key names are matched regardless of case, so a capitalised password key is refused as
        // well.
        QTest::newRow("password in capitals") << "dbname=book\nPASSWORD=x"
                                              << ""
                                              << "不能写密码";
        QTest::newRow("unknown key") << "dbname=book options=-cfoo"
                                     << ""
                                     << "不认识";
        QTest::newRow("no database") << "host=db.office"
                                     << ""
                                     << "dbname";
        QTest::newRow("port not a number") << "dbname=book port=54x"
                                           << ""
                                           << "端口";
        // 70000 is a number but lies above the largest TCP port, 65535, and is refused with the
        // same reason as a port that is not a number.
        QTest::newRow("port out of range") << "dbname=book port=70000"
                                           << ""
                                           << "端口";
        QTest::newRow("sslmode unknown") << "dbname=book sslmode=sometimes"
                                         << ""
                                         << "sslmode";
        QTest::newRow("quote in a value") << "dbname=bo'ok"
                                          << ""
                                          << "不允许";
        QTest::newRow("no equals sign") << "dbname=book localhost"
                                        << ""
                                        << "名称=值";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, described);
        QFETCH(QString, why);
        QString error;
        const auto c = PgConnection::parse(text, &error);
        // parse gives a result that tests false on refusal, so acceptance must match whether a
        // description was expected.
        QCOMPARE(bool(c), !described.isEmpty());
        if (c) {
            QCOMPARE(c->describe(), described);
            // What is written reads back the same.
            const auto again = PgConnection::parse(c->toText());
            QVERIFY(again);
            QCOMPARE(again->toText(), c->toText());
        } else {
            QVERIFY2(error.contains(why), qPrintable(error));
        }
    }

    void folderNamesItsEngine()
    {
        QTemporaryDir dir;
        // A folder with no connection file counts as a SQLite book.
        QCOMPARE(BookLocation::of(dir.path()), BookLocation::Kind::Sqlite);
        PgConnection c;
        c.dbname = QStringLiteral("book");
        c.port = 5433;
        QVERIFY(BookLocation::write(dir.path(), c));
        PgConnection read;
        QCOMPARE(BookLocation::of(dir.path(), &read), BookLocation::Kind::Postgres);
        // With no host set, describe() shows its default host word in place of a host name,
        // followed by the port.
        QCOMPARE(read.describe(), QStringLiteral("book @ 本机:5433"));
    }

    void aBadConnectionFileOpensNothing()
    {
        QTemporaryDir dir;
        QFile f(QDir(dir.path()).filePath(BookLocation::PgFile));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dbname=book\npassword=secret\n");
        f.close();
        DataModule dm(dir.path());
        QString error;
        // A connection file that parse refuses makes connect fail, and the error carries parse's
        // reason.
        QVERIFY(!dm.connect(&error));
        QVERIFY2(error.contains(QStringLiteral("不能写密码")), qPrintable(error));
        QVERIFY(!dm.isConnected());
        // No SQLite book was made in its place.
        QVERIFY(!QFile::exists(dm.mainPath()));
    }

    void testBooksOpenOnTheChosenEngine()
    {
        TestBook book;
        // TestBook opens on the engine the run chose, and the location of its folder agrees with
        // that engine.
        QCOMPARE(book.db().isPostgres(), TestBook::onPostgres());
        QCOMPARE(BookLocation::of(book.folder()) == BookLocation::Kind::Postgres, TestBook::onPostgres());
        QVERIFY(book.dm().serverDb().isOpen());
    }

    // Why a connection failed, said so that the user knows what to do.
    void aFailedConnectionSaysWhatToDo()
    {
        if (!TestBook::onPostgres())
            QSKIP("PostgreSQL only: needs a server");
        PgConnection gone;
        gone.dbname = QStringLiteral("dvt_no_such_book");
        Database db(QStringLiteral("advice"));
        QString why;
        QVERIFY(!db.openPostgres(gone, &why));
        QVERIFY2(why.contains(QStringLiteral("服务器上没有这个数据库。")), qPrintable(why));
        // The message begins with a fixed prefix that names the database, so the user sees which
        // book could not be reached.
        QVERIFY(why.startsWith(QStringLiteral("无法连接数据库服务器（dvt_no_such_book）")));
    }

    // A server book made before a function was added gets it when opened.
    void aServerBookGetsTheFunctionsItLacks()
    {
        if (!TestBook::onPostgres())
            QSKIP("PostgreSQL only: a file book registers its functions with each connection");
        TestBook book;
        // Dropping the function and the aggregate imitates a book made before they existed;
        // opening the folder through a new DataModule must recreate them.
        book.db().execScript(QStringLiteral("drop function round_away(double precision, integer);"
                                            "drop aggregate fensum(double precision)"));
        DataModule again(book.folder());
        QVERIFY(again.connect());
        const Row r = again.db().selectOne(QStringLiteral("select round(1.005, 2) as r, fensum(x) as f from "
                                                          "(select 0.125 as x union all select 1) v"));
        // fensum is called directly, so the select would fail had it not been recreated; its
        // inputs sum to 1.125 and the check expects 113, while 1.005 rounded to two places must
        // give 1.01.
        QCOMPARE(r.number(QStringLiteral("r")), 1.01);
        QCOMPARE(r.integer(QStringLiteral("f")), 113);
    }
};

QTEST_GUILESS_MAIN(TestBookLocation)
#include "tst_booklocation.moc"
