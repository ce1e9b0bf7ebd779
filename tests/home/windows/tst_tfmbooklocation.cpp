// "帐本位置": where the data folder's book lives, written only when valid,
// and a connection test that says what it found.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "home/windows/tfmbooklocation.h"
#include "support/bookcontext.h"

class TestTfmbooklocation : public QObject {
    Q_OBJECT
private slots:
    void serverChoiceIsWrittenAndTakenBack()
    {
        // Skipped on PostgreSQL because the test book's folder already names a server book.
        SKIP_ON_POSTGRES("the folder names a server book already");
        BookContext b;
        Tfmbooklocation w(b.ctx);
        // This is the file whose presence makes the folder a PostgreSQL book.
        const QString file = QDir(b.book.folder()).filePath(BookLocation::PgFile);
        w.setOnServer(true);
        // The fields are, in order, host, port, database name, user and sslmode, as read back
        // below.
        w.setServer({QStringLiteral("db.office"), 6543, QStringLiteral("账本"), QStringLiteral("cashier"),
                     QStringLiteral("require")});
        QVERIFY(w.save());
        PgConnection read;
        // BookLocation::of reads the written file back and fills read.
        QCOMPARE(BookLocation::of(b.book.folder(), &read), BookLocation::Kind::Postgres);
        QCOMPARE(read.host + u'|' + QString::number(read.port) + u'|' + read.dbname + u'|' + read.user + u'|'
                     + read.sslmode,
                 QStringLiteral("db.office|6543|账本|cashier|require"));
        // Saving confirms that the change takes effect after a restart.
        QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("帐本位置已更改，程序重新启动后生效。"));

        // A second window over the same folder chooses the local book; saving removes the file,
        // and the folder is a SQLite book again.
        Tfmbooklocation again(b.ctx);
        again.setOnServer(false);
        QVERIFY(again.save());
        QVERIFY(!QFile::exists(file));
        QCOMPARE(BookLocation::of(b.book.folder()), BookLocation::Kind::Sqlite);
    }

    // What the file would refuse is refused here, and nothing is written.
    void invalidServerChoiceWritesNothing_data()
    {
        QTest::addColumn<QString>("dbname");
        QTest::addColumn<QString>("host");
        // Each row breaks one rule: no database name, a blank inside the name, or a quote in the
        // host.
        QTest::newRow("no database") << ""
                                     << "db.office";
        QTest::newRow("blank inside") << "my book"
                                      << "db.office";
        QTest::newRow("quote in host") << "book"
                                       << "db'office";
    }
    void invalidServerChoiceWritesNothing()
    {
        SKIP_ON_POSTGRES("the folder names a server book already");
        QFETCH(QString, dbname);
        QFETCH(QString, host);
        BookContext b;
        Tfmbooklocation w(b.ctx);
        w.setOnServer(true);
        w.setServer({host, 5432, dbname, QStringLiteral("cashier"), QStringLiteral("prefer")});
        // save refuses, shows a message and leaves the folder a SQLite book.
        QVERIFY(!w.save());
        QVERIFY(!b.dialogs.lastMessage().isEmpty());
        QCOMPARE(BookLocation::of(b.book.folder()), BookLocation::Kind::Sqlite);
    }

    void connectionTestSaysWhatItFound()
    {
        BookContext b;
        Tfmbooklocation w(b.ctx);
        w.setOnServer(true);
        // On PostgreSQL the window starts on the test book's own connection, so the test succeeds.
        if (TestBook::onPostgres()) {
            // The window opened on the test book's own server and database.
            QVERIFY(w.testConnection());
            QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("连接成功，这个数据库中有帐本。"));
            // Only the database name is given, naming a database that has no book; testConnection
            // then returns false with the message below.
            w.setServer({QString(), 0, TestBook::emptyDatabase(), QString(), QString()});
            QVERIFY(!w.testConnection());
            QVERIFY(
                b.dialogs.lastMessage().startsWith(QStringLiteral("连接成功，但这个数据库中还没有帐本。")));
        } else {
            // Nothing listens on this port of the loopback.
            w.setServer({QStringLiteral("127.0.0.1"), 1, QStringLiteral("book"), QStringLiteral("cashier"),
                         QStringLiteral("disable")});
            // testConnection returns false, and the message starts with 连接失败。 whatever the rest
            // says.
            QVERIFY(!w.testConnection());
            QVERIFY2(b.dialogs.lastMessage().startsWith(QStringLiteral("连接失败。")),
                     qPrintable(b.dialogs.lastMessage()));
        }
    }
};

// Uses QTEST_MAIN rather than the GUI-less form because the window under test is a widget and
// needs an application object.
QTEST_MAIN(TestTfmbooklocation)
#include "tst_tfmbooklocation.moc"
