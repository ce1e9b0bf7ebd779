/*
 * Tests how DataLocation picks and prepares the folder holding the book files. A data folder
 * beside the program is used in place as a portable copy; otherwise a user folder is filled once
 * from a template found in the installed share data folder or beside the program. prepare both
 * decides and lays out, locate decides by the same rule without creating anything, and layOut
 * copies a template into a given folder. Each test builds its own temporary program and user
 * folders, then checks which folder was chosen, what was copied and what stayed untouched.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "home/datalocation.h"

using DataLocation::Layout;

class TestDataLocation : public QObject {
    Q_OBJECT
private:
    // Creates parent folders first, so tests can write nested paths in one step; a failed open
    // fails the current test.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns an empty array when the file cannot be opened, so a missing file never matches
    // written content.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // An installed layout: <root>/bin (the program) and <root>/share/dunvell/data.
    static QString installedRoot(const QTemporaryDir &root)
    {
        // Returns the bin path, which prepare takes as the program folder; the template is three
        // files in the share data folder beside it.
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        const QString data = root.filePath(QStringLiteral("share/dunvell/data/"));
        write(data + "data.dat", "fresh book");
        write(data + "sdata.dat", "second");
        write(data + "interface.rez", "skin");
        return root.filePath(QStringLiteral("bin"));
    }

private slots:
    void portableFolderKeepsItsBooks()
    {
        QTemporaryDir program, user;
        write(program.filePath("data/data.dat"), "my book");
        // The second argument is the user folder, which must stay uncreated when data/ beside the
        // program already holds a book.
        const auto choice = DataLocation::prepare(program.path(), user.filePath("dunvell"));
        QVERIFY(choice.portable);
        QCOMPARE(choice.dataFolder, program.filePath("data"));
        QVERIFY(!QFileInfo::exists(user.filePath("dunvell")));
        QCOMPARE(read(program.filePath("data/data.dat")), QByteArray("my book"));
    }

    void installedCopyLaysOutTheTemplateOnce()
    {
        QTemporaryDir root, user;
        const QString bin = installedRoot(root);
        const QString books = user.filePath("share/dunvell");

        auto first = DataLocation::prepare(bin, books);
        QVERIFY(!first.portable);
        // LaidOut means the template was copied on this call.
        QCOMPARE(first.layout, Layout::LaidOut);
        QCOMPARE(first.dataFolder, books);
        QCOMPARE(read(books + "/data.dat"), QByteArray("fresh book"));
        QCOMPARE(read(books + "/interface.rez"), QByteArray("skin"));
        QVERIFY(QFileInfo(books + "/data.dat").isWritable());
        // Nothing of the staging copy is left beside it.
        QCOMPARE(QDir(user.filePath("share")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"dunvell"});

        // After the book changes, a second prepare reports Existing and keeps the folder exactly
        // as it was.
        write(books + "/data.dat", "a month of vouchers");
        auto second = DataLocation::prepare(bin, books);
        QCOMPARE(second.layout, Layout::Existing);
        QCOMPARE(read(books + "/data.dat"), QByteArray("a month of vouchers"));
    }

    void relativeTemplatePath()
    {
        QTemporaryDir root, user;
        installedRoot(root);
        const QString cwd = QDir::currentPath();
        // The relative template path resolves against the current folder, so the test switches
        // into root and switches back before any check can return early.
        QDir::setCurrent(root.path());
        const Layout layout =
            DataLocation::layOut(user.filePath("dunvell"), QStringLiteral("share/dunvell/data"));
        QDir::setCurrent(cwd);
        QCOMPARE(layout, Layout::LaidOut);
        QCOMPARE(read(user.filePath("dunvell/data.dat")), QByteArray("fresh book"));
    }

    void existingFolderIsNeverOverwritten_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("layout");
        // A lost data.dat must show as lost (so that a backup is restored),
        // not be replaced by an empty book.
        QTest::newRow("only sdata.dat") << QStringList{"sdata.dat"} << int(Layout::Existing);
        // Any entry at all, even a lone backup or a hidden file, makes the folder Existing; only
        // an empty folder gets the template.
        QTest::newRow("a backup only") << QStringList{"backup.bak"} << int(Layout::Existing);
        QTest::newRow("hidden file") << QStringList{".keep"} << int(Layout::Existing);
        QTest::newRow("empty folder") << QStringList{} << int(Layout::LaidOut);
    }
    void existingFolderIsNeverOverwritten()
    {
        QFETCH(QStringList, present);
        QFETCH(int, layout);
        QTemporaryDir root, user;
        const QString bin = installedRoot(root);
        const QString books = user.filePath("dunvell");
        QDir().mkpath(books);
        for (const QString &f : present)
            write(books + u'/' + f, "mine");
        QCOMPARE(int(DataLocation::prepare(bin, books).layout), layout);
        for (const QString &f : present)
            QCOMPARE(read(books + u'/' + f), QByteArray("mine"));
        // data.dat appears only when the template was laid out.
        QCOMPARE(QFileInfo::exists(books + "/data.dat"), layout == int(Layout::LaidOut));
    }

    void missingTemplateSaysSoAndCreatesNothing()
    {
        QTemporaryDir program, user;
        const auto choice = DataLocation::prepare(program.path(), user.filePath("dunvell"));
        // With no template near the program, prepare reports NoTemplate with a message and leaves
        // the user folder uncreated.
        QCOMPARE(choice.layout, Layout::NoTemplate);
        QVERIFY(choice.error.contains(QStringLiteral("数据文件模板")));
        QVERIFY(!QFileInfo::exists(user.filePath("dunvell")));
    }

    void failedCopyLeavesNoHalfFolder()
    {
        QTemporaryDir root, user;
        const QString bin = installedRoot(root);
        // A file that cannot be copied, after some that can.
        QVERIFY(QFile::link(root.filePath("nowhere"), root.filePath("share/dunvell/data/zz.dat")));
        const QString books = user.filePath("dunvell");
        const auto choice = DataLocation::prepare(bin, books);
        QCOMPARE(choice.layout, Layout::Failed);
        QVERIFY(!choice.error.isEmpty());
        // Neither the target folder nor any staging folder remains, hidden entries included.
        QVERIFY(!QFileInfo::exists(books));
        QVERIFY(QDir(user.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // A data/ folder beside the program is the book whatever it allows: one
    // that cannot be written is said so at the start, never silently
    // replaced by a copy in the user's folder.
    void dataBesideTheProgramIsTheBook_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("portable");
        QTest::newRow("data/ writable") << "writable" << true;
        QTest::newRow("data/ folder read-only") << "folder" << true;
        QTest::newRow("data.dat read-only") << "book" << true;
        QTest::newRow("program folder read-only") << "program" << true;
        QTest::newRow("no data/ beside the program") << "none" << false;
    }
    void dataBesideTheProgramIsTheBook()
    {
        QFETCH(QString, setup);
        QFETCH(bool, portable);
        QTemporaryDir root, user;
        const QString bin = installedRoot(root);
        const QString data = QDir(bin).filePath("data");
        if (setup != u"none")
            write(data + "/data.dat", "my book");
        // Owner read and execute without write: the folder can be listed and entered but not
        // written.
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
        if (setup == u"folder")
            QFile::setPermissions(data, readOnly);
        if (setup == u"book")
            QFile::setPermissions(data + "/data.dat", QFile::ReadOwner);
        if (setup == u"program")
            QFile::setPermissions(bin, readOnly);
        const QString books = user.filePath("dunvell");

        // The command line finds it by the same rule, laying nothing out.
        const auto found = DataLocation::locate(bin, books);
        QVERIFY(!QFileInfo::exists(books));
        const auto choice = DataLocation::prepare(bin, books);
        // Write permission is restored before the comparisons, because a failing QCOMPARE returns
        // at once and QTemporaryDir must still be able to remove the folders.
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(data + "/data.dat", QFile::ReadOwner | QFile::WriteOwner);

        QCOMPARE(choice.portable, portable);
        QCOMPARE(found.portable, portable);
        QCOMPARE(found.dataFolder, choice.dataFolder);
        if (portable) {
            QCOMPARE(choice.dataFolder, data);
            QCOMPARE(choice.layout, Layout::Existing);
            QVERIFY(!QFileInfo::exists(books));
            QCOMPARE(read(data + "/data.dat"), QByteArray("my book"));
        } else {
            QCOMPARE(choice.dataFolder, books);
            QCOMPARE(choice.layout, Layout::LaidOut);
            QCOMPARE(read(books + "/data.dat"), QByteArray("fresh book"));
        }
    }

    void templateOrder()
    {
        const QStringList folders = DataLocation::templateFolders(QStringLiteral("/opt/x/bin"));
        // Worked example: from /opt/x/bin, the parent /opt/x gives the share data folder first,
        // then data beside the program.
        QCOMPARE(folders, (QStringList{"/opt/x/share/dunvell/data", "/opt/x/bin/data"}));
    }

    void userFolderIsNamedAfterTheProgram()
    {
        // With test mode off, userDataFolder uses the normal standard locations.
        QStandardPaths::setTestModeEnabled(false);
        const QString title = QCoreApplication::applicationName();
        // A name with spaces and a version still gives a folder named after the program alone, and
        // userDataFolder leaves the application name unchanged.
        QCoreApplication::setApplicationName(QStringLiteral("Dunvell流水帐  1.0"));
        const QString folder = DataLocation::userDataFolder();
        QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("dunvell"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Dunvell流水帐  1.0"));
        QCoreApplication::setApplicationName(title);
    }
};

QTEST_GUILESS_MAIN(TestDataLocation)
#include "tst_datalocation.moc"
