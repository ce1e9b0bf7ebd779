/*
 * Drives the help window through HelpDesk, which opens or reuses one Tfmhelp window showing pages
 * from the manual beside a program folder. It also answers F1 for the window in front and reports
 * a missing manual through the dialog hooks. initTestCase gives a temporary program folder a
 * manual entry linked to the source manual, so HelpDesk finds it by its usual lookup. FakeDialogs
 * records messages instead of showing them, so tests can assert that none or exactly one appeared.
 * The voucher rows build real windows from a BookContext to check that pages are found by class.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include "help/manual.h"
#include "help/windows/helpdesk.h"
#include "help/windows/tfmhelp.h"
#include "support/bookcontext.h"
#include "support/fakedialogs.h"
#include "vouchers/windows/voucherwindow.h"
#include "vouchers/windows/voucherwindows.h"

class TestHelpWindow : public QObject {
    Q_OBJECT
private:
    // Holds the manual link made once in initTestCase and shared by every test.
    QTemporaryDir program; // a program folder with the manual beside it
    FakeDialogs dialogs;

private slots:
    void initTestCase()
    {
        const QString manual = QStringLiteral(DUNVELL_MANUAL_SOURCE);
        QVERIFY(QFile::exists(QDir(manual).filePath(Manual::IndexPage)));
        // A link rather than a copy keeps the tests on the current manual pages.
        QVERIFY(QFile::link(manual, program.filePath("manual")));
    }

    void indexOpensWithItsContents()
    {
        HelpDesk desk(dialogs, program.path());
        Tfmhelp *w = desk.openIndex();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("帮助文档"));
        QCOMPARE(w->currentPage(), Manual::IndexPage);
        QVERIFY(w->browser()->toPlainText().contains(QStringLiteral("使用手册")));
        const auto contents = Manual::contents(w->manualFolder());
        // The tree has one more top-level item than the contents have entries; topLevelItem(5)
        // maps to contents[4], so the extra item sits first.
        QCOMPARE(w->contentsList()->topLevelItemCount(), contents.size() + 1);
        // A click in the contents opens that page.
        QTreeWidgetItem *item = w->contentsList()->topLevelItem(5);
        // Emitting itemClicked directly runs the same handler a mouse click would, without needing
        // a screen position.
        emit w->contentsList()->itemClicked(item, 0);
        QCOMPARE(w->currentPage(), contents[4].file);
        QCOMPARE(w->contentsList()->currentItem(), item);
        QVERIFY(item->isSelected());
        // Pages opened otherwise are marked in the contents too.
        desk.openPage(QStringLiteral("monthend.html#x"));
        // The anchor is dropped when marking: the selected item's UserRole data is the bare file
        // name.
        QCOMPARE(w->contentsList()->currentItem()->data(0, Qt::UserRole).toString(),
                 QStringLiteral("monthend.html"));
        // After switching pages, exactly one item stays selected.
        QCOMPARE(w->contentsList()->selectedItems().size(), 1);
        // The same window serves the next request.
        QCOMPARE(desk.openPage(QStringLiteral("ledger.html")), w);
        QCOMPARE(w->currentPage(), QStringLiteral("ledger.html"));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void searchFindsAPageByWord()
    {
        HelpDesk desk(dialogs, program.path());
        Tfmhelp *w = desk.openIndex();
        QLineEdit *edit = w->findChild<QLineEdit *>(QStringLiteral("edit_search"));
        edit->setText(QStringLiteral("年结算"));
        // Return in the search field runs the search, opens the first hit and selects the word in
        // the page.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(w->results()->count() > 0);
        QCOMPARE(w->results()->item(0)->data(Qt::UserRole).toString(), QStringLiteral("yearend.html"));
        QCOMPARE(w->currentPage(), QStringLiteral("yearend.html"));
        QVERIFY(w->browser()->textCursor().hasSelection()); // the word is marked

        // search returns the number of hits; with none, the list still shows one line saying
        // nothing was found.
        QCOMPARE(w->search(QStringLiteral("没有这个词语xyz")), 0);
        QCOMPARE(w->results()->count(), 1);
        QVERIFY(w->results()->item(0)->text().startsWith(QStringLiteral("没有找到")));
    }

    void unknownPageFallsBackToTheIndex()
    {
        HelpDesk desk(dialogs, program.path());
        // An unknown file opens the index instead of failing.
        Tfmhelp *w = desk.openPage(QStringLiteral("nosuch.html"));
        QCOMPARE(w->currentPage(), Manual::IndexPage);
    }

    // F1 in a modal window opens its page while the window stays open and in charge.
    void f1OpensThePageOfTheWindowInFront_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("page");
        QTest::newRow("income voucher") << "Tfmqtsr"
                                        << "income.html";
        QTest::newRow("month-end") << "Tfmyuejie"
                                   << "monthend.html";
        QTest::newRow("ledger") << "Tfmstats_xjlsz"
                                << "ledger.html";
        QTest::newRow("no page of its own") << "Tfmsomething"
                                            << "index.html";
    }
    void f1OpensThePageOfTheWindowInFront()
    {
        QFETCH(QString, window);
        QFETCH(QString, page);
        QWidget owner;
        HelpDesk desk(dialogs, program.path(), &owner);
        desk.watchF1();
        QDialog dialog;
        dialog.setObjectName(window);
        auto *field = new QLineEdit(&dialog);
        QString shown;
        bool stillOpen = false;
        // exec blocks in the dialog's own event loop, so the F1 press is queued with a zero timer
        // that fires inside that loop; the lambda records the page, then rejects the dialog so
        // exec returns.
        QTimer::singleShot(0, &dialog, [&] {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_F1);
            if (desk.window())
                shown = desk.window()->currentPage();
            // Read before reject, so it tells whether F1 left the dialog open.
            stillOpen = dialog.isVisible();
            dialog.reject();
        });
        dialog.exec();
        QCOMPARE(shown, page);
        QVERIFY(stillOpen);
        // Deleted explicitly so that the next data row starts with no help window.
        delete desk.window();
    }

    // The program's own windows are known by their class, whatever their object name.
    void realVoucherWindowsHaveTheirPages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("page");
        QTest::newRow("收入单") << int(VoucherKind::Income) << "income.html";
        QTest::newRow("现金支出") << int(VoucherKind::CashExpense) << "cashexpense.html";
        QTest::newRow("往来支出") << int(VoucherKind::PartnerPayment) << "partnerpayment.html";
        QTest::newRow("提现转帐") << int(VoucherKind::Transfer) << "transfer.html";
    }
    void realVoucherWindowsHaveTheirPages()
    {
        QFETCH(int, kind);
        QFETCH(QString, page);
        BookContext book;
        // create returns an owning smart pointer, so the window is freed when the test ends.
        auto window = VoucherWindows::create(book.ctx, VoucherKind(kind));
        QCOMPARE(HelpDesk::pageFor(window.get()), page);
        // A control inside the window leads to the same page.
        QCOMPARE(HelpDesk::pageFor(window->findChild<QLineEdit *>()->window()), page);
    }

    void missingManualSaysWhereItLooked()
    {
        QTemporaryDir empty;
        FakeDialogs d;
        HelpDesk desk(d, empty.path());
        QVERIFY(!desk.openIndex());
        QCOMPARE(d.messages.size(), 1);
        QVERIFY(d.lastMessage().startsWith(QStringLiteral("找不到帮助文档")));
        // The message shows the path that was searched, in the platform's native separators.
        QVERIFY(d.lastMessage().contains(QDir::toNativeSeparators(empty.filePath("manual"))));
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
