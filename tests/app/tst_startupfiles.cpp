/*
 * Starts the program once per kind of spoilt file beside it and checks the exit code, the start of
 * the first message, whether the main window appeared and in which mode, and, where the row asks,
 * that the main book's bytes are unchanged. Each row builds fresh folders with an interface
 * archive, a server book and usually a main book, spoils one thing, then runs Program while a
 * StartupDriver records messages and windows. Rows needing root or mount rights are skipped
 * without them, and every run must finish within 15 seconds.
 */
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <unistd.h>

#include "maintenance/windows/tfmsetdate.h"
#include "app/mainform.h"
#include "uikit/msgwindows.h"
#include "app/program.h"
#include "store/bookfactory.h"
#include "store/booklock.h"
#include "store/database.h"
#include "store/files.h"
#include "store/ziparchive.h"
#include "support/startupdriver.h"
#include "users/windows/tfmlogin.h"

// Every bad file beside the program ends in a visible message and either a
// clean exit or the no-data mode, within seconds; none is written to.
namespace {
using Driver = StartupDriver;

// One value per table row; Good is the control with nothing spoilt.
enum Bad {
    Empty,
    RandomBytes,
    Truncated,
    Foreign,
    NoStaffTable,
    StaffColumnGone,
    SettingColumnGone,
    ReadOnlyBook,
    ReadOnlyFolder,
    BadArchive,
    StaleLock,
    LockHeld,
    FullDisk,
    UnusedPage,
    Good
};

// SHA-1 of the whole file, or an empty array when it cannot be opened, so a book missing both
// before and after still compares equal.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Changes a book through a connection of its own; a failed open only leaves this helper, so the
// row goes on.
void sql(const QString &path, const QString &statement)
{
    Database db(QStringLiteral("spoil"));
    QVERIFY(db.open(path, nullptr, true));
    db.execScript(statement);
    db.close();
}
} // namespace

