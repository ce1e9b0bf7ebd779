/*
 * Exercises the accessory commands with injected launchers and URL openers, temporary directories
 * and FakeDialogs, so nothing is really started and every message can be inspected. Each test
 * checks both the success path and the message left on failure.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "accessories/accessories.h"
#include "support/fakedialogs.h"

namespace {
void makeExecutable(const QString &dir, const QString &name)
{
    QFile f(dir + u'/' + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A stub script with owner-only read, write and execute permission is enough to be found as a
    // program.
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file closes when f goes out of scope.
    f.write(content);
}
} // namespace

class TestAccessories : public QObject {
    Q_OBJECT
private slots:
    void calculatorFound_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("xcalc only") << QStringList{"xcalc"} << "xcalc";
        // Installing xcalc first does not matter; the search follows its own name order, in which
        // kcalc comes ahead.
        QTest::newRow("the first in order wins") << QStringList{"xcalc", "kcalc"} << "kcalc";
        // calc.exe is made executable too, so it is left out because of its name, not its
        // permissions.
        QTest::newRow("not executable names ignored") << QStringList{"calc.exe"} << "";
    }
    void calculatorFound()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &name : installed)
            makeExecutable(dir.path(), name);

        FakeDialogs dialogs;
        QString started;
        // The launcher records the path instead of starting it; the last argument is the list of
        // directories searched.
        const bool ok = Accessories::startCalculator(dialogs,
                                                     [&](const QString &p) {
                                                         started = p;
                                                         return true;
                                                     },
                                                     {dir.path()});
        if (expected.isEmpty()) {
            QVERIFY(!ok);
            QVERIFY(started.isEmpty());
            // No calculator found means exactly one message and no launch.
            QCOMPARE(dialogs.messages.size(), 1);
            QVERIFY(dialogs.lastMessage().contains(QStringLiteral("没有找到计算器")));
        } else {
            QVERIFY(ok);
            QCOMPARE(started, dir.path() + u'/' + expected);
            QVERIFY(dialogs.messages.isEmpty());
        }
    }

    void calculatorThatWillNotStart()
    {
        QTemporaryDir dir;
        makeExecutable(dir.path(), QStringLiteral("galculator"));
        FakeDialogs dialogs;
        // Finding a program but failing to start it also gives false, with a different message
        // from the one for not finding any.
        QVERIFY(!Accessories::startCalculator(dialogs, [](const QString &) { return false; }, {dir.path()}));
        QVERIFY(dialogs.lastMessage().startsWith(QStringLiteral("无法启动计算器程序")));
    }

    void helpFile()
    {
        QTemporaryDir program;
        FakeDialogs dialogs;
        QList<QUrl> opened;
        auto opener = [&](const QUrl &u) {
            opened << u;
            return true;
        };

        // Without a help directory nothing is opened and one message is left.
        QVERIFY(!Accessories::openHelp(dialogs, program.path(), opener));
        QVERIFY(opened.isEmpty());
        QVERIFY(dialogs.lastMessage().startsWith(QStringLiteral("找不到帮助文件")));

        QVERIFY(QDir(program.path()).mkdir(QStringLiteral("help")));
        writeFile(program.path() + QStringLiteral("/help/help.chm"), "ITSF");
        QVERIFY(Accessories::openHelp(dialogs, program.path(), opener));
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(program.path() + "/help/help.chm")});
        // Still one message after the successful open, so success adds none.
        QCOMPARE(dialogs.messages.size(), 1);

        // A file no program on the desktop can show.
        QVERIFY(!Accessories::openHelp(dialogs, program.path(), [](const QUrl &) { return false; }));
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY(dialogs.lastMessage().contains(QStringLiteral("CHM")));
    }

    void webSite()
    {
        FakeDialogs dialogs;
        QUrl opened;
        QVERIFY(Accessories::openWebSite(dialogs, [&](const QUrl &u) {
            opened = u;
            return true;
        }));
        QCOMPARE(opened, Accessories::webSite());
        QVERIFY(opened.scheme().startsWith(QStringLiteral("http")));
        // A failing opener yields false and a message that shows the site's address.
        QVERIFY(!Accessories::openWebSite(dialogs, [](const QUrl &) { return false; }));
        QVERIFY(dialogs.lastMessage().contains(Accessories::webSite().toString()));
    }

    void memoryStatus()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/meminfo");
        writeFile(path, "MemTotal:        8000000 kB\nMemFree:  1000 kB\n"
                        "MemAvailable:    2000000 kB\n");
        const auto m = Accessories::memoryStatus(path);
        QVERIFY(m.valid);
        QCOMPARE(m.totalKb, 8000000);
        QCOMPARE(m.availableKb, 2000000);
        // 75 matches (8000000 − 2000000) / 8000000 as a percent; MemFree's 1000 kB would give
        // nearly 100.
        QCOMPARE(m.loadPercent, 75);
        // A missing file gives an invalid status instead of zeros.
        QVERIFY(!Accessories::memoryStatus(dir.path() + QStringLiteral("/none")).valid);
    }
};

QTEST_GUILESS_MAIN(TestAccessories)
#include "tst_accessories.moc"
