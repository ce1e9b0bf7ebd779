/*
 * Pushes the store to its edges: a write that needs a page the file may not grow by, retry after a
 * checkpoint, write-ahead log size, engine errors shown to the user, log rotation, the book's
 * mark, files that are no database, and one holder per book. The full-disk tests pin SQLite's
 * max_page_count at the current page count and use the database's afterCheckpoint hook to count or
 * make room. guarded() runs an action against FakeDialogs, returns whether it succeeded and leaves
 * any user message in dialogs. Each test builds its own TestBook or temporary folder, so nothing
 * carries over between tests.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "store/bookcheck.h"
#include "store/bookfactory.h"
#include "store/booklock.h"
#include "store/database.h"
#include "store/dblog.h"
#include "store/settings.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "../vouchers/voucherfixture.h"
#include "uikit/guard.h"

using namespace VoucherFixture;

// The book at its edges: a full disk, a second program, engine errors.
class TestBookEdges : public QObject {
    Q_OBJECT
private:
    static int pages(Database &db)
    {
        // Current size in pages; pinning max_page_count to it leaves no room for growth.
        return int(db.selectOne(QStringLiteral("pragma page_count")).record().value(0).toInt());
    }
    static Voucher expense(const QString &number, const char *amount = "12.5")
    {
        // One 办公费 line of 12.5 by default, so a book with 1000 in cash ends at 987.50.
        return lines(VoucherKind::CashExpense, QDate(2026, 5, 1), number, {{"办公费", 48, amount}});
    }

private slots:
    void fullDiskSaysSoAndPostsNothing()
    {
        SKIP_ON_POSTGRES("a full disk is simulated through the file's page limit");
        TestBook book;
        Database &db = book.db();
        setBalances(db, "1000", "0");
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, QDate(2026, 5, 1));
        db.checkpoint();
        // No page more: every write that needs one fails as on a full disk.
        db.exec(QStringLiteral("pragma max_page_count=%1").arg(pages(db)));
        // 3000-character remarks on the voucher and its line make the rows too big for the pages
        // already there.
        const QString remark(3000, u'x'); // rows that need new pages
        Voucher v = expense(QStringLiteral("XF20260501001"));
        v.lines[0].remark = remark;
        v.remark = remark;
        int checkpoints = 0;
        db.afterCheckpoint = [&] { ++checkpoints; };
        guarded(dialogs, [&] { engine.post(v); });
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("磁盘空间已满，本次操作没有写入任何数据。"
                                                       "请清理磁盘空间后再试。"));
        QCOMPARE(checkpoints, 1); // tried once more after making room
        // Nothing half-written: no customer_lc row and yecash still 1000.
        QCOMPARE(db.selectOne(QStringLiteral("select count(*) as n from customer_lc")).integer("n"), 0);
        QCOMPARE(Settings(db).text(QStringLiteral("yecash")), QStringLiteral("1000"));
        // The technical side of the failure went to the log file beside the book.
        QVERIFY(QFileInfo(QDir(book.folder()).filePath(DbLog::FileName)).size() > 0);

        // Room again: the next posting goes through without a restart.
        db.exec(QStringLiteral("pragma max_page_count=1000000"));
        dialogs.messages.clear();
        QVERIFY(guarded(dialogs, [&] { engine.post(v); }));
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.join(u'|')));
        // 1000 - 12.5 = 987.50.
        QCOMPARE(Settings(db).text(QStringLiteral("yecash")), QStringLiteral("987.50"));
    }

    void retryAfterTheCheckpointSucceeds()
    {
        SKIP_ON_POSTGRES("checkpoints of the write-ahead log");
        TestBook book;
        Database &db = book.db();
        db.checkpoint();
        db.exec(QStringLiteral("pragma max_page_count=%1").arg(pages(db)));
        // The checkpoint is what makes room here.
        db.afterCheckpoint = [&] { db.exec(QStringLiteral("pragma max_page_count=1000000")); };
        const QString big(20000, u'y');
        db.transaction(
            [&] { db.exec(QStringLiteral("insert into customer_coinfo(cname,cval) values('x',?)"), {big}); });
        QCOMPARE(db.selectOne(QStringLiteral("select cval from customer_coinfo where cname='x'"))
                     .text(QStringLiteral("cval")),
                 big);
    }

    void theWriteAheadLogStaysSmall()
    {
        SKIP_ON_POSTGRES("the write-ahead log file");
        TestBook book;
        Database &db = book.db();
        const QString big(4000, u'z');
        // 300 separate transactions of 4000 characters each, about 1.2 million characters written.
        for (int i = 0; i < 300; ++i)
            db.transaction([&] {
                db.exec(QStringLiteral("insert into customer_coinfo(cname,cval) values(?,?)"),
                        {QString::number(i), big});
            });
        const qint64 wal = QFileInfo(db.path() + QStringLiteral("-wal")).size();
        // Bound is 2 * 1024 * 1024 = 2,097,152 bytes; on failure the actual size is shown.
        QVERIFY2(wal <= 2 * 1024 * 1024, qPrintable(QString::number(wal)));
    }

    void engineErrorsReadInChinese_data()
    {
        QTest::addColumn<QString>("sql");
        // The kind goes through the data table as int and is cast back to DbError::Kind.
        QTest::addColumn<int>("kind");
        QTest::newRow("dropped table") << "select * from no_such_table" << int(DbError::Kind::Engine);
        // A yecash row written by setname, expected to be reported as a Constraint error.
        QTest::newRow("constraint") << "insert into setting(setname,restr) values('yecash','1')"
                                    << int(DbError::Kind::Constraint);
    }
    void engineErrorsReadInChinese()
    {
        QFETCH(QString, sql);
        QFETCH(int, kind);
        TestBook book;
        FakeDialogs dialogs;
        // guarded reports failure and exactly one message, the user text for that kind.
        QVERIFY(!guarded(dialogs, [&] { book.db().exec(sql); }));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.lastMessage(), DbError::userText(DbError::Kind(kind)));
        // None of the engine's own wording reaches the user.
        QVERIFY(!dialogs.lastMessage().contains(QStringLiteral("no such")));
        QVERIFY(!dialogs.lastMessage().contains(QStringLiteral("UNIQUE")));
        // The technical text is in the log for support.
        QFile log(QDir(book.folder()).filePath(DbLog::FileName));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(sql));
    }

    void theLogIsRotated()
    {
        QTemporaryDir dir;
        const QString line(1000, u'e');
        // 1200 lines of 1000 characters, far more than one file may hold, force rotation.
        for (int i = 0; i < 1200; ++i)
            DbLog::write(dir.path(), line);
        const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        // Sorted by name: the current file and two older ones; no further files are kept.
        QCOMPARE(files, (QStringList{"dunvell.log", "dunvell.log.1", "dunvell.log.2"}));
        for (const QString &f : files)
            QVERIFY(QFileInfo(dir.filePath(f)).size() <= DbLog::MaxFileSize + 4096);
    }

    void booksAreMarkedAndRecognised()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.dat"));
        QVERIFY(BookFactory::createMainBook(path));
        // A new main book inspects as Ok and already marked.
        auto r = BookCheck::inspect(path);
        QCOMPARE(r.state, BookCheck::State::Ok);
        QVERIFY(r.marked);
        // A book from before the mark is accepted and marked when opened.
        {
            Database db(QStringLiteral("unmark"));
            QVERIFY(db.open(path));
            // application_id 0 takes the mark away, yet inspect still accepts the book.
            db.exec(QStringLiteral("pragma application_id=0"));
            db.close();
        }
        r = BookCheck::inspect(path);
        QCOMPARE(r.state, BookCheck::State::Ok);
        QVERIFY(!r.marked);
        {
            QVERIFY(BookFactory::createServerBook(dir.filePath(QStringLiteral("sdata.dat"))));
            // Connecting the folder through DataModule marks the main book again.
            DataModule dm(dir.path());
            QVERIFY(dm.connect());
        }
        QVERIFY(BookCheck::inspect(path).marked);
        // Another program's mark is not ours, whatever its tables.
        {
            Database db(QStringLiteral("foreign"));
            QVERIFY(db.open(path));
            // A nonzero application_id that is not the book's own makes the file NotABook.
            db.exec(QStringLiteral("pragma application_id=1234"));
            db.close();
        }
        QCOMPARE(BookCheck::inspect(path).state, BookCheck::State::NotABook);
    }

    void nothingIsWrittenIntoAFileThatIsNoDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        // An empty file and plain text: both must be refused.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("just some text that is not a database at all");
    }
    void nothingIsWrittenIntoAFileThatIsNoDatabase()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.dat"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Database db(QStringLiteral("refuse"));
        QString error;
        // Opening fails with a reason, the bytes stay exactly as written and no -wal file appears.
        QVERIFY(!db.open(path, &error));
        QVERIFY(!error.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    void oneProgramPerBook()
    {
        QTemporaryDir dir;
        // Two locks on one folder in the same process; the second sees the first as another
        // holder.
        BookLock first(dir.path()), second(dir.path());
        QCOMPARE(first.acquire(), BookLock::State::Held);
        QCOMPARE(second.acquire(), BookLock::State::HeldElsewhere);
        // The holder text names the process, here this test's pid.
        QVERIFY(second.holder().contains(QString::number(QCoreApplication::applicationPid())));
        // Released (as by a program that ends or dies): the next one gets it.
        first.release();
        QCOMPARE(second.acquire(), BookLock::State::Held);
    }
};

QTEST_GUILESS_MAIN(TestBookEdges)
#include "tst_bookedges.moc"
