#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

#include "maintenance/restorejournal.h"
#include "maintenance/workfiles.h"
#include "home/startup.h"
#include "support/fakedialogs.h"

namespace {
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QStringList entries(const QString &folder)
{
    QStringList l =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    l.sort();
    return l;
}

// An item made by a process that then dies without cleaning up, as a killed
// backup does: its book copy, its partial archive and libzip's temporary.
QString killedItem(const QString &data, const QString &backups)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QString();
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipe[0]);
        WorkFiles::Item item(data, QStringLiteral("backup"));
        QFile copy(item.filePath(QStringLiteral("data.dat")));
        copy.open(QIODevice::WriteOnly);
        copy.write(QByteArray(4096, 'b'));
        copy.close();
        const QString part = item.partial(backups, QStringLiteral("backup.bak"));
        QFile(part).open(QIODevice::WriteOnly);
        QFile(part + QStringLiteral(".Xy12Zq")).open(QIODevice::WriteOnly);
        const QByteArray name = item.name().toUtf8();
        const ssize_t n = ::write(pipe[1], name.constData(), size_t(name.size()));
        Q_UNUSED(n);
        _exit(0); // no destructor runs
    }
    ::close(pipe[1]);
    char buf[64] = {};
    const ssize_t n = ::read(pipe[0], buf, sizeof buf - 1);
    ::close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return n > 0 ? QString::fromUtf8(buf, int(n)) : QString();
}
// A restore killed after moving the data folder aside: its journal, the old
// data aside and the staged new data in the work folder.
RestoreJournal::Plan cutOffRestore(const QString &data)
{
    const RestoreJournal::Plan plan{
        data, data + QStringLiteral("-before-restore-20260310-183005"),
        QDir(WorkFiles::folder(data)).filePath(QStringLiteral("restore-AbCdE12345/data"))};
    writeFile(QDir(plan.staged).filePath(QStringLiteral("data.dat")), "restored");
    writeFile(QDir(plan.aside).filePath(QStringLiteral("data.dat")), "old");
    writeFile(QDir(WorkFiles::folder(data)).filePath(RestoreJournal::FileName), RestoreJournal::encode(plan));
    return plan;
}
} // namespace

class TestWorkFiles : public QObject {
    Q_OBJECT
private slots:
    // Beside the data folder, and gone again with the last item.
    void anItemCleansUpAfterItself()
    {
        QTemporaryDir root;
        const QString data = root.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        QTemporaryDir backups;
        QCOMPARE(WorkFiles::folder(data + u'/'), root.filePath(QStringLiteral("data.work")));
        {
            WorkFiles::Item item(data, QStringLiteral("backup"));
            QVERIFY(item.isValid());
            QVERIFY(item.path().startsWith(root.filePath(QStringLiteral("data.work/backup-"))));
            writeFile(item.filePath(QStringLiteral("data.dat")), "copy");
            const QString part = item.partial(backups.path(), QStringLiteral("backup.bak"));
            QCOMPARE(part,
                     QDir(backups.path()).filePath(QStringLiteral("backup.bak.%1.part").arg(item.name())));
            writeFile(part, "zip");
            writeFile(part + QStringLiteral(".aB3dE6"), "libzip's own");
            QVERIFY(WorkFiles::isHeld(data, item.name()));
        }
        QCOMPARE(entries(root.path()), QStringList{QStringLiteral("data")});
        QCOMPARE(entries(backups.path()), QStringList());
    }

    // A work folder that cannot be made says why (errno) instead of a path
    // that does not work.
    void noWorkFolderWithoutAParent()
    {
        WorkFiles::Item item(QStringLiteral("/proc/no/such/data"), QStringLiteral("backup"));
        QVERIFY(!item.isValid());
        QVERIFY(item.errnum() != 0);
    }

    // What a killed program left goes; what a running one holds, and what a
    // pending restore journal names, stays.
    void sweepTakesOnlyWhatNobodyHolds()
    {
        QTemporaryDir root;
        const QString data = root.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        writeFile(QDir(data).filePath(QStringLiteral("data.dat.compact")), "an earlier version's");
        QTemporaryDir backups;
        const QString dead = killedItem(data, backups.path());
        QVERIFY(!dead.isEmpty());
        QVERIFY(!WorkFiles::isHeld(data, dead));
        QCOMPARE(entries(backups.path()).size(), 2);
        // An older version's partial archive has no item at all.
        writeFile(QDir(backups.path()).filePath(QStringLiteral("backup.bak.Ab12Cd.part")), "old");
        writeFile(QDir(backups.path()).filePath(QStringLiteral("backup-20260310-183005.bak")), "kept");

        WorkFiles::Item live(data, QStringLiteral("backup"));
        QVERIFY(live.isValid());
        const QString livePart = live.partial(backups.path(), QStringLiteral("backup.bak"));
        writeFile(livePart, "being written");

        QCOMPARE(WorkFiles::sweep(data), 1);
        QVERIFY(!QFileInfo::exists(QDir(WorkFiles::folder(data)).filePath(dead)));
        QVERIFY(QFileInfo::exists(live.path()));
        QVERIFY(!QFileInfo::exists(QDir(data).filePath(QStringLiteral("data.dat.compact"))));
        // The killed item's partial files went with it.
        QCOMPARE(entries(backups.path()),
                 (QStringList{QStringLiteral("backup-20260310-183005.bak"),
                              QStringLiteral("backup.bak.Ab12Cd.part"), QFileInfo(livePart).fileName()}));
        QCOMPARE(WorkFiles::sweepPartials(backups.path(), QStringLiteral("backup.bak"), data), 1);
        QCOMPARE(entries(backups.path()),
                 (QStringList{QStringLiteral("backup-20260310-183005.bak"), QFileInfo(livePart).fileName()}));
    }

    void sweepLeavesAPendingRestore()
    {
        QTemporaryDir root;
        const QString data = root.filePath(QStringLiteral("data"));
        const RestoreJournal::Plan plan = cutOffRestore(data);
        QCOMPARE(RestoreJournal::stagedItem(data), QStringLiteral("restore-AbCdE12345"));
        QCOMPARE(WorkFiles::sweep(data), 0);
        QVERIFY(QFileInfo::exists(QDir(plan.staged).filePath(QStringLiteral("data.dat"))));
    }

    // The start of the program: the restore finished, then the item swept.
    void startFinishesThenSweeps()
    {
        QTemporaryDir root;
        const QString data = root.filePath(QStringLiteral("data"));
        const RestoreJournal::Plan plan = cutOffRestore(data);
        FakeDialogs dialogs;
        Startup::finishInterruptedWork(data, dialogs);
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(entries(root.path()),
                 (QStringList{QStringLiteral("data"), QFileInfo(plan.aside).fileName()}));
        QFile book(QDir(data).filePath(QStringLiteral("data.dat")));
        QVERIFY(book.open(QIODevice::ReadOnly));
        QCOMPARE(book.readAll(), QByteArray("restored"));
    }
};

QTEST_GUILESS_MAIN(TestWorkFiles)
#include "tst_workfiles.moc"
