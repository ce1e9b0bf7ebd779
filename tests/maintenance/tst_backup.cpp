/*
 * Tests the backup code, from its small helpers (folder separators, folder checks, level mapping)
 * to whole runs into temporary folders. Each run builds a TestBook, calls Backup::run or
 * Backup::make, and reads the Result fields ok, error, archive and dated. The archive is then
 * inspected with Python's zipfile, the unzip tool, ZipArchive::list, or by opening its data.dat.
 * Hooks on BookTransfer and Backup::Options inject activity during a backup. Two tests fork
 * children to leave killed backups behind or to run one under a file size limit.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "maintenance/backup.h"
#include "maintenance/workfiles.h"
#include "maintenancefixture.h"
#include "store/booktransfer.h"
#include "store/datamodule.h"
#include "store/dblog.h"
#include "store/settings.h"
#include "store/ziparchive.h"
#include "support/testbook.h"

using namespace MaintenanceFixture;

namespace {
// A fixed backup time, so dated names and the archive comment can be compared exactly; it yields
// backup-20260310-183005.bak.
const QDateTime Now(QDate(2026, 3, 10), QTime(18, 30, 5));

// Reads the whole file; a file that cannot be opened reads as an empty array, so a comparison
// against it fails.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Creates the parent folders first, so nested paths such as sub/note.txt can be written into a
// fresh folder.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

// Deterministic pseudo-random bytes: a linear congruential step on a quint32 that wraps modulo
// 2^32, keeping its top byte each time. The same size always gives the same bytes, and they do not
// shrink much when compressed.
QByteArray noise(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &c : b) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return b;
}

// The rows of data.dat inside an archive.
int archivedVouchers(const QString &archive, const QString &table = QStringLiteral("customer_lc"))
{
    // Extracts every entry with the backup password into a throwaway folder; -1 on any extraction
    // or open failure makes the caller's count comparison fail.
    QTemporaryDir out;
    if (ZipArchive::extract(archive, Backup::Password,
                            [&](const QString &name) { return QDir(out.path()).filePath(name); })
        != ZipArchive::Status::Ok)
        return -1;
    Database db(QStringLiteral("archived"));
    if (!db.open(QDir(out.path()).filePath(QStringLiteral("data/data.dat"))))
        return -1;
    // The table name is concatenated into the query, so only fixed names from the tests are
    // passed.
    const int n =
        int(db.selectOne(QStringLiteral("select count(*) as n from ") + table).integer(QStringLiteral("n")));
    db.close();
    return n;
}

// Prints one line per entry as "name encrypted-bit compress_type size-matches", then the archive
// comment last. Reading each entry with the password also proves that it decrypts. Callers split
// lines on spaces and index these fields from 0 to 3.
const char *ListScript = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
z.setpassword(sys.argv[2].encode())
for i in z.infolist():
    data = z.read(i.filename)
    print(i.filename, i.flag_bits & 1, i.compress_type, len(data) == i.file_size)
print('comment', z.comment.decode('utf-8'))
)";
} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // Trailing separators collapse to one and a bare folder gains one. The root stays "/", and an
    // empty or blank folder becomes empty.
    void folderSeparator_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare") << "/media/bak"
                              << "/media/bak/";
        QTest::newRow("kept") << "/media/bak/"
                              << "/media/bak/";
        QTest::newRow("doubled") << "/media/bak//"
                                 << "/media/bak/";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "  "
                               << "";
    }
    void folderSeparator()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QCOMPARE(Backup::withSeparator(folder), expected);
    }

    // Covers each state in turn: no folder, a folder that does not exist, a folder below the data
    // folder (given with a trailing slash), and an unrelated existing folder.
    void folderStates()
    {
        TestBook book;
        QTemporaryDir target;
        QDir(book.folder()).mkdir(QStringLiteral("inside"));
        QCOMPARE(Backup::checkFolder(QString(), book.folder()), Backup::FolderState::Empty);
        QCOMPARE(Backup::checkFolder(target.filePath(QStringLiteral("gone")), book.folder()),
                 Backup::FolderState::Missing);
        QCOMPARE(Backup::checkFolder(book.folder() + QStringLiteral("/inside/"), book.folder()),
                 Backup::FolderState::InsideData);
        QCOMPARE(Backup::checkFolder(target.path(), book.folder()), Backup::FolderState::Ok);
    }

    // Choices 0 to 3 map to levels 0, 1, 6 and 9; -1 comes back as -1.
    void levels()
    {
        QCOMPARE(Backup::zipLevel(0), 0);
        QCOMPARE(Backup::zipLevel(1), 1);
        QCOMPARE(Backup::zipLevel(2), 6);
        QCOMPARE(Backup::zipLevel(3), 9);
        QCOMPARE(Backup::zipLevel(-1), -1);
    }

    // Read with Python's zipfile and with unzip: names under data/, every entry
    // encrypted with the password, no -wal or -shm, backuppath stored with "/".
    void archiveHoldsTheDataFolder()
    {
        TestBook book;
        writeFile(book.folder() + QStringLiteral("/logo.png"), "png");
        writeFile(book.folder() + QStringLiteral("/sub/note.txt"), "note");
        QTemporaryDir target;
        QList<int> percents;
        const Backup::Result r = Backup::run(
            book.db(), book.folder(), target.path(), [&](int p) { percents << p; }, Now);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.archive, target.path() + QStringLiteral("/backup.bak"));
        // On a file-based book the write-ahead log file is still beside the book after the run.
        if (!TestBook::onPostgres())
            QVERIFY(QFileInfo::exists(book.folder() + QStringLiteral("/data.dat-wal")));

        const QString listing = python(QLatin1String(ListScript), {r.archive, Backup::Password});
        QStringList lines = listing.split(u'\n');
        // The last line is the archive comment, carrying Now in ISO form.
        QCOMPARE(lines.takeLast(), QStringLiteral("comment Dunvell流水帐 backup 2026-03-10T18:30:05"));
        QStringList names;
        for (const QString &l : lines) {
            // Field 1 is the encryption bit and field 3 whether the decrypted length equals the
            // stored size.
            const QStringList f = l.split(u' ');
            QCOMPARE(f.value(1), QStringLiteral("1")); // encrypted
            QCOMPARE(f.value(3), QStringLiteral("True"));
            names << f.value(0);
        }
        // Only what a restore takes back: no folders below the data folder.
        QCOMPARE(names, (QStringList{"data/data.dat", "data/logo.png", "data/sdata.dat"}));

        QTemporaryDir out;
        // A wrong password must make unzip fail before the right one is tried, so a success cannot
        // come from an unencrypted archive.
        QProcess unzip;
        unzip.setWorkingDirectory(out.path());
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-P"), QStringLiteral("wrong"), QStringLiteral("-o"), r.archive});
        unzip.waitForFinished();
        QVERIFY(unzip.exitCode() != 0);
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-P"), Backup::Password, QStringLiteral("-o"), r.archive});
        unzip.waitForFinished();
        QCOMPARE(unzip.exitCode(), 0);
        QCOMPARE(bytes(out.filePath(QStringLiteral("data/logo.png"))), QByteArray("png"));

        // The chosen folder is saved with a trailing separator, as withSeparator gives it.
        QCOMPARE(Settings(book.db()).text(QStringLiteral("backuppath")), target.path() + u'/');
        QCOMPARE(percents.first(), 0);
        QCOMPARE(percents.last(), 100);
        // Progress reported from 0 to 100 never goes backwards.
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        // The dated generation is the same archive.
        QCOMPARE(Backup::generations(target.path()), QStringList{"backup-20260310-183005.bak"});
        QCOMPARE(bytes(r.dated), bytes(r.archive));
        // Exactly two files: the fixed-name archive and its dated copy.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 2);
    }

    // Committed rows still in the write-ahead log are in the archive; a
    // transaction still open is not.
    void logContentIsArchived()
    {
        TestBook book;
        Database &db = book.db();
        const bool onFile = !TestBook::onPostgres();
        if (onFile)
            db.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        for (int i = 0; i < 20; ++i)
            addVoucher(db, QStringLiteral("2026-3-%1").arg(i + 1), QStringLiteral("QT%1").arg(i), 10);
        if (onFile)
            QVERIFY(QFileInfo(book.folder() + QStringLiteral("/data.dat-wal")).size() > 0);
        // A second connection to the same folder holds a write transaction open throughout the
        // backup.
        DataModule otherDesk(book.folder());
        QVERIFY(otherDesk.connect());
        Database &other = otherDesk.db();
        // BEGIN IMMEDIATE takes the write lock at once, before the voucher below is added.
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        addVoucher(other, QStringLiteral("2026-3-30"), QStringLiteral("QTopen"), 1);

        QTemporaryDir target;
        Backup::Options o;
        o.dataFolder = book.folder();
        o.folder = target.path();
        const Backup::Result r = Backup::make(o);
        // Rolled back only after make returns, so the open voucher is still pending while the
        // archive is written; the archive must count 20, not 21.
        other.exec(QStringLiteral("ROLLBACK"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(archivedVouchers(r.archive), 20);
    }

    // A voucher posted at another desk while the tables are read is in the
    // archive whole (the voucher and its journal row) or not at all.
    void aPostingDuringTheBackupIsWholeOrAbsent()
    {
        TestBook book;
        for (int i = 0; i < 3; ++i)
            addVoucher(book.db(), QStringLiteral("2026-3-%1").arg(i + 1), QStringLiteral("QT%1").arg(i), 10);
        DataModule otherDesk(book.folder());
        QVERIFY(otherDesk.connect());
        bool posted = false;
        // Called after each table is read. On the first customer_lc it posts a voucher at the
        // other desk in one transaction; posted keeps it to a single posting.
        BookTransfer::afterTable = [&](const QString &table) {
            if (posted || table.toLower() != u"customer_lc")
                return;
            otherDesk.db().transaction(
                [&] { addVoucher(otherDesk.db(), QStringLiteral("2026-3-9"), QStringLiteral("QTdesk"), 1); });
            posted = true;
        };
        QTemporaryDir target;
        Backup::Options o;
        o.dataFolder = book.folder();
        o.folder = target.path();
        const Backup::Result r = Backup::make(o);
        // Reset so the hook cannot fire in later tests.
        BookTransfer::afterTable = nullptr;
        QVERIFY2(r.ok, qPrintable(r.error));
        // Only a book on a server is read table by table.
        QCOMPARE(posted, TestBook::onPostgres());
        // Both the voucher table and its journal table count 3, so the voucher posted mid-backup
        // is absent from both.
        QCOMPARE(archivedVouchers(r.archive), 3);
        QCOMPARE(archivedVouchers(r.archive, QStringLiteral("customer_lsz_total")), 3);
    }

    void compression_data()
    {
        QTest::addColumn<int>("choice");
        // Method 0 is stored without compression; 8 is deflate.
        QTest::addColumn<QString>("method"); // zipfile's compress_type
        QTest::newRow("不压缩") << 0 << "0";
        QTest::newRow("最低") << 1 << "8";
        QTest::newRow("最高") << 3 << "8";
        QTest::newRow("none chosen") << -1 << "8";
    }
    void compression()
    {
        QFETCH(int, choice);
        QFETCH(QString, method);
        TestBook book;
        // The choice is stored as text in the compresslevel setting, which run reads.
        Settings(book.db()).set(QStringLiteral("compresslevel"), QString::number(choice));
        QTemporaryDir target;
        const Backup::Result r = Backup::run(book.db(), book.folder(), target.path(), {}, Now);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QStringList lines =
            python(QLatin1String(ListScript), {r.archive, Backup::Password}).split(u'\n');
        // The method of the first entry, field 2 of the first line.
        QCOMPARE(lines.first().split(u' ').value(2), method);
    }

    void generationsRotate()
    {
        TestBook book;
        // Keeps three dated generations.
        book.db().exec(QStringLiteral("insert into setting(setname,restr) values('backupkeep','3')"));
        QTemporaryDir target;
        QStringList made;
        for (int i = 0; i < 5; ++i) {
            const QDateTime when = Now.addDays(i);
            // A voucher before each run makes each archive differ from the last.
            addVoucher(book.db(), QStringLiteral("2026-3-10"), QStringLiteral("QT%1").arg(i), 1);
            const Backup::Result r = Backup::run(book.db(), book.folder(), target.path(), {}, when);
            QVERIFY2(r.ok, qPrintable(r.error));
            // Prepended, so made lists the newest first, as generations does.
            made.prepend(Backup::datedName(when));
        }
        QCOMPARE(Backup::generations(target.path()), made.mid(0, 3));
        QCOMPARE(bytes(target.filePath(made.first())), bytes(target.filePath(QStringLiteral("backup.bak"))));
        // made.at(2) is the run with i = 2, made after the third voucher, so it counts 3;
        // backup.bak, from the last run, counts 5.
        QCOMPARE(archivedVouchers(target.filePath(made.at(2))), 3);
        QCOMPARE(archivedVouchers(target.filePath(QStringLiteral("backup.bak"))), 5);
        // The time in the name orders them, not the file's: one copied back
        // today is still the oldest.
        const QString older = Backup::datedName(Now.addDays(-1));
        writeFile(target.filePath(older), "copied back");
        // generations only lists what is there: four entries show up, the copied-back one last by
        // the time in its name.
        QCOMPARE(Backup::generations(target.path()), made.mid(0, 3) + QStringList{older});
    }

    void noGenerationsWhenNoneKept()
    {
        TestBook book;
        // A keep of 0 means no dated copy at all.
        book.db().exec(QStringLiteral("insert into setting(setname,restr) values('backupkeep','0')"));
        QTemporaryDir target;
        QVERIFY(Backup::run(book.db(), book.folder(), target.path(), {}, Now).ok);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"backup.bak"});
    }

    void unwritableFolderFails()
    {
        TestBook book;
        // A previous folder that must stay saved when the run fails.
        Settings(book.db()).set(QStringLiteral("backuppath"), QStringLiteral("/old/"));
        // Not even root may create files here.
        const Backup::Result r = Backup::run(book.db(), book.folder(), QStringLiteral("/proc"), {}, Now);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(Settings(book.db()).text(QStringLiteral("backuppath")), QStringLiteral("/old/"));
    }

    // An archive damaged between writing and reading back is no backup.
    void damagedReadBackKeepsThePreviousArchive()
    {
        TestBook book;
        QTemporaryDir target;
        const Backup::Result first = Backup::run(book.db(), book.folder(), target.path(), {}, Now);
        QVERIFY2(first.ok, qPrintable(first.error));
        const QByteArray before = bytes(first.archive);
        // Hidden files are included, so a leftover partial archive would show in the later
        // comparison.
        const QStringList filesBefore = QDir(target.path()).entryList(QDir::Files | QDir::Hidden);
        addVoucher(book.db(), QStringLiteral("2026-3-11"), QStringLiteral("QTnew"), 5);

        Backup::Options o;
        o.dataFolder = book.folder();
        o.folder = target.path();
        // A day later, so a dated copy from this run would have a new name.
        o.now = Now.addDays(1);
        // Runs after the archive is written and before it is verified. It inverts 64 bytes a third
        // of the way into the file.
        o.beforeReadBack = [](const QString &archive) {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 at = f.size() / 3;
            f.seek(at);
            QByteArray b = f.read(64);
            for (char &c : b)
                c = char(~c);
            f.seek(at);
            f.write(b);
        };
        const Backup::Result r = Backup::make(o);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("备份文件写入后读回校验失败")), qPrintable(r.error));
        // The earlier archive is byte for byte unchanged, and the folder holds exactly the same
        // files.
        QCOMPARE(bytes(first.archive), before);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }

    // The books, the resources and the logo, by their exact names: not the
    // lock, the log, work files of any kind or whatever else lies there.
    void onlyWhatARestoreTakesIsArchived()
    {
        TestBook book;
        const QDir data(book.folder());
        // Case variants, an unknown extension and a logo in a subfolder show that names are
        // matched exactly, with case, and only at the top of the data folder.
        for (const char *name :
             {"interface.rez", "misc.rez", "logo.jpg", "dunvell.log", "dunvell.log.1", "data.dat.compact",
              "junk.bin", "Logo.png", "DATA.DAT", "notes.REZ", "sub/logo.png"})
            writeFile(data.filePath(QLatin1String(name)), name);
        QTemporaryDir target;
        const Backup::Result r = Backup::run(book.db(), book.folder(), target.path(), {}, Now);
        QVERIFY2(r.ok, qPrintable(r.error));
        const ZipArchive::Listing listing = ZipArchive::list(r.archive);
        QStringList names;
        for (const ZipArchive::EntryInfo &e : listing.entries)
            names << e.name;
        QCOMPARE(names, (QStringList{"data/data.dat", "data/interface.rez", "data/logo.jpg", "data/misc.rez",
                                     "data/sdata.dat"}));
        // An earlier version's compaction leftover went, too.
        QVERIFY(!data.exists(QStringLiteral("data.dat.compact")));
    }

    // Killed backups left book copies, partial archives and libzip's own
    // temporary files; the next backup removes them, and keeps the work of a
    // backup still running.
    void leftoversOfKilledBackupsGo()
    {
        TestBook book;
        QTemporaryDir target;
        const QString work = WorkFiles::folder(book.folder());
        for (int i = 0; i < 2; ++i) {
            // Each child creates a work item, a book copy, a partial archive and a file named like
            // libzip's temporary beside it. _exit then skips destructors and cleanup, as a kill
            // would.
            const pid_t child = fork();
            if (child == 0) {
                WorkFiles::Item item(book.folder(), QStringLiteral("backup"));
                writeFile(item.filePath(QStringLiteral("data.dat")), noise(64 * 1024));
                const QString part = item.partial(target.path(), Backup::ArchiveName);
                writeFile(part, noise(1024));
                writeFile(part + QStringLiteral(".x1Y2z3"), noise(1024));
                _exit(0); // as killed: nothing cleaned up
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
        }
        // Earlier versions' partial archive, and one of a backup now running.
        writeFile(target.filePath(QStringLiteral("backup.bak.Qz81Kp.part")), noise(1024));
        // This item stays alive through the run below, standing for a backup still running; its
        // work folder and partial must survive.
        WorkFiles::Item running(book.folder(), QStringLiteral("backup"));
        const QString runningPart = running.partial(target.path(), Backup::ArchiveName);
        writeFile(runningPart, noise(10));
        // Two folders left by the children plus the running one.
        QCOMPARE(QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
        // Two files from each child, the earlier-style partial and the running partial: 2×2 + 1 +
        // 1 = 6.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 6);

        const Backup::Result r = Backup::run(book.db(), book.folder(), target.path(), {}, Now);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{running.name()});
        QStringList left = QDir(target.path()).entryList(QDir::Files);
        left.sort();
        // The new fixed and dated archives, plus the running backup's partial.
        QCOMPARE(left, (QStringList{"backup-20260310-183005.bak", "backup.bak",
                                    QFileInfo(runningPart).fileName()}));
    }

    // What the archiver and the file system say goes to the log; the user
    // reads a Chinese sentence.
    void failuresReadInChinese()
    {
        TestBook book;
        const QString folder = QStringLiteral("/proc/");
        const Backup::Result r = Backup::run(book.db(), book.folder(), folder, {}, Now);
        QVERIFY(!r.ok);
        QString shown = r.error;
        // The folder path is ASCII, so it is removed before checking that the message holds no
        // Latin letters.
        shown.remove(folder);
        QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(r.error));
        QFile log(QDir(book.folder()).filePath(DbLog::FileName));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The technical detail goes to the book's log under a "backup: " prefix.
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("backup: ")));
        // No work folder stays behind either.
        QVERIFY(!QFileInfo::exists(WorkFiles::folder(book.folder())));
    }

    // A disk that fills up while the archive is written (a file size limit in
    // a child process) leaves the previous archive as it was.
    void fullDiskKeepsThePreviousArchive()
    {
        TestBook book;
        // 600 KiB of barely compressible data, stored uncompressed, makes the next archive exceed
        // the 400 KiB limit set in the child.
        writeFile(book.folder() + QStringLiteral("/logo.bmp"), noise(300 * 1024));
        writeFile(book.folder() + QStringLiteral("/misc.rez"), noise(300 * 1024));
        Settings(book.db()).set(QStringLiteral("compresslevel"), QStringLiteral("0"));
        QTemporaryDir target;
        const Backup::Result first = Backup::run(book.db(), book.folder(), target.path(), {}, Now);
        QVERIFY2(first.ok, qPrintable(first.error));
        const QByteArray before = bytes(first.archive);
        const QStringList filesBefore = QDir(target.path()).entryList(QDir::Files);
        addVoucher(book.db(), QStringLiteral("2026-3-11"), QStringLiteral("QTnew"), 5);

        const pid_t child = fork();
        if (child == 0) {
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing
            // the child.
            signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits of 400 KiB per file apply only to this child; the first archive
            // was written before the fork.
            const rlimit limit{400 * 1024, 400 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            Backup::Options o;
            o.dataFolder = book.folder();
            o.folder = target.path();
            o.compressChoice = 0;
            o.now = Now.addDays(1);
            const Backup::Result r = Backup::make(o);
            // 0 for success, 1 for a failure with a message, 2 for a failure without one; the
            // parent requires 1.
            _exit(r.ok ? 0 : (r.error.isEmpty() ? 2 : 1));
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);
        // The previous archive and the folder listing are unchanged after the failed run.
        QCOMPARE(bytes(first.archive), before);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
