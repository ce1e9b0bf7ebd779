/*
 * Checks the startup steps: checkDataFolder's file checks, drawing a fresh random resource folder
 * name, and reading the password-protected interface.rez into a style sheet and pictures without
 * leaving files behind. It also covers recording the program folder in an ini file, and reading
 * and storing main window settings from the book's setting table. Each test works in its own
 * temporary folders or a fresh TestBook.
 */
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "context/appcontext.h"
#include "home/mainsettings.h"
#include "home/startup.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/ziparchive.h"
#include "support/testbook.h"

class TestStartup : public QObject {
    Q_OBJECT
private:
    // Creates or empties a file; only its presence matters to the checks.
    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void fileChecksInOrder_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        using S = Startup::FolderState;
        const QString noData = QStringLiteral("数据文件data.dat丢失，程序无法正常运行。"
                                              "请在程序启动后恢复备份数据或者请求技术支持协助。");
        // The files are checked in a fixed order (interface.rez, then sdata.dat, then data.dat),
        // and the first missing one sets the message, so with none present only interface.rez is
        // named.
        QTest::newRow("nothing") << QStringList{} << int(S::Missing)
                                 << "文件interface.rez丢失，程序无法正常启动。";
        QTest::newRow("no archive") << QStringList{"sdata.dat", "data.dat"} << int(S::Missing)
                                    << "文件interface.rez丢失，程序无法正常启动。";
        QTest::newRow("no sdata") << QStringList{"interface.rez", "data.dat"} << int(S::Missing)
                                  << "文件sdata.dat丢失，程序无法正常启动。";
        // A missing data.dat is the only case reported as NoData rather than Missing, with a
        // message about restoring a backup after startup.
        QTest::newRow("no data") << QStringList{"interface.rez", "sdata.dat"} << int(S::NoData) << noData;
        QTest::newRow("all") << QStringList{"interface.rez", "sdata.dat", "data.dat"} << int(S::Ok)
                             << QString();
    }
    void fileChecksInOrder()
    {
        QFETCH(QStringList, present);
        QFETCH(int, state);
        QFETCH(QString, message);
        QTemporaryDir dir;
        for (const QString &f : present)
            touch(dir.filePath(f));
        // An empty message means every file is present.
        const auto check = Startup::checkDataFolder(dir.path());
        QCOMPARE(int(check.state), state);
        QCOMPARE(check.message, message);
    }

    void resourceFolderNameIsFresh()
    {
        QTemporaryDir temp;
        // Two generators with the same seed draw the same sequence, so b's first draw repeats a's.
        QRandomGenerator a(7), b(7);
        const QString first = Startup::newResourceFolderName(temp.path(), a);
        // The name is "zevra" followed by ten digits, each from 0 to 8.
        QVERIFY(QRegularExpression(QStringLiteral("^zevra[0-8]{10}$")).match(first).hasMatch());
        // The same draw again is taken, so the next one is drawn.
        QDir(temp.path()).mkdir(first);
        // b's first draw names a folder that now exists, so a differing name shows the function
        // checks existing folders and draws again.
        const QString second = Startup::newResourceFolderName(temp.path(), b);
        QVERIFY(second != first);
        QVERIFY(QRegularExpression(QStringLiteral("^zevra[0-8]{10}$")).match(second).hasMatch());
    }

    void interfaceIsReadAndRemoved()
    {
        QTemporaryDir skin, data, temp;
        {
            // The block closes both files before the archive is built from the folder.
            QFile qss(skin.filePath(QStringLiteral("skin.qss")));
            QVERIFY(qss.open(QIODevice::WriteOnly));
            qss.write("QWidget { color: red; }");
            QFile logo(skin.filePath(QStringLiteral("zevralogo2007.bmp")));
            QVERIFY(logo.open(QIODevice::WriteOnly));
            logo.write("BM-picture");
        }
        // Packs every file in skin into interface.rez in the data folder, using
        // Files::InterfacePassword.
        QVERIFY(ZipArchive::createFromFolder(data.filePath(Files::InterfaceArchive), Files::InterfacePassword,
                                             skin.path()));
        // The resources are read from the archive using temp as the resource location.
        const auto resources = Startup::loadInterface(data.path(), temp.path());
        QVERIFY2(resources.ok, qPrintable(resources.error));
        QCOMPARE(resources.styleSheet, QStringLiteral("QWidget { color: red; }"));
        QCOMPARE(resources.picture(QStringLiteral("zevralogo2007.bmp")), QByteArray("BM-picture"));
        // Nothing at all is left in temp afterwards.
        QVERIFY(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // Entries naming a place outside the resource folder are written nowhere.
    void interfaceEntriesStayInTheirFolder()
    {
        QTemporaryDir skin, data, temp;
        const QString qss = skin.filePath(QStringLiteral("skin.qss"));
        {
            QFile f(qss);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("QWidget { color: red; }");
        }
        ZipArchive::WriteOptions o;
        o.password = Files::InterfacePassword;
        // Besides the plain entry, one name climbs out with ../ and one is an absolute path inside
        // temp itself; all three carry the same style sheet.
        QVERIFY(ZipArchive::write(data.filePath(Files::InterfaceArchive),
                                  {{QStringLiteral("skin.qss"), qss},
                                   {QStringLiteral("../climbed.qss"), qss},
                                   {temp.filePath(QStringLiteral("absolute.qss")), qss}},
                                  o));
        const auto resources = Startup::loadInterface(data.path(), temp.path());
        QVERIFY2(resources.ok, qPrintable(resources.error));
        QCOMPARE(resources.styleSheet, QStringLiteral("QWidget { color: red; }"));
        // The style sheet is still read from the plain entry, while neither escaping entry leaves
        // anything in temp.
        QVERIFY(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void programFolderIsRecorded()
    {
        QTemporaryDir temp;
        // The path is written exactly as given, trailing slash included.
        QVERIFY(Startup::recordProgramFolder(temp.path(), QStringLiteral("/opt/dunvell/")));
        QFile ini(temp.filePath(QStringLiteral("_marvick_tolvan_propath.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The output is a single [application path] group holding one path key.
        QCOMPARE(QString::fromUtf8(ini.readAll()),
                 QStringLiteral("[application path]\npath=/opt/dunvell/\n"));
    }

    void periodStart_data()
    {
        QTest::addColumn<QString>("lastjc");
        QTest::addColumn<QString>("opendate");
        QTest::addColumn<QDate>("expected");
        // A readable lastjc wins over opendate.
        QTest::newRow("lastjc") << "2026-3-1"
                                << "2025-1-5" << QDate(2026, 3, 1);
        // opendate is also read with / as the separator, and with . in the last row.
        QTest::newRow("opendate, other separator") << ""
                                                   << "2025/1/5" << QDate(2025, 1, 5);
        // With neither value set, the period starts on the date that was passed in.
        QTest::newRow("both empty") << ""
                                    << "" << QDate(2026, 12, 12);
        // An unreadable lastjc falls back to opendate.
        QTest::newRow("unreadable lastjc") << "soon"
                                           << "2025.2.7" << QDate(2025, 2, 7);
    }
    void periodStart()
    {
        QFETCH(QString, lastjc);
        QFETCH(QString, opendate);
        QFETCH(QDate, expected);
        TestBook book;
        Settings s(book.db());
        s.set(QStringLiteral("lastjc"), lastjc);
        s.set(QStringLiteral("opendate"), opendate);
        QCOMPARE(MainWindowState::periodStart(book.db(), QDate(2026, 12, 12)), expected);
    }

    void mainSettingsDefaults()
    {
        TestBook book;
        // The winstate row is removed so that its missing-row default is tested.
        book.db().exec(QStringLiteral("delete from setting where setname='winstate'"));
        Settings(book.db()).set(QStringLiteral("ysksx"), QStringLiteral("1500.50"));
        Settings(book.db()).set(QStringLiteral("createion"), QStringLiteral("1"));
        const auto m = MainSettings::read(book.db(), QDate(2026, 1, 2));
        QVERIFY(m.maximised); // missing row
        QVERIFY(m.booksOpen);
        QCOMPARE(m.keptApartExpenseId, QStringLiteral("9527"));
        // "1500.50" is read as the Money 1500.5.
        QCOMPARE(m.receivableLimit, Money::parse(QStringLiteral("1500.5")).value());
        AppState state;
        m.applyTo(state);
        // applyTo copies the period start, here equal to the date given to read, and sets
        // dateGapDays to 3.
        QCOMPARE(state.periodStart, QDate(2026, 1, 2));
        QCOMPARE(state.dateGapDays, 3);
    }

    void winStateIsStoredEvenWithoutItsRow()
    {
        TestBook book;
        book.db().exec(QStringLiteral("delete from setting where setname='winstate'"));
        // store inserts the row when it is missing and afterwards changes it in place, so after
        // two stores exactly one row holds "1".
        MainWindowState::store(book.db(), false);
        QCOMPARE(Settings(book.db()).text(QStringLiteral("winstate")), QStringLiteral("0"));
        MainWindowState::store(book.db(), true);
        QCOMPARE(Settings(book.db()).text(QStringLiteral("winstate")), QStringLiteral("1"));
        QCOMPARE(book.db().select(QStringLiteral("select * from setting where setname='winstate'")).size(),
                 1);
    }
};

// Runs GUI-less, since none of these checks need widgets.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
