// The window and dunvell-cli on one book at the same time, each a process of
// its own, the window killed at the end as a crash or a power cut would.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "maintenance/backup.h"
#include "store/bookfactory.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/settings.h"

namespace {
// One byte over a pipe, each way, to keep the two processes in step.
struct Channel {
    int toChild[2] = {-1, -1};
    int toParent[2] = {-1, -1};
    bool open() { return pipe(toChild) == 0 && pipe(toParent) == 0; }
    static bool send(int fd, char c) { return write(fd, &c, 1) == 1; }
    static char receive(int fd)
    {
        char c = 0;
        return read(fd, &c, 1) == 1 ? c : 0;
    }
};

// The window's part, in the child: its connections open, a backup of its
// own, and after the other program's backup a change committed. Never
// returns; killed by the parent.
[[noreturn]] void windowProcess(const QString &data, const QString &ownBackups, Channel &ch)
{
    const auto stop = [](int code) { _exit(code); };
    DataModule dm(data);
    if (!dm.connect())
        stop(10);
    try {
        Settings(dm.db()).text(QStringLiteral("news"));
    } catch (...) {
        stop(11);
    }
    Backup::Options o;
    o.dataFolder = data;
    o.folder = ownBackups;
    o.kept = 0;
    if (!Backup::make(o).ok)
        stop(12);
    Channel::send(ch.toParent[1], 'B'); // backed up
    if (Channel::receive(ch.toChild[0]) != 'G')
        stop(13);
    try {
        Settings(dm.db()).set(QStringLiteral("news"), QStringLiteral("after both backups"));
    } catch (...) {
        stop(14);
    }
    Channel::send(ch.toParent[1], 'C'); // committed
    for (;;)
        pause();
}
} // namespace

class TestSharedBook : public QObject {
    Q_OBJECT
private slots:
    void windowKilledAfterACommandLineBackupKeepsItsChange()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(BookFactory::createDataFolder(data));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("own"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("nightly"))));

        Channel ch;
        QVERIFY(ch.open());
        const pid_t window = fork();
        QVERIFY(window >= 0);
        if (window == 0)
            windowProcess(data, dir.filePath(QStringLiteral("own")), ch);
        struct Reaper {
            pid_t pid;
            ~Reaper()
            {
                if (pid <= 0)
                    return;
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        } reaper{window};

        QCOMPARE(Channel::receive(ch.toParent[0]), 'B');
        QProcess cli;
        cli.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dunvell-cli")),
                  {QStringLiteral("backup"), QStringLiteral("--data"), data, QStringLiteral("--to"),
                   dir.filePath(QStringLiteral("nightly"))});
        QVERIFY(cli.waitForFinished(120000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        QVERIFY(Channel::send(ch.toChild[1], 'G'));
        QCOMPARE(Channel::receive(ch.toParent[0]), 'C');
        QCOMPARE(kill(window, SIGKILL), 0);
        int status = 0;
        QCOMPARE(waitpid(window, &status, 0), window);
        reaper.pid = 0;
        QVERIFY(WIFSIGNALED(status));

        Database db(QStringLiteral("after"));
        QVERIFY(db.open(QDir(data).filePath(QStringLiteral("data.dat"))));
        QCOMPARE(Settings(db).text(QStringLiteral("news")), QStringLiteral("after both backups"));
        // The command line's own entry in the operation log is there as well.
        QCOMPARE(db.selectOne(QStringLiteral("select count(*) as n from customer_czrz where kind='数据备份'"))
                     .integer(QStringLiteral("n")),
                 1);
        QCOMPARE(db.selectOne(QStringLiteral("pragma integrity_check")).record().value(0).toString(),
                 QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(TestSharedBook)
#include "tst_sharedbook.moc"
