/*
 * Runs the whole program start-up against a temporary data folder and checks how it ends: a normal
 * login reaching the main window, three wrong passwords ending the run, a missing interface
 * archive stopping it, a missing main book opening the main window without data, and a second copy
 * being refused by the book lock. Each test lays out its files with layOut, constructs a Program
 * over the data and temp folders, and creates a StartupDriver before run() whose logins, messages
 * and main-window fields it reads afterwards. init empties the shared data folder before every
 * test, so each test starts only from the files it writes.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "maintenance/windows/tfmsetdate.h"
#include "common/clock.h"
#include "app/mainform.h"
#include "uikit/msgwindows.h"
#include "app/program.h"
#include "store/bookfactory.h"
#include "store/booklock.h"
#include "store/database.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/ziparchive.h"
#include "support/startupdriver.h"
#include "users/windows/tfmlogin.h"

namespace {
// Counts clock writes without touching the system time and always reports success, so a test can
// check that start-up leaves the date alone.
class FakeClock : public ClockSetter {
public:
    bool setLocalTime(const QDateTime &) override
    {
        ++calls;
        return true;
    }
    // Read after run() through a raw pointer kept before the unique_ptr handed ownership to the
    // program.
    int calls = 0;
};

using Driver = StartupDriver;
} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private:
    // One folder for all tests of the class; init removes its files but the folder itself stays.
    QTemporaryDir data;
    // Handed to Program as its temporary folder; loginLeadsToTheMainWindow checks what is left in
    // it afterwards.
    QTemporaryDir temp;

    // QVERIFY inside this void helper only returns from the helper, so a failed step here does not
    // stop the calling test by itself.
    void layOut(bool withMain = true)
    {
        // The style sheet folder only has to live until the archive has been packed from it.
        QTemporaryDir skin;
        QFile qss(skin.filePath(QStringLiteral("skin.qss")));
        QVERIFY(qss.open(QIODevice::WriteOnly));
        qss.write("QWidget { font-size: 10pt; }");
        qss.close();
        QVERIFY(ZipArchive::createFromFolder(data.filePath(Files::InterfaceArchive), Files::InterfacePassword,
                                             skin.path()));
        QVERIFY(BookFactory::createServerBook(data.filePath(Files::ServerBook)));
        if (withMain)
            QVERIFY(BookFactory::createMainBook(data.filePath(Files::MainBook)));
    }
    // Opens its own connection named check after run() has returned, so it reads what the program
    // left in the main book.
    QString setting(const QString &key)
    {
        Database db(QStringLiteral("check"));
        db.open(data.filePath(Files::MainBook));
        const QString v = Settings(db).text(key);
        db.close();
        return v;
    }

private slots:
    // Removes plain files only; subfolders of the data folder would survive between tests.
    void init()
    {
        for (const QString &f : QDir(data.path()).entryList(QDir::Files))
            QFile::remove(data.filePath(f));
    }

    void loginLeadsToTheMainWindow()
    {
        layOut();
        // The pointer stays valid as long as program lives, because program owns the clock from
        // the next line on.
        auto *clock = new FakeClock;
        Program program(data.path(), temp.path());
        program.setClock(std::unique_ptr<ClockSetter>(clock));
        program.addWiring(wireShellEntries);
        // Created before run(); its counters and flags are only read after run() returns.
        Driver driver;
        QCOMPARE(program.run(), 0);
        QCOMPARE(driver.logins, 1);
        QVERIFY(driver.sawMainWindow);
        QVERIFY(!driver.mainNoData);
        QVERIFY(driver.messages.isEmpty());
        QCOMPARE(program.context().state->user.staffNo, QStringLiteral("qorvu"));
        QCOMPARE(clock->calls, 0); // the date was left as it was
        QCOMPARE(setting(QStringLiteral("winstate")), QStringLiteral("1"));
        // Only the ini file remains in the temporary folder.
        QStringList left = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The listing includes every file and folder, so anything else the program left behind
        // fails this comparison.
        QCOMPARE(left, QStringList{"_marvick_tolvan_propath.ini"});
    }

    // With the driver giving a wrong password each time, there are three attempts, each answered
    // by a message, and run() still returns 0.
    void threeFailedLoginsEndTheProgram()
    {
        layOut();
        Program program(data.path(), temp.path());
        Driver driver;
        driver.password = QStringLiteral("wrong");
        QCOMPARE(program.run(), 0);
        QCOMPARE(driver.logins, 3);
        QVERIFY(!driver.sawMainWindow);
        QCOMPARE(driver.messages.size(), 3);
    }

    void missingFilesStopTheProgram()
    {
        // No layOut here, so the data folder is empty after init; the interface archive is the
        // file reported, and no login is tried.
        Program program(data.path(), temp.path());
        Driver driver;
        QCOMPARE(program.run(), 0);
        QCOMPARE(driver.messages, QStringList{"文件interface.rez丢失，程序无法正常启动。"});
        QCOMPARE(driver.logins, 0);
    }

    void missingBookStartsWithoutData()
    {
        // Only the main book is left out: the program reports it, skips the login, opens the main
        // window in no-data mode, and must not create the book itself.
        layOut(false);
        Program program(data.path(), temp.path());
        Driver driver;
        QCOMPARE(program.run(), 0);
        QCOMPARE(driver.messages, QStringList{"数据文件data.dat丢失，程序无法正常运行。"
                                              "请在程序启动后恢复备份数据或者请求技术支持协助。"});
        QCOMPARE(driver.logins, 0);
        QVERIFY(driver.sawMainWindow);
        QVERIFY(driver.mainNoData);
        QVERIFY(!QFile::exists(data.filePath(Files::MainBook)));
    }

    void secondCopyIsRefused()
    {
        // The lock sits beside the book, so other users and computers see it.
        layOut();
        // This test holds the lock for the whole run, playing the part of a copy already running.
        BookLock first(data.path());
        QCOMPARE(first.acquire(), BookLock::State::Held);
        Program program(data.path(), temp.path());
        Driver driver;
        QCOMPARE(program.run(), 0);
        QCOMPARE(driver.messages.size(), 1);
        // Only the start is compared because the message goes on past it; the start-up file tests
        // check that it names the book's path.
        QVERIFY(driver.messages.first().startsWith(
            QStringLiteral("Dunvell流水帐已经在运行，不能同时运行两个程序。\n帐本 ")));
        QCOMPARE(driver.logins, 0);
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
