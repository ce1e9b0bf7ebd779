#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bank/statementfile.h"
#include "maintenance/backup.h"
#include "maintenance/bookcopy.h"
#include "maintenance/systemsettings.h"
#include "reportengine/reportpaint.h"
#include "reportengine/tableexport.h"
#include "store/bookcheck.h"
#include "store/booklock.h"
#include "store/database.h"
#include "store/openbooks.h"
#include "support/testbook.h"

// The book's locks. SQLite's locks on an open book belong to the process and
// vanish when any descriptor of the file closes: nothing but SQLite may open
// it, or another program takes the book for unused and removes its log.
namespace {
// Whether another process sees a lock on the bytes of path, as SQLite's own
// check before it deletes a log would. Asked from a child process: F_GETLK
// never reports the asking process's own locks.
bool lockedForOthers(const QString &path, off_t start, off_t length)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDONLY);
        if (fd < 0)
            _exit(2);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = start;
        fl.l_len = length;
        if (fcntl(fd, F_GETLK, &fl) != 0)
            _exit(2);
        _exit(fl.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// SQLite's shared lock on the book, and its mark in the index (-shm) that
// some connection is using the log.
bool bookLockedForOthers(const QString &book)
{
    return lockedForOthers(book, 0x40000002, 510) && lockedForOthers(book + QStringLiteral("-shm"), 128, 1);
}

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

class TestBookLocks : public QObject {
    Q_OBJECT
private slots:
    void bookKeepsItsLocks_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("refused"); // a file the user picked that is the book
        QTest::newRow("second connection") << "connection" << false;
        QTest::newRow("is it a book") << "isbook" << false;
        QTest::newRow("its log: is it a book") << "isbook-wal" << false;
        QTest::newRow("start-up check") << "inspect" << false;
        QTest::newRow("backup") << "backup" << false;
        QTest::newRow("csv export onto the book") << "csv" << true;
        QTest::newRow("csv export onto its log") << "csv-wal" << true;
        QTest::newRow("workbook export onto the book") << "xlsx" << true;
        QTest::newRow("pdf onto the book") << "pdf" << true;
        QTest::newRow("bank statement from the book") << "statement" << true;
        QTest::newRow("logo from the book") << "logo" << true;
        QTest::newRow("logo from the book by a link") << "logo-link" << true;
    }
    void bookKeepsItsLocks()
    {
        SKIP_ON_POSTGRES("POSIX locks of the book file");
        QFETCH(QString, operation);
        QFETCH(bool, refused);
        TestBook book; // the window's connections
        const QString path = book.dm().mainPath();
        QVERIFY(!book.db().select(QStringLiteral("select * from setting")).isEmpty());
        QVERIFY(bookLockedForOthers(path));
        const ino_t inode = inodeOf(path);

        QString error;
        bool ok = true;
        if (operation == u"connection") {
            Database other(QStringLiteral("second"));
            QVERIFY(other.open(path, &error));
            QVERIFY(!other.select(QStringLiteral("select * from setting")).isEmpty());
            other.close();
        } else if (operation == u"isbook") {
            QVERIFY(BookCopy::isBook(path));
        } else if (operation == u"isbook-wal") {
            QVERIFY(!BookCopy::isBook(path + QStringLiteral("-wal")));
            QVERIFY(!BookCopy::isBook(path + QStringLiteral("-shm")));
        } else if (operation == u"inspect") {
            QCOMPARE(BookCheck::inspect(path).state, BookCheck::State::Ok);
        } else if (operation == u"backup") {
            QTemporaryDir target;
            Backup::Options o;
            o.dataFolder = book.folder();
            o.folder = target.path();
            o.kept = 0;
            const Backup::Result r = Backup::make(o);
            QVERIFY2(r.ok, qPrintable(r.error));
        } else if (operation == u"csv") {
            ok = TableExport::writeCsv({}, path, &error);
        } else if (operation == u"csv-wal") {
            ok = TableExport::writeCsv({}, path + QStringLiteral("-wal"), &error);
        } else if (operation == u"xlsx") {
            ok = TableExport::writeXlsx({}, path, &error);
        } else if (operation == u"pdf") {
            ok = ReportPaint::writePdf({}, path, &error);
        } else if (operation == u"statement") {
            error = StatementFile::readFile(path).error;
            ok = error.isEmpty();
        } else if (operation.startsWith(u"logo")) {
            QTemporaryDir links;
            QString picture = path;
            if (operation == u"logo-link") {
                picture = links.filePath(QStringLiteral("picture.png"));
                QVERIFY(QFile::link(path, picture));
            }
            ok = CompanyLogo::change(book.db(), book.folder(), picture, &error);
            QVERIFY(!QFileInfo::exists(QDir(book.folder()).filePath(QStringLiteral("logo.dat"))));
        }
        if (refused) {
            QVERIFY(!ok);
            QVERIFY2(error.contains(QStringLiteral("是程序正在使用的帐本文件，程序没有读写它")),
                     qPrintable(error));
        }
        QVERIFY(bookLockedForOthers(path));
        QCOMPARE(inodeOf(path), inode);
        // The log beside the book is the connection's own still.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal"))
                || QFileInfo(path + QStringLiteral("-wal")).isFile());
        book.db().exec(QStringLiteral("update setting set restr='x' where setname='news'"));
    }

    void closedBookIsNoLongerHeld()
    {
        SKIP_ON_POSTGRES("POSIX locks of the book file");
        QString path;
        {
            TestBook book;
            path = book.dm().mainPath();
            QVERIFY(OpenBooks::holds(path));
            QVERIFY(OpenBooks::holds(path + QStringLiteral("-shm")));
            QVERIFY(!OpenBooks::holds(QDir(book.folder()).filePath(QStringLiteral("other.csv"))));
            book.dm().disconnect();
            QVERIFY(!OpenBooks::holds(path));
            QString error;
            QVERIFY(TableExport::writeCsv({}, QDir(book.folder()).filePath(QStringLiteral("x.csv")), &error));
        }
    }

    // dunvell.lock is a file of its user's like any other: never writable by
    // the group or others, even when the process's umask would allow it.
    void lockFileIsNotWorldWritable_data()
    {
        QTest::addColumn<int>("existingMode"); // 0: no file yet
        QTest::newRow("new file") << 0;
        QTest::newRow("left writable for all by an earlier version") << 0666;
        QTest::newRow("left private") << 0600;
    }
    void lockFileIsNotWorldWritable()
    {
        QFETCH(int, existingMode);
        QTemporaryDir folder;
        const QByteArray name = QFile::encodeName(folder.filePath(BookLock::FileName));
        if (existingMode != 0) {
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0600);
            QVERIFY(fd >= 0);
            QCOMPARE(fchmod(fd, mode_t(existingMode)), 0);
            ::close(fd);
        }
        const mode_t before = umask(0);
        BookLock lock(folder.path());
        const BookLock::State state = lock.acquire();
        umask(before);
        QCOMPARE(state, BookLock::State::Held);
        struct stat st;
        QCOMPARE(::stat(name.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & (S_IWGRP | S_IWOTH)), 0);
        QVERIFY(st.st_mode & S_IRUSR);
        QVERIFY(st.st_mode & S_IWUSR);
        if (existingMode == 0600)
            QCOMPARE(int(st.st_mode & 0777), 0600);
        // Another program still finds it held.
        BookLock second(folder.path());
        QCOMPARE(second.acquire(), BookLock::State::HeldElsewhere);
    }
};

QTEST_MAIN(TestBookLocks)
#include "tst_booklocks.moc"
