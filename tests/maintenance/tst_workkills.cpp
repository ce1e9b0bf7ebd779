/*
 * Runs in two roles chosen by main: with "--work" the binary is a child that loops one kind of
 * maintenance until killed, otherwise it runs the test slot. The slot builds a book with 300
 * vouchers, archives it as the restore source, then adds 100 more. It then starts children in
 * turn, waits for each one's "ready" line, lets it work for a random 1 to 80 ms and kills it.
 * After each kill it runs the startup recovery, and leftovers checks for stray files, database
 * integrity and a voucher count matching one of the two snapshots.
 */
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>

#include "maintenance/backup.h"
#include "maintenance/compaction.h"
#include "maintenance/restore.h"
#include "maintenance/workfiles.h"
#include "maintenancefixture.h"
#include "home/startup.h"
#include "store/bookfactory.h"
#include "store/booklock.h"
#include "store/datamodule.h"
#include "store/files.h"
#include "support/fakedialogs.h"

using namespace MaintenanceFixture;

// Kills backups, restores and compactions at random moments; after each kill
// the next start must leave no work file anywhere and a whole book.
namespace {
enum Kind { BackupKind, RestoreKind, CompactKind };
// Indexed by k % 3 in the slot, so kinds rotate backup, restore, compact; each string must match a
// comparison in worker.
const char *const KindNames[] = {"backup", "restore", "compact"};

// The flush matters because stdout to a pipe is block buffered; without it the parent's
// waitForReadyRead times out and that kill is not counted as landed.
void ready()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// The child: one kind of work over and over until it is killed.
int worker(const QString &kind, const QString &data, const QString &backups, const QString &archive)
{
    if (kind == u"backup") {
        Backup::Options o;
        o.dataFolder = data;
        o.folder = backups;
        o.kept = 2;
        ready();
        for (;;)
            Backup::make(o);
    }
    if (kind == u"restore") {
        ready();
        for (;;) {
            // The lock is taken again on every pass; while someone else holds it the loop just
            // retries, so a restore is only staged and applied under a held lock.
            BookLock lock(data);
            if (lock.acquire() != BookLock::State::Held)
                continue;
            Restore::Staged staged(archive, data);
            QString why;
            if (staged.ok())
                staged.apply(&why);
        }
    }
    if (kind == u"compact") {
        DataModule dm(data);
        // Exit code 3 means the book would not open and 2 means an unknown kind; the parent kills
        // without reading either.
        if (!dm.connect())
            return 3;
        ready();
        for (;;)
            Compaction::compact(dm);
    }
    return 2;
}

QStringList entries(const QString &folder)
{
    QStringList l =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    l.sort();
    return l;
}

// Counts the rows of customer_lc through the alias n.
qint64 vouchers(Database &db)
{
    return db.selectOne(QStringLiteral("select count(*) as n from customer_lc")).integer(QStringLiteral("n"));
}

// What is wrong after the start that follows a kill; empty when all is well.
QStringList leftovers(const QString &root, const QString &data, const QString &backups, const QString &temp,
                      const QList<qint64> &counts)
{
    QStringList out;
    // Allowed at the root: the three folders, the source archive and restore's aside folders, such
    // as data-before-restore-20260310-183005 or the same name with a -2 suffix.
    static const QRegularExpression RootNames(
        QStringLiteral("^(data|backups|temp|source\\.bak|data-before-restore-\\d{8}-\\d{6}(-\\d+)?)$"));
    for (const QString &name : entries(root))
        if (!RootNames.match(name).hasMatch())
            out << QStringLiteral("beside the data folder: ") + name;
    // SQLite's own companions of the books are its business, not leftovers.
    static const QRegularExpression DataNames(QStringLiteral(
        "^(s?data\\.dat(-wal|-shm|-journal)?|interface\\.rez|dunvell\\.lock|dunvell\\.log(\\.\\d)?)$"));
    for (const QString &name : entries(data))
        if (!DataNames.match(name).hasMatch())
            out << QStringLiteral("in the data folder: ") + name;
    // Only finished archives pass, backup.bak or backup-YYYYMMDD-HHMMSS.bak; a .part file or
    // libzip's temporary beside it is reported.
    static const QRegularExpression BackupNames(QStringLiteral("^backup(-\\d{8}-\\d{6})?\\.bak$"));
    for (const QString &name : entries(backups))
        if (!BackupNames.match(name).hasMatch())
            out << QStringLiteral("in the backup folder: ") + name;
    // Every entry here is a leftover, because each child's TMPDIR points at this folder.
    for (const QString &name : entries(temp))
        out << QStringLiteral("in the temporary folder: ") + name;

    DataModule dm(data);
    QString why;
    if (!dm.connect(&why))
        return out << QStringLiteral("book does not open: ") + why;
    for (Database *db : {&dm.db(), &dm.serverDb()}) {
        const QString check =
            db->selectOne(QStringLiteral("pragma integrity_check")).record().value(0).toString();
        if (check != u"ok")
            out << QStringLiteral("integrity_check: ") + check;
    }
    // The count must equal a snapshot: the one in the restore source, or the later one with 100
    // more. Any other number means the book is partly old and partly new.
    if (!counts.contains(vouchers(dm.db())))
        out << QStringLiteral("%1 vouchers").arg(vouchers(dm.db()));
    return out;
}
} // namespace

