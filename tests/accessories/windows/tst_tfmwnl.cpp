/*
 * Drives the calendar window Tfmwnl, which gets its page from a password-protected misc.rez in the
 * data folder. On each showing it unpacks wnlist.htm into the temp folder and shows it in a text
 * browser, and on close it removes that file. Tests build the archive with
 * ZipArchive::createFromFolder and Accessories::CalendarPassword, then check the message for an
 * absent archive, the unpack and remove cycle, and the month grid filled into the page's wnl
 * comment marks. They also check navigation held to the table's years and that the window keeps
 * working beside a modal dialog. FakeDialogs records every message, so tests can assert that none
 * appeared.
 */
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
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
    // QVERIFY inside this void helper returns only from the helper, so the calling test is marked
    // failed but goes on running.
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
        // The window is not modal, which the last test relies on to keep it usable while another
        // dialog is modal.
        QVERIFY(!w.isModal());
        w.showCalendar();
        // When misc.rez is absent there is exactly one message, the window stays hidden and the
        // browser stays empty.
        QCOMPARE(dialogs.messages, QStringList{"文件丢失，无法打开万年历"});
        QVERIFY(!w.isVisible());
        QVERIFY(w.browser()->toPlainText().isEmpty());
    }

    void pageUnpackedAtEveryShowingAndRemovedOnClose()
    {
        QTemporaryDir data, temp, page;
        writeFile(page.filePath("wnlist.htm"), "<html><body><p>2026 丙午年</p></body></html>");
        QVERIFY(ZipArchive::createFromFolder(data.filePath("misc.rez"), Accessories::CalendarPassword,
                                             page.path()));
        FakeDialogs dialogs;
        Tfmwnl w(dialogs, data.path(), temp.path());
        const QString shown = QDir(temp.path()).filePath("wnlist.htm");
        // Two rounds check that the next showing unpacks the page again after closing removed it,
        // instead of reusing the file from the first round.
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

    // The page that the build puts into misc.rez, with its marks.
    void monthGridWithNavigation()
    {
        QTemporaryDir data, temp, page;
        writeFile(page.filePath("wnlist.htm"), "<html><body><h2><!--wnl:title--></h2><!--wnl:grid-->"
                                               "<p><!--wnl:detail--></p></body></html>");
        QVERIFY(ZipArchive::createFromFolder(data.filePath("misc.rez"), Accessories::CalendarPassword,
                                             page.path()));
        FakeDialogs dialogs;
        Tfmwnl w(dialogs, data.path(), temp.path());
        // A fixed today keeps the grid, the detail line and the highlight independent of the run
        // date.
        w.setToday([] { return QDate(2026, 2, 12); });
        w.showCalendar();
        // Rich text shows the full-width spaces as plain ones.
        const auto text = [&] { return w.browser()->toPlainText().replace(QChar(0x3000), u' '); };
        QCOMPARE(w.year(), 2026);
        QCOMPARE(w.month(), 2);
        QVERIFY(text().contains(QStringLiteral("2026年2月")));
        QVERIFY(text().contains(QStringLiteral("丙午年（马年）")));
        QVERIFY(text().contains(QStringLiteral("春节")));
        QVERIFY(text().contains(QStringLiteral("立春")));
        QVERIFY(text().contains(QStringLiteral("2026年2月12日 星期四 农历腊月廿五")));
        // The #ffe9a8 colour marks today's cell; once the view moves to March it must be gone,
        // because 12 March is not today.
        QVERIFY(w.browser()->toHtml().contains(QStringLiteral("#ffe9a8"))); // today

        auto click = [&](const char *name) { w.findChild<QPushButton *>(QLatin1String(name))->click(); };
        click("btn_nextmonth");
        // Month steps keep the day of the month: 12 February becomes 12 March.
        QCOMPARE(w.picked(), QDate(2026, 3, 12));
        QVERIFY(text().contains(QStringLiteral("2026年3月")));
        QVERIFY(text().contains(QStringLiteral("元宵节")));
        QVERIFY(!w.browser()->toHtml().contains(QStringLiteral("#ffe9a8")));
        click("btn_prevyear");
        QCOMPARE(w.picked(), QDate(2025, 3, 12));
        QCOMPARE(w.findChild<QSpinBox *>("se_year")->value(), 2025);
        // The combo index is zero-based, so index 2 is March and index 6 below picks July.
        QCOMPARE(w.findChild<QComboBox *>("cb_month")->currentIndex(), 2);
        w.findChild<QComboBox *>("cb_month")->setCurrentIndex(6); // July 2025, 闰六月
        QVERIFY(text().contains(QStringLiteral("闰六月")));
        w.findChild<QSpinBox *>("se_year")->setValue(2023);
        // Changing the year keeps the month already chosen in the combo, so 2023 stays on July.
        QCOMPARE(w.month(), 7);
        // Day cells link with day:YYYY-MM-DD anchors, and clicking one picks that date directly.
        emit w.browser()->anchorClicked(QUrl(QStringLiteral("day:2023-03-22")));
        QCOMPARE(w.picked(), QDate(2023, 3, 22));
        QVERIFY(text().contains(QStringLiteral("农历闰二月初一")));
        click("btn_today");
        QCOMPARE(w.picked(), QDate(2026, 2, 12));
        // Held to the table's years.
        w.pick(QDate(2100, 12, 31));
        // From 2100-12-31 both the next-month and next-year steps would leave the table, so the
        // date must stay unchanged; 1901-01-05 with a previous-month step tests the lower end the
        // same way.
        click("btn_nextmonth");
        click("btn_nextyear");
        QCOMPARE(w.picked(), QDate(2100, 12, 31));
        w.pick(QDate(1901, 1, 5));
        click("btn_prevmonth");
        QCOMPARE(w.picked(), QDate(1901, 1, 5));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void usableWhileAModalDialogIsOpen()
    {
        QTemporaryDir data, temp, page;
        writeFile(page.filePath("wnlist.htm"), "<html><body><p>2026</p></body></html>");
        QVERIFY(ZipArchive::createFromFolder(data.filePath("misc.rez"), Accessories::CalendarPassword,
                                             page.path()));
        FakeDialogs dialogs;
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        Tfmwnl w(dialogs, data.path(), temp.path(), &main);
        w.showCalendar();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QDialog modal(&main);
        bool closedByKey = false;
        // modal.exec runs its own event loop, so this queued call runs inside that loop while the
        // modal dialog blocks its parent.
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