class TestStartupFiles : public QObject {
    Q_OBJECT
private:
    // Expected when the file is not a book of this program at all.
    const QString notOurs =
        QStringLiteral("数据文件data.dat不是Dunvell流水帐的帐本，程序没有打开也没有改动它。"
                       "请在程序启动后恢复备份数据或者请求技术支持协助。");
    // Expected when the file looks like a book but is damaged.
    const QString damaged =
        QStringLiteral("数据文件data.dat已经损坏，为保护其中的数据，程序没有打开也没有改动它。"
                       "请在程序启动后恢复备份数据或者请求技术支持协助。");

private slots:
    void badFileEndsVisibly_data()
    {
        QTest::addColumn<int>("bad");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // the first message, from its start
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<bool>("noData");
        QTest::addColumn<bool>("bookUnchanged");
        QTest::newRow("empty") << int(Empty) << 0 << notOurs << true << true << true;
        QTest::newRow("random bytes") << int(RandomBytes) << 0 << damaged << true << true << true;
        QTest::newRow("truncated") << int(Truncated) << 0 << damaged << true << true << true;
        QTest::newRow("foreign database") << int(Foreign) << 0 << notOurs << true << true << true;
        // SQLite reads it without an error; only the check finds the page.
        QTest::newRow("page never used") << int(UnusedPage) << 0 << damaged << true << true << true;
        QTest::newRow("staff table dropped") << int(NoStaffTable) << 0 << damaged << true << true << true;
        // A renamed staff column is not treated as damage: it ends with exit code 1, no main
        // window and the book untouched.
        QTest::newRow("staff column gone")
            << int(StaffColumnGone) << 1 << "无法读取数据文件data.dat中的职员资料，程序无法正常启动。"
            << false << false << true;
        // The only row where a failing start may change the book.
        QTest::newRow("setting column gone")
            << int(SettingColumnGone) << 1 << "读写帐本时出错，本次操作没有完成。" << false << false << false;
        QTest::newRow("read-only book")
            << int(ReadOnlyBook) << 1 << "数据文件data.dat或者它所在的文件夹不能写入" << false << false
            << true;
        QTest::newRow("read-only data folder")
            << int(ReadOnlyFolder) << 1 << "数据文件data.dat或者它所在的文件夹不能写入" << false << false
            << true;
        QTest::newRow("damaged archive")
            << int(BadArchive) << 1 << "无法解开界面文件interface.rez，程序无法正常启动。" << false << false
            << true;
        // A stale lock is taken over silently and start-up reaches the normal main window.
        QTest::newRow("lock of a dead program") << int(StaleLock) << 0 << QString() << true << false << false;
        QTest::newRow("book open elsewhere")
            << int(LockHeld) << 0 << "Dunvell流水帐已经在运行，不能同时运行两个程序。\n帐本 " << false
            << false << true;
        QTest::newRow("full disk") << int(FullDisk) << 1
                                   << "无法读取数据文件data.dat（磁盘已满或者读写出错），程序无法正常启动。"
                                   << false << false << true;
        QTest::newRow("good book") << int(Good) << 0 << QString() << true << false << false;
    }
    void badFileEndsVisibly()
    {
        QFETCH(int, bad);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(bool, mainWindow);
        QFETCH(bool, noData);
        QFETCH(bool, bookUnchanged);
        // Permissions do not stop root, so these rows would prove nothing.
        if ((bad == ReadOnlyBook || bad == ReadOnlyFolder) && geteuid() == 0)
            QSKIP("root writes read-only files");

        QTemporaryDir data, temp, skin;
        // A full disk of its own: a small memory file system over the data folder.
        struct Unmount {
            QString path;
            ~Unmount()
            {
                if (!path.isEmpty())
                    QProcess::execute(QStringLiteral("umount"), {path});
            }
        } unmount;
        if (bad == FullDisk) {
            // Short-circuit: mount is only tried when running as root.
            if (geteuid() != 0
                || QProcess::execute(QStringLiteral("mount"),
                                     {"-t", "tmpfs", "-o", "size=1m", "tmpfs", data.path()})
                       != 0)
                QSKIP("a small file system needs mount rights");
            unmount.path = data.path();
        }
        {
            QFile qss(skin.filePath(QStringLiteral("skin.qss")));
            QVERIFY(qss.open(QIODevice::WriteOnly));
            qss.write("QWidget { font-size: 10pt; }");
        }
        QVERIFY(ZipArchive::createFromFolder(data.filePath(Files::InterfaceArchive), Files::InterfacePassword,
                                             skin.path()));
        QVERIFY(BookFactory::createServerBook(data.filePath(Files::ServerBook)));
        const QString book = data.filePath(Files::MainBook);
        // These three rows write the book file from scratch, so no real book is made first.
        if (bad != Empty && bad != RandomBytes && bad != Foreign)
            QVERIFY(BookFactory::createMainBook(book));
        std::unique_ptr<BookLock> otherProgram;
        switch (Bad(bad)) {
        // Opening for writing creates a zero-length file.
        case Empty: QFile(book).open(QIODevice::WriteOnly); break;
        case RandomBytes: {
            QFile f(book);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray bytes(8192, '\0');
            // A fixed seed gives the same bytes on every run.
            QRandomGenerator rng(9);
            for (char &c : bytes)
                c = char(rng.bounded(256));
            f.write(bytes);
            break;
        }
        case Truncated: {
            QFile f(book);
            // Keeps the first two fifths, so a 40960-byte file becomes 16384 bytes.
            QVERIFY(f.resize(f.size() * 2 / 5));
            break;
        }
        case Foreign:
            // A valid SQLite file with an unrelated table; delete journal mode leaves it as a
            // single file without a write-ahead log.
            sql(book, QStringLiteral("create table photos(id integer primary key, name text);"
                                     "insert into photos(name) values('holiday');"
                                     "pragma journal_mode=delete;"));
            break;
        case UnusedPage: {
            // The page count in the header raised by one, an empty page appended.
            QFile f(book);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray header = f.read(100);
            // SQLite header: the page size is the big-endian 16-bit value at offset 16, the page
            // count the 32-bit value at offset 28.
            const qint64 pageSize = qFromBigEndian<quint16>(header.constData() + 16);
            const quint32 pages = qFromBigEndian<quint32>(header.constData() + 28);
            // The file must hold exactly that many pages, or the edit would not add a single
            // unused page.
            QCOMPARE(f.size(), qint64(pages) * pageSize);
            uchar raised[4];
            qToBigEndian<quint32>(pages + 1, raised);
            QVERIFY(f.seek(28));
            f.write(reinterpret_cast<const char *>(raised), 4);
            QVERIFY(f.seek(f.size()));
            f.write(QByteArray(int(pageSize), '\0'));
            break;
        }
        case NoStaffTable: sql(book, QStringLiteral("drop table customer_members;")); break;
        case StaffColumnGone:
            sql(book, QStringLiteral("alter table customer_members rename column 职员编号 to zybh;"));
            break;
        case SettingColumnGone:
            sql(book, QStringLiteral("alter table setting rename column restr to value;"));
            break;
        // Read-only for owner and group; the folder stays writable.
        case ReadOnlyBook: QVERIFY(QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup)); break;
        case ReadOnlyFolder:
            // No lock file can be made in it either.
            QVERIFY(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner));
            break;
        case BadArchive: {
            QFile f(data.filePath(Files::InterfaceArchive));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Starts with the zip signature letters but holds no archive.
            f.write("PK not really");
            break;
        }
        case StaleLock: {
            // What a killed program leaves: the file, with nobody holding it.
            QFile f(data.filePath(BookLock::FileName));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("someone@elsewhere, 进程 999999\n");
            break;
        }
        case LockHeld:
            // Kept alive to the end of the test so the lock stays held through run().
            otherProgram = std::make_unique<BookLock>(data.path());
            QCOMPARE(otherProgram->acquire(), BookLock::State::Held);
            break;
        case FullDisk: {
            QFile filler(data.filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            // Writes and flushes 4 KiB blocks until a write or flush falls short, leaving the 1
            // MiB file system full.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            break;
        }
        case Good: break;
        }
        // Taken after spoiling, so only the program's own writes can change it.
        const QByteArray before = digest(book);
        const QStringList filesBefore = QDir(data.path()).entryList(QDir::Files);

