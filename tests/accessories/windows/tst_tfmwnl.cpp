#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include "accessories/accessories.h"
#include "accessories/windows/tfmwnl.h"
#include "store/ziparchive.h"
#include "support/fakedialogs.h"

namespace {
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

class TestTfmwnl : public QObject {
    Q_OBJECT
private slots:
    void missingArchiveSaysSoAndOpensNothing()
    {
        QTemporaryDir data, temp;
        FakeDialogs dialogs;
        Tfmwnl w(dialogs, data.path(), temp.path());
        QCOMPARE(w.windowTitle(), QStringLiteral("万年历"));
        QVERIFY(!w.isModal());
        w.showCalendar();
        QCOMPARE(dialogs.messages, QStringList{"文件丢失，无法打开万年历"});
        QVERIFY(!w.isVisible());
        QVERIFY(w.browser()->toPlainText().isEmpty());
    }

    void pageUnpackedAtEveryShowingAndRemovedOnClose()
    {
        QTemporaryDir data, temp, page;
        writeFile(page.filePath("wnlist.htm"), "<html><body><p>2026 丙午年</p></body></html>");
        QVERIFY(ZipArchive::createFromFolder(data.filePath("misc.rez"),
                                             Accessories::CalendarPassword, page.path()));
        FakeDialogs dialogs;
        Tfmwnl w(dialogs, data.path(), temp.path());
        const QString shown = QDir(temp.path()).filePath("wnlist.htm");
        for (int i = 0; i < 2; ++i) {
            w.showCalendar();
            QVERIFY(QFile::exists(shown));
            QVERIFY(w.browser()->toPlainText().contains(QStringLiteral("丙午年")));
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(!w.isVisible());
            QVERIFY(!QFile::exists(shown));
        }
        QVERIFY(dialogs.messages.isEmpty());
    }

    void usableWhileAModalDialogIsOpen()
    {
        QTemporaryDir data, temp, page;
        writeFile(page.filePath("wnlist.htm"), "<html><body><p>2026</p></body></html>");
        QVERIFY(ZipArchive::createFromFolder(data.filePath("misc.rez"),
                                             Accessories::CalendarPassword, page.path()));
        FakeDialogs dialogs;
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        Tfmwnl w(dialogs, data.path(), temp.path(), &main);
        w.showCalendar();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QDialog modal(&main);
        bool closedByKey = false;
        QTimer::singleShot(0, &modal, [&] {
            // Through the window system, where a blocked window drops input.
            QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
            closedByKey = !w.isVisible();
            modal.reject();
        });
        modal.exec();
        QVERIFY(closedByKey);
    }
};

QTEST_MAIN(TestTfmwnl)
#include "tst_tfmwnl.moc"