class TestWorkKills : public QObject {
    Q_OBJECT
private slots:
    void killedWorkLeavesNothingBehind()
    {
        // Defaults to 45 kills when the variable is unset or not positive, which is 15 of each
        // kind.
        const int kills = qEnvironmentVariableIntValue("DUNVELL_WORK_KILLS") > 0
                              ? qEnvironmentVariableIntValue("DUNVELL_WORK_KILLS")
                              : 45;
        QTemporaryDir root;
        const QString data = root.filePath(QStringLiteral("data"));
        const QString backups = root.filePath(QStringLiteral("backups"));
        const QString temp = root.filePath(QStringLiteral("temp"));
        const QString archive = root.filePath(QStringLiteral("source.bak"));
        QVERIFY(BookFactory::createDataFolder(data));
        QVERIFY(QDir().mkpath(backups));
        QVERIFY(QDir().mkpath(temp));
        {
            QFile rez(QDir(data).filePath(Files::InterfaceArchive));
            QVERIFY(rez.open(QIODevice::WriteOnly));
            rez.write("skin");
        }
        QList<qint64> counts;
        {
            DataModule dm(data);
            QVERIFY(dm.connect());
            dm.db().transaction([&] {
                for (int i = 0; i < 300; ++i)
                    addVoucher(dm.db(), QStringLiteral("2026-3-1"), QStringLiteral("QT%1").arg(i), i);
            });
            Backup::Options o;
            o.dataFolder = data;
            // kept = 0 with the root as the backup folder; the archive is then renamed to
            // source.bak, which the restore children stage from and RootNames allows.
            o.folder = root.path();
            o.kept = 0;
            const Backup::Result r = Backup::make(o);
            QVERIFY2(r.ok, qPrintable(r.error));
            QVERIFY(QFile::rename(r.archive, archive));
            counts << vouchers(dm.db());
            dm.db().transaction([&] {
                for (int i = 0; i < 100; ++i)
                    addVoucher(dm.db(), QStringLiteral("2026-3-2"), QStringLiteral("QL%1").arg(i), i);
            });
            counts << vouchers(dm.db());
        }

        // A fixed seed gives the same sleep sequence on every run, so a failing kill can be
        // repeated.
        QRandomGenerator rng(20261213);
        QElapsedTimer clock;
        clock.start();
        int landed = 0, violated = 0, resumed = 0;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp);
        for (int k = 0; k < kills; ++k) {
            const QString kind = QLatin1String(KindNames[k % 3]);
            QProcess child;
            child.setProcessEnvironment(env);
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments({QStringLiteral("--work"), kind, data, backups, archive});
            child.start();
            QVERIFY(child.waitForStarted());
            // landed counts only children that reached their loop; the final QCOMPARE needs every
            // one of them to, so a kill before "ready" fails the test.
            if (child.waitForReadyRead(10000) && child.readAll().contains("ready"))
                ++landed;
            QThread::usleep(rng.bounded(1000, 80000));
            child.kill();
            QVERIFY(child.waitForFinished(10000));

            FakeDialogs dialogs;
            Startup::finishInterruptedWork(data, dialogs);
            // Each message from the recovery is counted as one restore completed at start.
            resumed += int(dialogs.messages.size());
            const QStringList v = leftovers(root.path(), data, backups, temp, counts);
            if (!v.isEmpty()) {
                ++violated;
                qWarning("kill %d (%s): %s", k + 1, qPrintable(kind),
                         qPrintable(v.join(QStringLiteral("; "))));
            }
            // The old data a restore keeps aside is the user's, not a leftover;
            // it goes here only to keep the run small.
            for (const QString &name : entries(root.path()))
                if (name.startsWith(QStringLiteral("data-before-restore-")))
                    QDir(root.filePath(name)).removeRecursively();
        }
        qInfo("kills %d (%d while working), restores resolved at the next start %d, violations %d, %lld ms",
              kills, landed, resumed, violated, clock.elapsed());
        QCOMPARE(violated, 0);
        QCOMPARE(landed, kills);
    }
};

int main(int argc, char **argv)
{
    // Six arguments: the program, --work, the kind, the data folder, the backup folder and the
    // source archive.
    if (argc == 6 && qstrcmp(argv[1], "--work") == 0) {
        QCoreApplication app(argc, argv);
        return worker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                      QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    // Without --work the binary runs the test slot; the slot launches this same file as each
    // child.
    QCoreApplication app(argc, argv);
    TestWorkKills test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_workkills.moc"