        QElapsedTimer clock;
        clock.start();
        int code = -1;
        Driver driver;
        {
            // Scoped so the program is destroyed before the folder is checked.
            Program program(data.path(), temp.path());
            code = program.run();
        }
        // Restores write permission so the temporary folder can be removed, also after the
        // read-only folder row.
        QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(clock.elapsed() < 15000, "start-up took too long");
        QCOMPARE(code, exitCode);
        if (message.isEmpty()) {
            QVERIFY2(driver.messages.isEmpty(), qPrintable(driver.messages.join(u'|')));
        } else {
            QVERIFY(!driver.messages.isEmpty());
            QVERIFY2(driver.messages.first().startsWith(message), qPrintable(driver.messages.first()));
        }
        QCOMPARE(driver.sawMainWindow, mainWindow);
        QCOMPARE(driver.mainNoData, noData);
        if (bookUnchanged) {
            QCOMPARE(digest(book), before);
            // Nothing went into a write-ahead log beside it either.
            QCOMPARE(QFileInfo(book + QStringLiteral("-wal")).size(), qint64(0));
        }
        if (bad == LockHeld)
            QVERIFY(driver.messages.first().contains(QDir::toNativeSeparators(book)));
        if (exitCode != 0 || noData) {
            // The technical side is kept for support beside the book.
            QVERIFY(QFile::exists(data.filePath(QStringLiteral("dunvell.log"))) || bad == LockHeld
                    || bad == ReadOnlyFolder);
        }
        Q_UNUSED(filesBefore);
    }
};

QTEST_MAIN(TestStartupFiles)
#include "tst_startupfiles.moc"
