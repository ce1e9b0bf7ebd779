/*
 * Exercises the backup windows: the folder chooser Tfmseldir, the one-shot dialog Tfmdatabackup,
 * the close-time window Tfmbackup, and the main form once wireMaintenance has hooked them in. Each
 * test builds a BookContext and stores a "backuppath" setting. It passes in a Chooser whose
 * function logs the start folder it is given and replies from a scripted list. It then checks the
 * dialog result, the messages and confirmations held by the context's fake dialogs, whether
 * backup.bak appeared, and what the setting holds afterwards. "/proc/" serves as a folder that
 * exists but refuses new files, so a backup there fails.
 */
#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "maintenance/backup.h"
#include "maintenance/windows/tfmbackup.h"
#include "app/maintenancewiring.h"
#include "maintenance/windows/tfmdatabackup.h"
#include "maintenance/windows/tfmseldir.h"
#include "app/mainform.h"
#include "store/settings.h"
#include "store/dblog.h"
#include "support/failingtrigger.h"
#include "support/bookcontext.h"

namespace {
// A chooser that records its calls and answers from a list.
struct Chooser {
    // Replies handed out front first; once the list is empty the chooser returns an empty string,
    // which the dialogs treat as a cancelled choice.
    QStringList answers;
    // Every start folder the dialog passed in, in call order, so tests can count how often the
    // user was asked.
    QStringList asked;
    FolderChooser fn()
    {
        // The lambda captures this, so each call reads and changes this Chooser's own two lists.
        return [this](const QString &start) {
            asked << start;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
};

// Reads one text setting through a fresh Settings wrapper on the book's database, so it sees
// whatever the dialog last committed.
QString setting(BookContext &b, const char *key)
{
    return Settings(b.book.db()).text(QLatin1String(key));
}
} // namespace

class TestBackupWindows : public QObject {
    Q_OBJECT
private slots:
    void folderChooserStartsAtTheGivenFolder()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("bak"));
        Tfmseldir chooser(dir.filePath(QStringLiteral("bak")));
        QCOMPARE(chooser.windowTitle(), QStringLiteral("浏览文件夹"));
        QCOMPARE(chooser.folder(), dir.filePath(QStringLiteral("bak")));
        // A folder that is gone starts at the nearest one still there.
        chooser.setFolder(dir.filePath(QStringLiteral("gone/deeper")));
        // Neither "gone" nor "gone/deeper" exists, so the chooser climbs two levels to the
        // temporary folder itself.
        QCOMPARE(chooser.folder(), dir.path());
    }

    // A valid stored folder means run() never consults the chooser: it writes the archive, shows
    // only the success message and accepts.
    void manualBackup()
    {
        BookContext b;
        QTemporaryDir target;
        Settings(b.book.db()).set(QStringLiteral("backuppath"), target.path());
        Chooser chooser;
        Tfmdatabackup window(b.ctx, chooser.fn());
        QCOMPARE(window.windowTitle(), QStringLiteral("数据备份"));
        window.run();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(b.dialogs.messages, QStringList{"数据备份成功"});
        QVERIFY(chooser.asked.isEmpty());
        QVERIFY(QFile::exists(target.filePath(QStringLiteral("backup.bak"))));
        // The stored path comes back normalised with a trailing slash, e.g. "/tmp/abc" is
        // rewritten as "/tmp/abc/".
        QCOMPARE(setting(b, "backuppath"), target.path() + u'/');
        QCOMPARE(window.findChild<QProgressBar *>(QStringLiteral("pb_gauge"))->value(), 100);
    }

