#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "maintenance/backup.h"
#include "maintenance/restore.h"
#include "maintenancefixture.h"
#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "store/ziparchive.h"

using namespace MaintenanceFixture;

namespace {
const QDateTime Now(QDate(2026, 3, 10), QTime(18, 30, 5));

// A program folder with its data folder, a book with a few vouchers and the
// interface archive.
struct Installed {
    QTemporaryDir program;
    QString data;
    std::unique_ptr<DataModule> dm;
    Installed()
    {
        data = program.filePath(QStringLiteral("data"));
        BookFactory::createDataFolder(data);
        QFile f(QDir(data).filePath(QStringLiteral("interface.rez")));
        f.open(QIODevice::WriteOnly);
        f.write("skin");
        f.close();
        dm = std::make_unique<DataModule>(data);
        dm->connect();
        Database &db = dm->db();
        addVoucher(db, QStringLiteral("2026-1-5"), QStringLiteral("QT20260105001"), 100.5);
        addVoucher(db, QStringLiteral("2026-2-28"), QStringLiteral("QT20260228001"), 7);
        addVoucher(db, QStringLiteral("2026-2-3"), QStringLiteral("QT20260203001"), 3);
        CompanyInfo(db).setValue(CompanyInfo::Name, QStringLiteral("顺达商行"));
        db.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,pro) values('甲','A1','22','det')"));
    }
    QStringList left() const
    {
        QStringList l = QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        l.sort();
        return l;
    }
};

QString makeBackup(Installed &in, const QString &folder)
{
    const Backup::Result r = Backup::run(in.dm->db(), in.data, folder, {}, Now);
    return r.ok ? r.archive : QString();
}

// An archive of folder under names of our choosing.
QString zipOf(const QString &archive, const QList<ZipArchive::Entry> &entries,
              const QString &password = Backup::Password)
{
    ZipArchive::WriteOptions o;
    o.password = password;
    return ZipArchive::write(archive, entries, o) ? archive : QString();
}
} // namespace

class TestRestore : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(staged.summary().companyName, QStringLiteral("顺达商行"));
        QCOMPARE(staged.summary().vouchers, 3);
        QCOMPARE(staged.summary().lastVoucher, QDate(2026, 2, 28));
        QCOMPARE(staged.summary().archived, Now);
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
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("not a zip") << "text";
        QTest::newRow("outside data/") << "outside";
        QTest::newRow("climbing out") << "climb";
        QTest::newRow("absolute below data/") << "absolute";
        QTest::newRow("no sdata.dat") << "nosdata";
        QTest::newRow("sdata.dat only in a subfolder") << "deepsdata";
        QTest::newRow("data.dat not a book") << "notbook";
        QTest::newRow("another program's book") << "foreignbook";
        QTest::newRow("damaged book") << "damagedbook";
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
        const QMap<QString, QByteArray> dataBefore = fingerprint(in.data);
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
            archive = zipOf(archive, {{"data/data.dat", book}, {"data/sdata.dat", server}},
                            QStringLiteral("another"));
        } else if (kind == u"text") {
            archive = text;
        } else if (kind == u"outside") {
            archive = zipOf(archive, {{"data/data.dat", book}, {"data/sdata.dat", server},
                                      {"evil.sh", text}});
        } else if (kind == u"climb") {
            archive = zipOf(archive, {{"data/data.dat", book}, {"data/sdata.dat", server},
                                      {"data/../../evil.sh", text}});
        } else if (kind == u"absolute") {
            // Would land beside the data folder.
            archive = zipOf(archive, {{"data/data.dat", book}, {"data/sdata.dat", server},
                                      {"data/" + in.program.filePath("evil.sh"), text}});
        } else if (kind == u"nosdata") {
            archive = zipOf(archive, {{"data/data.dat", book}});
        } else if (kind == u"deepsdata") {
            archive = zipOf(archive, {{"data/data.dat", book}, {"data/old/sdata.dat", server}});
        } else if (kind == u"notbook") {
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
            f.seek(page * (f.size() / page / 2));
            f.write(QByteArray(int(page), '\xee'));
            f.close();
            archive = zipOf(archive, {{"data/data.dat", broken}, {"data/sdata.dat", server}});
        }
        QVERIFY(!archive.isEmpty());

        {
            Restore::Staged staged(archive, in.data);
            QVERIFY(!staged.ok());
            QVERIFY(!staged.error().isEmpty());
            QString error;
            QVERIFY(staged.apply(&error).isEmpty());
            QVERIFY(!error.isEmpty());
        }
        QCOMPARE(fingerprint(in.data), dataBefore);
        QCOMPARE(in.left(), leftBefore);
    }

    // A disk that fills up while the archive is unpacked leaves nothing behind.
    void fullDiskWhileUnpacking()
    {
        Installed in;
        QTemporaryDir target;
        in.dm->db().transaction([&] {
            for (int i = 0; i < 400; ++i)
                addVoucher(in.dm->db(), QStringLiteral("2026-3-1"), QStringLiteral("QT%1").arg(i), i);
        });
        const QString archive = makeBackup(in, target.path());
        QVERIFY(!archive.isEmpty());
        in.dm->disconnect();
        const qint64 book = QFileInfo(QDir(in.data).filePath(QStringLiteral("data.dat"))).size();
        QVERIFY(book > 64 * 1024);
        const QMap<QString, QByteArray> before = fingerprint(in.data);
        const QStringList left = in.left();

        const pid_t child = fork();
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            bool ok;
            {
                Restore::Staged staged(archive, in.data);
                ok = staged.ok();
            }
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);
        QCOMPARE(fingerprint(in.data), before);
        QCOMPARE(in.left(), left);
    }

    void archiveWithoutCommentTakesTheNewestEntry()
    {
        Installed in;
        in.dm->disconnect();
        QTemporaryDir scratch;
        const QString archive = zipOf(scratch.filePath(QStringLiteral("plain.zip")),
                                      {{"data/data.dat", QDir(in.data).filePath("data.dat")},
                                       {"data/sdata.dat", QDir(in.data).filePath("sdata.dat")}});
        Restore::Staged staged(archive, in.data);
        QVERIFY2(staged.ok(), qPrintable(staged.error()));
        const QDateTime modified = QFileInfo(QDir(in.data).filePath("data.dat")).lastModified();
        QVERIFY(qAbs(staged.summary().archived.secsTo(modified)) <= 2);
    }

    void asideName()
    {
        QCOMPARE(Restore::asideFolder(QStringLiteral("/opt/dunvell/data"), Now),
                 QStringLiteral("/opt/dunvell/data-before-restore-20260310-183005"));
    }
};

QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
