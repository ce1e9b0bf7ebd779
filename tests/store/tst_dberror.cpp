/*
 * Tests how DbError maps SQLite result codes together with system errno values to kinds, the user
 * text for a full disk, and how FileError words errno values.
 */
#include <QTest>
#include <cerrno>
#include <sqlite3.h>

#include "store/dberror.h"
#include "store/fileerror.h"

class TestDbError : public QObject {
    Q_OBJECT
private slots:
    // A disk with no room left fails in more places than SQLITE_FULL: the
    // shared memory of the write-ahead log, or a write the system refused.
    void kinds_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("systemErrno");
        QTest::addColumn<int>("kind");
        const int full = int(DbError::Kind::DiskFull);
        // For the plain full-disk code and the shared-memory codes, errno is 0 and plays no part.
        QTest::newRow("full") << SQLITE_FULL << 0 << full;
        QTest::newRow("shm size") << SQLITE_IOERR_SHMSIZE << 0 << full;
        QTest::newRow("shm map") << SQLITE_IOERR_SHMMAP << 0 << full;
        QTest::newRow("shm open") << SQLITE_IOERR_SHMOPEN << 0 << full;
        // Generic I/O codes are classed by errno: ENOSPC and EDQUOT make them DiskFull, while EIO
        // leaves them Engine.
        QTest::newRow("write, no space") << SQLITE_IOERR_WRITE << ENOSPC << full;
        QTest::newRow("fsync, quota") << SQLITE_IOERR_FSYNC << EDQUOT << full;
        QTest::newRow("io error, no space") << SQLITE_IOERR << ENOSPC << full;
        QTest::newRow("write, bad disk") << SQLITE_IOERR_WRITE << EIO << int(DbError::Kind::Engine);
        QTest::newRow("read") << SQLITE_IOERR_READ << 0 << int(DbError::Kind::Engine);
        QTest::newRow("shm lock") << SQLITE_IOERR_SHMLOCK << 0 << int(DbError::Kind::Engine);
        // SQLITE_BUSY_SNAPSHOT is an extended code of SQLITE_BUSY and maps to Busy.
        QTest::newRow("busy snapshot") << SQLITE_BUSY_SNAPSHOT << 0 << int(DbError::Kind::Busy);
        QTest::newRow("read-only") << SQLITE_READONLY << 0 << int(DbError::Kind::ReadOnly);
        // A corruption code stays Corrupt even with ENOSPC, so errno does not override it.
        QTest::newRow("corrupt") << SQLITE_CORRUPT << ENOSPC << int(DbError::Kind::Corrupt);
    }
    void kinds()
    {
        QFETCH(int, code);
        QFETCH(int, systemErrno);
        QFETCH(int, kind);
        QCOMPARE(int(DbError::kindOfCode(code, systemErrno)), kind);
    }

    // Said of a backup or a compaction as much as of a posting.
    void diskFullSaysNothingOfPostings()
    {
        // The text must suit any operation that ran out of space, so it must not contain the words
        // about postings and vouchers checked below.
        const QString text = DbError::userText(DbError::Kind::DiskFull);
        QVERIFY(text.startsWith(QStringLiteral("磁盘空间已满")));
        QVERIFY(!text.contains(QStringLiteral("过帐")));
        QVERIFY(!text.contains(QStringLiteral("单据")));
    }

    void fileReasons_data()
    {
        QTest::addColumn<int>("errnum");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no space") << ENOSPC << "磁盘空间已满";
        QTest::newRow("quota") << EDQUOT << "磁盘空间已满";
        QTest::newRow("read-only") << EROFS << "磁盘是只读的";
        QTest::newRow("permission") << EACCES << "没有权限";
        QTest::newRow("missing") << ENOENT << "文件或文件夹不存在";
        QTest::newRow("too big") << EFBIG << "文件超出了磁盘允许的大小";
        // An errno with no reason of its own falls back to the general read and write text.
        QTest::newRow("other") << ENOTTY << "文件读写出错";
    }
    void fileReasons()
    {
        QFETCH(int, errnum);
        QFETCH(QString, reason);
        QCOMPARE(FileError::reason(errnum), reason);
        // because() wraps the reason in full-width parentheses, and technical() ends with the
        // errno number in ASCII parentheses.
        QCOMPARE(FileError::because(errnum), QStringLiteral("（%1）").arg(reason));
        QVERIFY(FileError::technical(errnum).endsWith(QStringLiteral("(%1)").arg(errnum)));
    }
};

QTEST_GUILESS_MAIN(TestDbError)
#include "tst_dberror.moc"