    // A missing folder, and an empty setting (which is no folder, not the
    // root), lead to the chooser; the chosen folder is stored after the backup.
    void folderIsAskedFor_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("missing") << "/no/such/folder";
        QTest::newRow("empty") << "";
    }
    void folderIsAskedFor()
    {
        QFETCH(QString, stored);
        BookContext b;
        QTemporaryDir target;
        Settings(b.book.db()).set(QStringLiteral("backuppath"), stored);
        Chooser chooser;
        chooser.answers << target.path();
        Tfmdatabackup window(b.ctx, chooser.fn());
        window.run();
        // The invalid-folder message comes first, then the single chooser call, then the success
        // message.
        QCOMPARE(b.dialogs.messages,
                 (QStringList{"备份数据路径无效，请重新指定一个有效目录。", "数据备份成功"}));
        QCOMPARE(chooser.asked.size(), 1);
        QCOMPARE(setting(b, "backuppath"), target.path() + u'/');
    }

    void cancelledChooserMakesNoBackup()
    {
        BookContext b;
        Settings(b.book.db()).set(QStringLiteral("backuppath"), QString());
        Chooser chooser;
        // Whether /backup.bak already existed is noted first, so the check below shows the empty
        // setting was not taken as the root folder, whatever the machine held before.
        const bool rootHadOne = QFile::exists(QStringLiteral("/backup.bak"));
        Tfmdatabackup window(b.ctx, chooser.fn());
        window.run();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(b.dialogs.messages, QStringList{"备份数据路径无效，请重新指定一个有效目录。"});
        QCOMPARE(QFile::exists(QStringLiteral("/backup.bak")), rootHadOne);
        // A cancelled choice stores nothing, so the setting stays empty.
        QCOMPARE(setting(b, "backuppath"), QString());
    }

    void failureIsReported()
    {
        BookContext b;
        // "/proc/" exists, so the chooser is never asked and the failure comes from writing the
        // archive.
        Settings(b.book.db()).set(QStringLiteral("backuppath"), QStringLiteral("/proc/"));
        Tfmdatabackup window(b.ctx, Chooser().fn());
        window.run();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(b.dialogs.messages.size(), 1);
        QVERIFY(b.dialogs.messages.first().startsWith(QStringLiteral("备份失败：")));
        // Already ending in '/', the setting is left exactly as it was after a failed backup.
        QCOMPARE(setting(b, "backuppath"), QStringLiteral("/proc/"));
    }

    // What the file system and the database say in English goes to the log;
    // the message is Chinese throughout.
    void failuresReadInChinese_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("folder refuses files") << "folder";
        QTest::newRow("book refuses the entry") << "book";
    }
    void failuresReadInChinese()
    {
        QFETCH(QString, cause);
        BookContext b;
        QTemporaryDir target;
        // The "book" row uses a writable folder with a trailing slash, so the setting compared at
        // the end is the same text the test stored.
        const QString folder = cause == u"folder" ? QStringLiteral("/proc/") : target.path() + u'/';
        Settings(b.book.db()).set(QStringLiteral("backuppath"), folder);
        // The trigger makes any update of the setting table fail, so the backup fails when it
        // writes to the book rather than to the disk.
        if (cause == u"book")
            failingTrigger(b.book.db(), QStringLiteral("refuse"), QStringLiteral("before update"),
                           QStringLiteral("setting"));
        Tfmdatabackup window(b.ctx, Chooser().fn());
        window.run();
        QCOMPARE(b.dialogs.messages.size(), 1);
        QString shown = b.dialogs.messages.first();
        QVERIFY(shown.startsWith(QStringLiteral("备份失败：")));
        // The folder path and the log file name are the only Latin text the message may carry;
        // once they are stripped, any remaining letter means English technical text reached the
        // user.
        shown.remove(folder);
        // The sentence may name the log file; no other technical text.
        shown.remove(DbLog::FileName);
        QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(shown));
        QCOMPARE(setting(b, "backuppath"), folder);
    }

    void closingChoices_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        // Each row gives a button's object name, or "frame" for the window's own close, plus the
        // expected closeProgram() answer.
        QTest::newRow("直接关闭") << "btn_close" << true;
        QTest::newRow("取消关闭") << "btn_cancel" << false;
        QTest::newRow("frame button") << "frame" << true;
    }
    void closingChoices()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        BookContext b;
        QTemporaryDir target;
        Settings(b.book.db()).set(QStringLiteral("backuppath"), target.path());
        Tfmbackup window(b.ctx, Chooser().fn());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The backup button is the one that has focus when the window opens.
        QCOMPARE(QApplication::focusWidget(), window.findChild<QPushButton *>(QStringLiteral("btn_backup")));
        if (how == u"frame")
            window.close();
        else
            window.findChild<QPushButton *>(how)->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.closeProgram(), closes);
        // No closing choice writes an archive; only the backup button does.
        QVERIFY(!QFile::exists(target.filePath(QStringLiteral("backup.bak"))));
    }

    // Unlike Tfmdatabackup, a successful backup here shows no message: the window grows to reveal
    // the gauge, runs it to 100 and closes itself.
    void backupNowGrowsAndCloses()
    {
        BookContext b;
        QTemporaryDir target;
        Settings(b.book.db()).set(QStringLiteral("backuppath"), target.path());
        Tfmbackup window(b.ctx, Chooser().fn());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int height = window.height();
        auto *gauge = window.findChild<QProgressBar *>(QStringLiteral("pb_gauge"));
        QVERIFY(!gauge->isVisible());
        window.findChild<QPushButton *>(QStringLiteral("btn_backup"))->click();
        // The gauge's row adds exactly 34 pixels to the height the window had before.
        QCOMPARE(window.height(), height + 34);
        QCOMPARE(gauge->value(), 100);
        QVERIFY(!window.isVisible());
        QVERIFY(window.closeProgram());
        QVERIFY(QFile::exists(target.filePath(QStringLiteral("backup.bak"))));
        QVERIFY(b.dialogs.messages.isEmpty());
    }

    void cancelledChooserWaitsForAnotherChoice()
    {
        BookContext b;
        Settings(b.book.db()).set(QStringLiteral("backuppath"), QStringLiteral("/no/such"));
        Tfmbackup window(b.ctx, Chooser().fn());
        window.show();
        // The stored folder is missing and the chooser gives no folder, so the window stays open
        // and usable instead of closing.
        window.backupNow();
        QVERIFY(window.isVisible());
        QVERIFY(window.isEnabled());
        window.cancelClose();
        // After cancelClose the program is told not to close.
        QVERIFY(!window.closeProgram());
    }

    // A failed backup is reported and the user decides whether to close.
    void failedBackupAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("close anyway") << true;
        QTest::newRow("stay") << false;
    }
    void failedBackupAsks()
    {
        QFETCH(bool, answer);
        BookContext b;
        Settings(b.book.db()).set(QStringLiteral("backuppath"), QStringLiteral("/proc/"));
        // The queued answer replies to the CloseAnyway confirmation that follows the failure
        // message.
        b.dialogs.confirmAnswers = {answer};
        Tfmbackup window(b.ctx, Chooser().fn());
        window.show();
        window.backupNow();
        QCOMPARE(b.dialogs.messages.size(), 1);
        QVERIFY(b.dialogs.messages.first().startsWith(QStringLiteral("备份失败：")));
        QCOMPARE(b.dialogs.confirmations, QStringList{Tfmbackup::CloseAnyway});
        // Answering yes hides the window; answering no keeps it showing.
        QCOMPARE(window.isVisible(), !answer);
        QVERIFY(window.isEnabled());
        if (answer)
            QVERIFY(window.closeProgram());
    }

    // Closing the main window offers the backup; "取消关闭" keeps it open,
    // "现在就备份" writes the archive and lets it close.
    void mainWindowCloseOffersTheBackup()
    {
        BookContext b;
        QTemporaryDir target;
        Settings(b.book.db()).set(QStringLiteral("backuppath"), target.path());
        Tmainform form(b.ctx);
        wireMaintenance(form, b.ctx, MaintenanceServices{});
        form.runShowStep();
        form.show();
        QString button = QStringLiteral("btn_cancel");
        // close() opens Tfmbackup modally and blocks, so the click has to come from a zero-delay
        // timer that runs inside that modal loop.
        auto answer = [&] {
            QTimer::singleShot(0, [&] {
                auto *w = qobject_cast<Tfmbackup *>(QApplication::activeModalWidget());
                QVERIFY(w);
                // button is captured by reference, so reassigning it further down changes which
                // button the next scheduled click presses.
                w->findChild<QPushButton *>(button)->click();
            });
        };
        answer();
        // Cancelling the backup window makes the main form refuse to close.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QVERIFY(!QFile::exists(target.filePath(QStringLiteral("backup.bak"))));
        button = QStringLiteral("btn_backup");
        answer();
        QVERIFY(form.close());
        QVERIFY(QFile::exists(target.filePath(QStringLiteral("backup.bak"))));
    }

    // The menu entry asks first, then the window makes the archive by itself.
    void menuEntry_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    // The menu entry asks the confirmation first; declining writes no archive and shows no
    // message.
    void menuEntry()
    {
        QFETCH(bool, confirmed);
        BookContext b;
        QTemporaryDir target;
        Settings(b.book.db()).set(QStringLiteral("backuppath"), target.path());
        Tmainform form(b.ctx);
        wireMaintenance(form, b.ctx, MaintenanceServices{});
        b.dialogs.confirmAnswers = {confirmed};
        form.trigger(QStringLiteral("title.backup"));
        QCOMPARE(b.dialogs.confirmations, QStringList{"确定要进行数据备份吗？"});
        QCOMPARE(QFile::exists(target.filePath(QStringLiteral("backup.bak"))), confirmed);
        QCOMPARE(b.dialogs.messages, confirmed ? QStringList{"数据备份成功"} : QStringList());
    }
};

// QTEST_MAIN creates the QApplication that the widget tests need.
QTEST_MAIN(TestBackupWindows)
#include "tst_backupwindows.moc"
