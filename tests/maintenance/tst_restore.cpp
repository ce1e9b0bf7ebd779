/*
 * Tests restoring a book from a backup archive with Restore::Staged: its constructor unpacks and
 * checks the archive in a work folder, ok() and error() tell the result, and apply() moves the old
 * data folder aside and the staged one into place. The two moves are recorded by RestoreJournal,
 * so Startup::finishInterruptedWork, DataLocation::prepare and the command line can finish or undo
 * a restore cut off between them. Installed builds a throwaway program folder with a book. The
 * tests expect good archives, across engines too, to round trip, and bad archives, full disks,
 * lack of room or midway failures to leave everything as it was.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/cli.h"
#include "maintenance/backup.h"
#include "maintenance/restore.h"
#include "maintenance/restorejournal.h"
#include "maintenance/workfiles.h"
#include "maintenancefixture.h"
#include "home/datalocation.h"
#include "home/startup.h"
#include "store/bookfactory.h"
#include "store/booklocation.h"
#include "store/booktransfer.h"
#include "store/datamodule.h"
#include "store/dblog.h"
#include "store/settings.h"
#include "store/ziparchive.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"

using namespace MaintenanceFixture;

namespace {
// A fixed clock, passed to backups and aside-name building, so archive times and aside folder
// names are predictable.
const QDateTime Now(QDate(2026, 3, 10), QTime(18, 30, 5));

// A program folder with its data folder, a book with a few vouchers and the
// interface archive.
struct Installed {
    // The data folder and any aside folder are created inside this folder, so left() sees
    // everything a restore leaves behind.
    QTemporaryDir program;
    QString data;
    std::unique_ptr<DataModule> dm;
    // onServer: the data folder names a book in a new database on the
    // PostgreSQL server of the run.
    explicit Installed(bool onServer = false)
    {
        data = program.filePath(QStringLiteral("data"));
        // On a server, the data folder records where the book lives in a new database instead of
        // holding the book file.
        if (onServer) {
            PgConnection c;
            c.dbname = TestBook::emptyDatabase();
            BookFactory::createPostgresBook(c);
            BookLocation::write(data, c);
        } else {
            BookFactory::createDataFolder(data);
        }
        // interface.rez lets tests check that a resource file outside the book survives backup and
        // restore.
        QFile f(QDir(data).filePath(QStringLiteral("interface.rez")));
        f.open(QIODevice::WriteOnly);
        f.write("skin");
        f.close();
        dm = std::make_unique<DataModule>(data);
        dm->connect();
        Database &db = dm->db();
        // Three vouchers, the second dated latest; goodArchiveRoundTrips expects three in the
        // summary and the second's date as the last voucher.
        addVoucher(db, QStringLiteral("2026-1-5"), QStringLiteral("QT20260105001"), 100.5);
        addVoucher(db, QStringLiteral("2026-2-28"), QStringLiteral("QT20260228001"), 7);
        addVoucher(db, QStringLiteral("2026-2-3"), QStringLiteral("QT20260203001"), 3);
        CompanyInfo(db).setValue(CompanyInfo::Name, QStringLiteral("顺达商行"));
        // A partner row, so bookFacts and dumps show whether customer_wldw came back.
        db.exec(QStringLiteral(
            "insert into customer_wldw(单位名称,简称,parentid,pro) values('甲','A1','22','det')"));
    }
    QStringList left() const
    {
        // Everything directly in the program folder, hidden entries included, sorted so tests can
        // compare what a restore left behind.
        QStringList l =
            QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        l.sort();
        return l;
    }
};

QString makeBackup(Installed &in, const QString &folder)
{
    // The archive path, or an empty string when the backup failed, which callers check with
    // isEmpty.
    const Backup::Result r = Backup::run(in.dm->db(), in.data, folder, {}, Now);
    return r.ok ? r.archive : QString();
}

// An archive of folder under names of our choosing.
QString zipOf(const QString &archive, const QList<ZipArchive::Entry> &entries,
              const QString &password = Backup::Password)
{
    // The default password is the backup one, so an archive made here differs from a real backup
    // only in the entries chosen.
    ZipArchive::WriteOptions o;
    o.password = password;
    return ZipArchive::write(archive, entries, o) ? archive : QString();
}

// The data folder's files without the log, which a refused archive may add to.
QMap<QString, QByteArray> dataFiles(const QString &folder)
{
    QMap<QString, QByteArray> files = fingerprint(folder);
    // Erases every entry whose key starts with the log's name; erase returns the next iterator,
    // otherwise the loop steps on.
    for (auto it = files.begin(); it != files.end();)
        it = it.key().startsWith(DbLog::FileName) ? files.erase(it) : std::next(it);
    return files;
}

QString logText(const QString &folder)
{
    QFile f(QDir(folder).filePath(DbLog::FileName));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// A file of zeros that takes no room on disk.
QString zeros(const QString &path, qint64 size)
{
    QFile f(path);
    // An empty string means the file could not be opened or grown to size.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        return QString();
    return path;
}

// Sets the size an entry claims, in its local header and in the central
// directory, leaving its data as it is.
const char *ClaimScript = R"(
import struct, sys, zipfile
path, name, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
b = bytearray(open(path, 'rb').read())
info = zipfile.ZipFile(path).getinfo(name)
struct.pack_into('<I', b, info.header_offset + 22, size)
i = b.find(b'PK\x01\x02')
while i >= 0:
    n = struct.unpack_from('<H', b, i + 28)[0]
    if bytes(b[i + 46:i + 46 + n]) == name.encode():
        struct.pack_into('<I', b, i + 24, size)
    i = b.find(b'PK\x01\x02', i + 4)
open(path, 'wb').write(b)
print('ok')
)";

void writeFile(const QString &path, const QByteArray &data)
{
    // Missing parent folders are made first, so a marker file can be placed in an aside or staged
    // folder that does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

QByteArray bytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QStringList entries(const QString &folder)
{
    QStringList l = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    l.sort();
    return l;
}

// Runs a command of dunvell-cli in this process; what it wrote to stderr
// (its standard output is dropped).
QString cliErrors(const std::function<int()> &command)
{
    QTemporaryFile errors;
    QTemporaryFile output;
    errors.open();
    output.open();
    // Both streams are flushed before and after the redirect, so nothing buffered ends up in the
    // wrong file.
    fflush(stdout);
    fflush(stderr);
    // The original descriptors are saved and put back afterwards, so the test's own output reaches
    // the console again.
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    dup2(output.handle(), STDOUT_FILENO);
    dup2(errors.handle(), STDERR_FILENO);
    command();
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    ::close(savedOut);
    ::close(savedErr);
    // The command wrote through the shared descriptor, so the file is rewound before its text is
    // read.
    errors.seek(0);
    return QString::fromUtf8(errors.readAll());
}
} // namespace

// What a restore is seen by: the vouchers, the partners and the company.
QStringList bookFacts(Database &db)
{
    // Each voucher as number=amount with two decimals, in number order, then the partner names by
    // id, then the company name; a correct restore reproduces this list exactly.
    QStringList out;
    for (const Row &r : db.select(QStringLiteral("select 单据编号, d_je from customer_lc order by 单据编号")))
        out << r.text(QStringLiteral("单据编号")) + u'=' + r.money(QStringLiteral("d_je")).toTwoDecimals();
    for (const Row &r : db.select(QStringLiteral("select 单位名称 from customer_wldw order by id")))
        out << r.text(QStringLiteral("单位名称"));
    out << CompanyInfo(db).value(CompanyInfo::Name);
    return out;
}

// Skips the test unless TestBook runs on PostgreSQL; the do-while lets the macro stand as one
// statement.
#define NEEDS_SERVER()                                                                                       \
    do {                                                                                                     \
        if (!TestBook::onPostgres())                                                                         \
            QSKIP("a book on a PostgreSQL server: run with DUNVELL_TEST_ENGINE=postgres");                   \
    } while (false)

class TestRestore : public QObject {
    Q_OBJECT
private slots:
    // Any backup restores anywhere: a server book's archive into a folder,
    // a file book's into the server's database, and the server's own back.
    void restoresAcrossEngines_data()
    {
        // File to file is covered by goodArchiveRoundTrips.
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<bool>("toServer");
        QTest::newRow("server to server") << true << true;
        QTest::newRow("file to server") << false << true;
        QTest::newRow("server to file") << true << false;
    }
    void restoresAcrossEngines()
    {
        NEEDS_SERVER();
        QFETCH(bool, fromServer);
        QFETCH(bool, toServer);
        // Source and target are separate installs, so the archive really crosses from one book to
        // another.
        Installed source(fromServer);
        QTemporaryDir target;
        const QString archive = makeBackup(source, target.path());
        QVERIFY(!archive.isEmpty());
        const QStringList expected = bookFacts(source.dm->db());

        Installed in(toServer);
        Database &db = in.dm->db();
        // After the backup one voucher is deleted, one is added and the company is renamed; the
        // restore must undo all three, and the aside copy must keep them.
        db.exec(QStringLiteral("delete from customer_lc where 单据编号='QT20260228001'"));
        addVoucher(db, QStringLiteral("2026-3-1"), QStringLiteral("QTlater"), 9);
        CompanyInfo(db).setValue(CompanyInfo::Name, QStringLiteral("改了"));
        const QStringList changed = bookFacts(db);

        // The book stays connected while staging and is disconnected before apply moves folders.
        Restore::Staged staged(archive, in.data);
        QVERIFY2(staged.ok(), qPrintable(staged.error()));
        // 3 is the source book's voucher count at backup time.
        QCOMPARE(staged.summary().vouchers, 3);
        in.dm->disconnect();
        QString error;
        const QString aside = staged.apply(&error);
        QVERIFY2(!aside.isEmpty(), qPrintable(error));
        // The folder names the same place as before.
        QCOMPARE(BookLocation::of(in.data) == BookLocation::Kind::Postgres, toServer);
        QVERIFY(in.dm->connect());
        QCOMPARE(bookFacts(in.dm->db()), expected);
        // A book restored from an archive takes keys after the restored ones.
        addVoucher(in.dm->db(), QStringLiteral("2026-3-2"), QStringLiteral("QTafter"), 1);
        QCOMPARE(in.dm->db()
                     .selectOne(QStringLiteral("select count(*) as n from customer_lc"))
                     .integer(QStringLiteral("n")),
                 4);
        QVERIFY(QFile::exists(QDir(in.data).filePath(QStringLiteral("interface.rez"))));

        // The book as it was, aside as a book of its own.
        DataModule old(aside);
        QVERIFY(old.connect());
        QCOMPARE(bookFacts(old.db()), changed);
        old.disconnect();
        // Only the data folder and the aside folder remain in the program folder.
        QCOMPARE(in.left(), (QStringList{QStringLiteral("data"), QFileInfo(aside).fileName()}));
    }

    // Replacing the server's book fails midway: the book in the database is
    // as it was, and nothing is left beside the data folder.
    void aFailedReplaceLeavesTheServerBook()
    {
        NEEDS_SERVER();
        Installed in(true);
        QTemporaryDir target;
        const QString archive = makeBackup(in, target.path());
        QVERIFY(!archive.isEmpty());
        addVoucher(in.dm->db(), QStringLiteral("2026-3-1"), QStringLiteral("QTlater"), 9);
        const QStringList before = bookFacts(in.dm->db());
        const QStringList tables = in.dm->db().tables();
        const QStringList left = in.left();
        in.dm->disconnect();
        // copied counts transfers of customer_lc; the name is lowered before comparing because a
        // server may fold it.
        int copied = 0;
        BookTransfer::afterTable = [&](const QString &table) {
            // The copy that goes aside is the first transfer, the replace the second.
            if (table.toLower() == u"customer_lc" && ++copied == 2)
                throw DbError(QStringLiteral("injected"));
        };
        QString error;
        {
            Restore::Staged staged(archive, in.data);
            QVERIFY2(staged.ok(), qPrintable(staged.error()));
            QVERIFY(staged.apply(&error).isEmpty());
        }
        // The hook is cleared so later transfers run without it.
        BookTransfer::afterTable = nullptr;
        QCOMPARE(copied, 2);
        // The message must start by telling the user the backup could not be written to the
        // server.
        QVERIFY2(error.startsWith(QStringLiteral("无法把备份写入服务器")), qPrintable(error));
        QVERIFY(in.dm->connect());
        QCOMPARE(bookFacts(in.dm->db()), before);
        // The table list must be identical as well, so no half-copied table stays in the database.
        QCOMPARE(in.dm->db().tables(), tables);
        QCOMPARE(in.left(), left);
    }

    // Everything changed after the backup is gone again; every table is as it
    // was, the old data folder is kept aside.
    void goodArchiveRoundTrips()
    {
        Installed in;
        QTemporaryDir target;
        const QStringList before = dumpAll(in.dm->db());
        const QString archive = makeBackup(in, target.path());
        QVERIFY(!archive.isEmpty());
        // The archive holds the book as it was before backuppath was stored.
        const QStringList expected = before;

        Database &db = in.dm->db();
        db.exec(QStringLiteral("delete from customer_lc where 单据编号='QT20260228001'"));
        addVoucher(db, QStringLiteral("2026-3-1"), QStringLiteral("QTlater"), 9);
        CompanyInfo(db).setValue(CompanyInfo::Name, QStringLiteral("改了"));
        const QStringList changed = dumpAll(db);

        Restore::Staged staged(archive, in.data);
        QVERIFY2(staged.ok(), qPrintable(staged.error()));
        // The summary is read from the staged archive before anything is applied: company name,
        // three vouchers, the latest voucher date, and an archive time equal to Now.
        QCOMPARE(staged.summary().companyName, QStringLiteral("顺达商行"));
        QCOMPARE(staged.summary().vouchers, 3);
        QCOMPARE(staged.summary().lastVoucher, QDate(2026, 2, 28));
        QCOMPARE(staged.summary().archived, Now);
        // mainBook is the staged copy of the book, inside the staged folder.
        QVERIFY(QFile::exists(staged.mainBook()));

        in.dm->disconnect();
        QString error;
        const QString aside = staged.apply(&error);
        QVERIFY2(!aside.isEmpty(), qPrintable(error));
        QVERIFY(in.dm->connect());
        QCOMPARE(dumpAll(in.dm->db()), expected);
        QVERIFY(QFile::exists(QDir(in.data).filePath(QStringLiteral("interface.rez"))));

        DataModule old(aside);
        QVERIFY(old.connect());
        QCOMPARE(dumpAll(old.db()), changed);
        old.disconnect();
        QCOMPARE(in.left(), (QStringList{QStringLiteral("data"), QFileInfo(aside).fileName()}));
    }

    // Whatever is wrong with the archive, the data folder stays as it was and
    // nothing is left behind.
    void badArchivesChangeNothing_data()
    {
        // The kinds cover damaged bytes, a wrong password or format, entry names that leave data/,
        // a missing or wrong book, and entries whose size is out of proportion or misstated.
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("not a zip") << "text";
        QTest::newRow("missing") << "missing";
        QTest::newRow("outside data/") << "outside";
        QTest::newRow("climbing out") << "climb";
        QTest::newRow("absolute below data/") << "absolute";
        QTest::newRow("no sdata.dat") << "nosdata";
        QTest::newRow("sdata.dat only in a subfolder") << "deepsdata";
        QTest::newRow("data.dat not a book") << "notbook";
        QTest::newRow("another program's book") << "foreignbook";
        QTest::newRow("damaged book") << "damagedbook";
        QTest::newRow("book name in capitals") << "capitals";
        QTest::newRow("zip bomb") << "bomb";
        QTest::newRow("claims a huge entry") << "claimshuge";
        QTest::newRow("entry bigger than it claims") << "liar";
    }
    void badArchivesChangeNothing()
    {
        QFETCH(QString, kind);
        Installed in;
        QTemporaryDir target;
        QTemporaryDir scratch;
        const QString good = makeBackup(in, target.path());
        QVERIFY(!good.isEmpty());
        in.dm->disconnect();
        // The snapshot leaves out the log, because a refused archive still writes a line to it.
        const QMap<QString, QByteArray> dataBefore = dataFiles(in.data);
        const QStringList leftBefore = in.left();

        const QString book = QDir(in.data).filePath(QStringLiteral("data.dat"));
        const QString server = QDir(in.data).filePath(QStringLiteral("sdata.dat"));
        const QString text = scratch.filePath(QStringLiteral("text"));
        {
            QFile f(text);
            f.open(QIODevice::WriteOnly);
            f.write("hello");
        }
        QString archive = scratch.filePath(QStringLiteral("x.bak"));
        // damaged inverts 64 bytes a third of the way into the file; truncated keeps its first
        // half.
        if (kind == u"damaged" || kind == u"truncated") {
            QFile::copy(good, archive);
            QFile f(archive);
            f.open(QIODevice::ReadWrite);
            if (kind == u"truncated") {
                f.resize(f.size() / 2);
            } else {
                f.seek(f.size() / 3);
                QByteArray b = f.read(64);
                for (char &c : b)
                    c = char(~c);
                f.seek(f.size() / 3);
                f.write(b);
            }
        } else if (kind == u"password") {
            // The same entries as a good backup, encrypted with another password.
            archive = zipOf(archive, {{"data/data.dat", book}, {"data/sdata.dat", server}},
                            QStringLiteral("another"));
        } else if (kind == u"text") {
            archive = text;
        } else if (kind == u"missing") {
            archive = scratch.filePath(QStringLiteral("gone.bak"));
        } else if (kind == u"outside") {
            // outside, climb and absolute each add one entry whose name would land outside data/;
            // the whole archive must be refused, not just that entry.
            archive =
                zipOf(archive, {{"data/data.dat", book}, {"data/sdata.dat", server}, {"evil.sh", text}});
        } else if (kind == u"climb") {
            archive = zipOf(
                archive, {{"data/data.dat", book}, {"data/sdata.dat", server}, {"data/../../evil.sh", text}});
        } else if (kind == u"absolute") {
            // Would land beside the data folder.
            archive = zipOf(archive, {{"data/data.dat", book},
                                      {"data/sdata.dat", server},
                                      {"data/" + in.program.filePath("evil.sh"), text}});
        } else if (kind == u"nosdata") {
            archive = zipOf(archive, {{"data/data.dat", book}});
        } else if (kind == u"deepsdata") {
            // sdata.dat is present, but only below data/old, which must not count.
            archive = zipOf(archive, {{"data/data.dat", book}, {"data/old/sdata.dat", server}});
        } else if (kind == u"notbook") {
            // notbook gives plain text as the book; foreignbook puts sdata.dat where data.dat
            // belongs.
            archive = zipOf(archive, {{"data/data.dat", text}, {"data/sdata.dat", server}});
        } else if (kind == u"foreignbook") {
            archive = zipOf(archive, {{"data/data.dat", server}, {"data/sdata.dat", server}});
        } else if (kind == u"damagedbook") {
            const QString broken = scratch.filePath(QStringLiteral("broken.dat"));
            QFile::copy(book, broken);
            QFile f(broken);
            f.open(QIODevice::ReadWrite);
            // Scribble over a page in the middle of the file, header left intact.
            const qint64 page = 4096;
            // Integer division picks a page boundary near the middle: for a 40-page file, 40 / 2 =
            // 20, so page 20 is overwritten and page 0, the header, is left as it is.
            f.seek(page * (f.size() / page / 2));
            f.write(QByteArray(int(page), '\xee'));
            f.close();
            archive = zipOf(archive, {{"data/data.dat", broken}, {"data/sdata.dat", server}});
        } else if (kind == u"capitals") {
            // Names are matched exactly, so DATA.DAT does not stand in for data.dat.
            archive = zipOf(archive, {{"data/DATA.DAT", book}, {"data/sdata.dat", server}});
        } else if (kind == u"bomb") {
            // 300 MB of zeros in a few hundred KB: beyond what any archive may
            // unpack to without being in proportion.
            ZipArchive::WriteOptions o;
            o.password = Backup::Password;
            o.level = 1;
            // 300 << 20 is 314,572,800 bytes of zeros; the archive must still come out under 2 <<
            // 20, 2,097,152 bytes.
            const QString junk = zeros(scratch.filePath(QStringLiteral("junk")), qint64(300) << 20);
            QVERIFY(ZipArchive::write(
                archive, {{"data/data.dat", book}, {"data/sdata.dat", server}, {"data/junk.bin", junk}}, o));
            QVERIFY(QFileInfo(archive).size() < (qint64(2) << 20));
        } else if (kind == u"claimshuge" || kind == u"liar") {
            // liar stores 8 << 20, 8,388,608 bytes, but will claim 100; claimshuge stores 1000
            // bytes but will claim 3,000,000,000.
            const bool liar = kind == u"liar";
            const QString content = zeros(scratch.filePath(QStringLiteral("content")), liar ? 8 << 20 : 1000);
            archive = zipOf(
                archive, {{"data/data.dat", book}, {"data/sdata.dat", server}, {"data/misc.rez", content}});
            // The script rewrites both size fields of data/misc.rez and prints ok when done.
            QCOMPARE(python(QLatin1String(ClaimScript),
                            {archive, QStringLiteral("data/misc.rez"),
                             liar ? QStringLiteral("100") : QStringLiteral("3000000000")}),
                     QStringLiteral("ok"));
        }
        QVERIFY(!archive.isEmpty());

        {
            Restore::Staged staged(archive, in.data);
            QVERIFY(!staged.ok());
            QVERIFY(!staged.error().isEmpty());
            // What the archiver and the file system say in English goes to
            // the log; the user reads Chinese, file names and sizes aside.
            QString shown = staged.error();
            // File names, the archive path and the unit MB are removed first; after that no Latin
            // letter may remain in what the user sees.
            for (const QString &name : {QDir::toNativeSeparators(archive), QStringLiteral("sdata.dat"),
                                        QStringLiteral("data.dat"), QStringLiteral(" MB")})
                shown.remove(name);
            QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                     qPrintable(staged.error()));
            // The log must name the archive after "restore ", so the English details end up there.
            QVERIFY(logText(in.data).contains(QStringLiteral("restore ") + archive));
            QString error;
            // apply on a refused stage must fail as well, and say why.
            QVERIFY(staged.apply(&error).isEmpty());
            QVERIFY(!error.isEmpty());
        }
        // These checks run after staged is destroyed, so its work files must be gone as well.
        QCOMPARE(dataFiles(in.data), dataBefore);
        QCOMPARE(in.left(), leftBefore);
    }

    // A disk that fills up while the archive is unpacked leaves nothing behind.
    void fullDiskWhileUnpacking()
    {
        Installed in;
        QTemporaryDir target;
        // 400 more vouchers in one transaction make data.dat larger than 64 KB, so unpacking it
        // cannot fit under the child's file size limit.
        in.dm->db().transaction([&] {
            for (int i = 0; i < 400; ++i)
                addVoucher(in.dm->db(), QStringLiteral("2026-3-1"), QStringLiteral("QT%1").arg(i), i);
        });
        const QString archive = makeBackup(in, target.path());
        QVERIFY(!archive.isEmpty());
        in.dm->disconnect();
        const qint64 book = QFileInfo(QDir(in.data).filePath(QStringLiteral("data.dat"))).size();
        QVERIFY(book > 64 * 1024);
        const QMap<QString, QByteArray> before = dataFiles(in.data);
        const QStringList left = in.left();

        // The restore runs in a forked child, so the file size limit applies only there; the
        // parent then checks the exit code and the folders.
        const pid_t child = fork();
        if (child == 0) {
            // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
            // child.
            signal(SIGXFSZ, SIG_IGN);
            // 64 * 1024 bytes, soft and hard, for any file the child writes.
            const rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            bool ok;
            {
                Restore::Staged staged(archive, in.data);
                ok = staged.ok();
            }
            // Staged is destroyed at the end of its scope before _exit, so its cleanup runs; _exit
            // then skips the test framework's teardown, which belongs to the parent.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Exit code 1 means staging reported failure instead of crashing.
        QCOMPARE(WEXITSTATUS(status), 1);
        QCOMPARE(dataFiles(in.data), before);
        QCOMPARE(in.left(), left);
    }

    void archiveWithoutCommentTakesTheNewestEntry()
    {
        Installed in;
        in.dm->disconnect();
        QTemporaryDir scratch;
        // This archive comes from zipOf, not Backup::run; its time is expected to come from the
        // newest entry, data.dat, within two seconds, the resolution of zip timestamps.
        const QString archive = zipOf(scratch.filePath(QStringLiteral("plain.zip")),
                                      {{"data/data.dat", QDir(in.data).filePath("data.dat")},
                                       {"data/sdata.dat", QDir(in.data).filePath("sdata.dat")}});
        Restore::Staged staged(archive, in.data);
        QVERIFY2(staged.ok(), qPrintable(staged.error()));
        const QDateTime modified = QFileInfo(QDir(in.data).filePath("data.dat")).lastModified();
        QVERIFY(qAbs(staged.summary().archived.secsTo(modified)) <= 2);
    }

    // Only the books, the resources and the logo come back, under their exact
    // names; what earlier versions archived besides stays in the archive.
    void onlyTheFilesOfABackupAreRestored()
    {
        Installed in;
        in.dm->disconnect();
        QTemporaryDir scratch;
        const QString text = scratch.filePath(QStringLiteral("text"));
        writeFile(text, "x");
        const QDir data(in.data);
        // Beside the books come look-alikes: names in capitals, lock, log and compaction
        // leftovers, an unknown file and a subfolder; none may come back.
        const QString archive = zipOf(scratch.filePath(QStringLiteral("old.bak")),
                                      {{"data/data.dat", data.filePath("data.dat")},
                                       {"data/sdata.dat", data.filePath("sdata.dat")},
                                       {"data/misc.rez", text},
                                       {"data/logo.png", text},
                                       {"data/LOGO.PNG", text},
                                       {"data/Misc.REZ", text},
                                       {"data/dunvell.lock", text},
                                       {"data/dunvell.log", text},
                                       {"data/data.dat.compact", text},
                                       {"data/junk.bin", text},
                                       {"data/sub/note.txt", text}});
        Restore::Staged staged(archive, in.data);
        QVERIFY2(staged.ok(), qPrintable(staged.error()));
        QString error;
        const QString aside = staged.apply(&error);
        QVERIFY2(!aside.isEmpty(), qPrintable(error));
        // interface.rez was not in this archive but is still in the result, so it is carried over
        // from the old data folder.
        QCOMPARE(entries(in.data),
                 (QStringList{"data.dat", "interface.rez", "logo.png", "misc.rez", "sdata.dat"}));
        QCOMPARE(in.left(), (QStringList{QStringLiteral("data"), QFileInfo(aside).fileName()}));
    }

    // The second move fails: the first is undone, the journal goes, and the
    // data folder is as it was.
    void aFailedMovePutsTheDataBack()
    {
        Installed in;
        QTemporaryDir target;
        const QString archive = makeBackup(in, target.path());
        QVERIFY(!archive.isEmpty());
        in.dm->disconnect();
        const QMap<QString, QByteArray> before = dataFiles(in.data);
        const QStringList left = in.left();
        {
            Restore::Staged staged(archive, in.data);
            QVERIFY2(staged.ok(), qPrintable(staged.error()));
            // With the staged folder removed, moving it in fails after the old data has already
            // gone aside.
            QVERIFY(QDir(QFileInfo(staged.mainBook()).absolutePath()).removeRecursively());
            QString error;
            QVERIFY(staged.apply(&error).isEmpty());
            // The exact message says the restored data could not be put in place because a file or
            // folder does not exist, and that the data is unchanged.
            QCOMPARE(error, QStringLiteral("无法放入恢复的数据（文件或文件夹不存在），数据没有改变。"));
            QVERIFY(!RestoreJournal::isPending(in.data));
        }
        QCOMPARE(dataFiles(in.data), before);
        QCOMPARE(in.left(), left);
    }

    // A restore in the same second as the one before keeps both old folders.
    void asideNamesDoNotMeet()
    {
        Installed in;
        QTemporaryDir target;
        const QString archive = makeBackup(in, target.path());
        QVERIFY(!archive.isEmpty());
        in.dm->disconnect();
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        // Aside names for now and the next three seconds are taken beforehand, each with a marker
        // file; apply must choose another name and leave all four untouched.
        for (int s = 0; s < 4; ++s) {
            taken << Restore::asideFolder(in.data, now.addSecs(s));
            writeFile(QDir(taken.last()).filePath(QStringLiteral("data.dat")), "earlier");
        }
        Restore::Staged staged(archive, in.data);
        QVERIFY2(staged.ok(), qPrintable(staged.error()));
        QString error;
        const QString aside = staged.apply(&error);
        QVERIFY2(!aside.isEmpty(), qPrintable(error));
        QVERIFY(!taken.contains(aside));
        for (const QString &t : std::as_const(taken))
            QCOMPARE(bytes(QDir(t).filePath(QStringLiteral("data.dat"))), QByteArray("earlier"));
        QVERIFY(QFileInfo::exists(QDir(aside).filePath(QStringLiteral("interface.rez"))));
    }

    // Not enough room for what the archive holds: refused before anything
    // is unpacked, in words the user understands.
    void noRoomNoRestore()
    {
        Installed in;
        QTemporaryDir target;
        const QString archive = makeBackup(in, target.path());
        QVERIFY(!archive.isEmpty());
        in.dm->disconnect();
        const QMap<QString, QByteArray> before = dataFiles(in.data);
        const QStringList left = in.left();
        Restore::Limits limits;
        QString askedAbout;
        // freeSpace reports the free bytes of a folder; 4096 is far below what the archive needs,
        // so staging is refused before unpacking.
        limits.freeSpace = [&](const QString &folder) {
            askedAbout = folder;
            return qint64(4096);
        };
        {
            Restore::Staged staged(archive, in.data, {}, limits);
            QVERIFY(!staged.ok());
            QVERIFY2(staged.error().startsWith(QStringLiteral("磁盘空间不足")), qPrintable(staged.error()));
            // The folder asked about lies inside the work folder, where the archive would be
            // unpacked.
            QVERIFY(askedAbout.startsWith(WorkFiles::folder(in.data) + u'/'));
        }
        QCOMPARE(dataFiles(in.data), before);
        QCOMPARE(in.left(), left);
        // With room it goes through.
        limits.freeSpace = [](const QString &) { return qint64(1) << 40; };
        Restore::Staged staged(archive, in.data, {}, limits);
        QVERIFY2(staged.ok(), qPrintable(staged.error()));
    }

    // The two moves of a restore, cut off at each point: the next start
    // finishes the restore or undoes it and says so once; no work file stays.
    void interruptedSwapIsResolved_data()
    {
        QTest::addColumn<QString>("state");   // which folders exist besides the journal
        QTest::addColumn<QByteArray>("book"); // what data/data.dat holds afterwards
        QTest::addColumn<bool>("asideKept");
        QTest::addColumn<QString>("says");
        // Data and staged exist but nothing went aside yet, so the restore is undone and the old
        // book stays.
        QTest::newRow("before the first move")
            << "data staged" << QByteArray("old") << false << "数据没有改变";
        // The old data is aside and the staged copy is still waiting, so the restore is completed
        // and the aside folder kept.
        QTest::newRow("after the first move")
            << "aside staged" << QByteArray("new") << true << "现在已经完成";
        // Both moves are done; only the journal remains to be dealt with.
        QTest::newRow("after the second move") << "data=new aside" << QByteArray("new") << true << "已经完成";
        // Only the aside folder exists, so the old data is moved back.
        QTest::newRow("restored copy lost") << "aside" << QByteArray("old") << false << "原来的数据已经放回";
        // The journal has no aside folder because there was no data folder before; the staged copy
        // is simply put in place.
        QTest::newRow("no data folder before")
            << "staged noaside" << QByteArray("new") << false << "现在已经完成";
    }
    void interruptedSwapIsResolved()
    {
        QFETCH(QString, state);
        QFETCH(QByteArray, book);
        QFETCH(bool, asideKept);
        QFETCH(QString, says);
        QTemporaryDir program;
        const QString data = program.filePath(QStringLiteral("data"));
        const QString aside = Restore::asideFolder(data, Now);
        // A staged folder inside the work folder, laid out the way a restore lays it out.
        const QString staged =
            QDir(WorkFiles::folder(data)).filePath(QStringLiteral("restore-Qw3rTy9uIo/data"));
        // Each word of state creates a folder with its marker: data holds old, data=new holds new,
        // aside holds old and staged holds new; noaside only changes the journal.
        const QStringList folders = state.split(u' ');
        if (folders.contains(QStringLiteral("data")))
            writeFile(QDir(data).filePath(QStringLiteral("data.dat")), "old");
        if (folders.contains(QStringLiteral("data=new")))
            writeFile(QDir(data).filePath(QStringLiteral("data.dat")), "new");
        if (folders.contains(QStringLiteral("aside")))
            writeFile(QDir(aside).filePath(QStringLiteral("data.dat")), "old");
        if (folders.contains(QStringLiteral("staged")))
            writeFile(QDir(staged).filePath(QStringLiteral("data.dat")), "new");
        {
            RestoreJournal::Writer journal(data);
            QVERIFY(journal.begin(
                {data, folders.contains(QStringLiteral("noaside")) ? QString() : aside, staged}));
            // Gone without finish(), as a killed restore is.
        }
        FakeDialogs dialogs;
        Startup::finishInterruptedWork(data, dialogs);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.lastMessage().contains(says), qPrintable(dialogs.lastMessage()));
        // The aside path appears in the message exactly when the old data was kept aside.
        QCOMPARE(dialogs.lastMessage().contains(QDir::toNativeSeparators(aside)), asideKept);
        QCOMPARE(bytes(QDir(data).filePath(QStringLiteral("data.dat"))), book);
        QStringList expected{QStringLiteral("data")};
        if (asideKept)
            expected << QFileInfo(aside).fileName();
        // Only data and, when it was kept, the aside folder remain in the program folder.
        QCOMPARE(entries(program.path()), expected);
        // Said once: the next start finds nothing to do.
        Startup::finishInterruptedWork(data, dialogs);
        QCOMPARE(dialogs.messages.size(), 1);
    }

    // Between the two moves there is no data folder; the start must find
    // the restore there, not choose or lay out another book.
    void aPendingRestoreKeepsItsDataFolder_data()
    {
        QTest::addColumn<bool>("portable");
        QTest::newRow("beside the program") << true;
        QTest::newRow("in the user's folder") << false;
    }
    void aPendingRestoreKeepsItsDataFolder()
    {
        QFETCH(bool, portable);
        QTemporaryDir program;
        QTemporaryDir user;
        const QString bin = program.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        // A template book in the share folder gives prepare a book it could lay out; it must not
        // use it.
        writeFile(program.filePath(QStringLiteral("share/dunvell/data/data.dat")), "template");
        const QString books = user.filePath(QStringLiteral("dunvell"));
        // portable puts the data folder beside the binary; otherwise the user's dunvell folder is
        // the data folder.
        const QString data = portable ? QDir(bin).filePath(QStringLiteral("data")) : books;
        const QString aside = Restore::asideFolder(data, Now);
        const QString staged =
            QDir(WorkFiles::folder(data)).filePath(QStringLiteral("restore-Qw3rTy9uIo/data"));
        writeFile(QDir(aside).filePath(QStringLiteral("data.dat")), "old");
        writeFile(QDir(staged).filePath(QStringLiteral("data.dat")), "new");
        {
            RestoreJournal::Writer journal(data);
            QVERIFY(journal.begin({data, aside, staged}));
        }
        // prepare must pick the journal's data folder even though it does not exist yet, and
        // create neither it nor the user folder.
        const DataLocation::Choice choice = DataLocation::prepare(bin, books);
        QCOMPARE(choice.dataFolder, data);
        QCOMPARE(choice.portable, portable);
        QVERIFY(!QFileInfo::exists(data));
        QVERIFY(!QFileInfo::exists(books));
        FakeDialogs dialogs;
        Startup::finishInterruptedWork(choice.dataFolder, dialogs);
        QCOMPARE(bytes(QDir(data).filePath(QStringLiteral("data.dat"))), QByteArray("new"));
    }

    // A restore that is running holds its journal: nothing is touched.
    void aRunningRestoreIsLeftAlone()
    {
        QTemporaryDir program;
        const QString data = program.filePath(QStringLiteral("data"));
        const QString aside = Restore::asideFolder(data, Now);
        const QString staged =
            QDir(WorkFiles::folder(data)).filePath(QStringLiteral("restore-Qw3rTy9uIo/data"));
        writeFile(QDir(aside).filePath(QStringLiteral("data.dat")), "old");
        writeFile(QDir(staged).filePath(QStringLiteral("data.dat")), "new");
        // The writer stays alive, holding the journal, while recover and sweep run.
        RestoreJournal::Writer journal(data);
        QVERIFY(journal.begin({data, aside, staged}));
        const RestoreJournal::Recovery r = RestoreJournal::recover(data);
        // Busy means recover found the journal held; it changes nothing and has no message.
        QCOMPARE(r.outcome, RestoreJournal::Recovery::Outcome::Busy);
        QVERIFY(r.message.isEmpty());
        // sweep removes no work file while the journal is held.
        QCOMPARE(WorkFiles::sweep(data), 0);
        QVERIFY(!QFileInfo::exists(data));
        QCOMPARE(bytes(QDir(staged).filePath(QStringLiteral("data.dat"))), QByteArray("new"));
    }

    // The command line finishes it as well, whatever the command, and says so
    // on standard error.
    void commandLineFinishesAnInterruptedRestore()
    {
        Installed in;
        in.dm->disconnect();
        const QString aside = Restore::asideFolder(in.data, Now);
        const QString staged =
            QDir(WorkFiles::folder(in.data)).filePath(QStringLiteral("restore-Qw3rTy9uIo/data"));
        // Sets up the state after the first move by hand: the real data folder is renamed aside
        // and copies of its files are staged.
        QDir().mkpath(QFileInfo(staged).absolutePath());
        QVERIFY(QDir().rename(in.data, aside));
        QDir().mkpath(staged);
        for (const QString &f :
             {QStringLiteral("data.dat"), QStringLiteral("sdata.dat"), QStringLiteral("interface.rez")})
            QVERIFY(QFile::copy(QDir(aside).filePath(f), QDir(staged).filePath(f)));
        {
            RestoreJournal::Writer journal(in.data);
            QVERIFY(journal.begin({in.data, aside, staged}));
        }
        // Any command would do; check is used here.
        const QString said = cliErrors([&] {
            return Cli::check({QStringLiteral("check"), QStringLiteral("--data"), in.data});
        });
        // The message says the last data restore was interrupted and has now been completed.
        QVERIFY2(said.contains(QStringLiteral("上次的数据恢复被中断，现在已经完成")), qPrintable(said));
        QVERIFY(QFileInfo::exists(QDir(in.data).filePath(QStringLiteral("data.dat"))));
        // The journal file is gone from the work folder.
        QVERIFY(!QFileInfo::exists(QDir(WorkFiles::folder(in.data)).filePath(RestoreJournal::FileName)));
    }

    void asideName()
    {
        // The aside name is the data folder's path followed by -before-restore- and Now written as
        // year-month-day and hour-minute-second digits.
        QCOMPARE(Restore::asideFolder(QStringLiteral("/opt/dunvell/data"), Now),
                 QStringLiteral("/opt/dunvell/data-before-restore-20260310-183005"));
    }
};

QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
