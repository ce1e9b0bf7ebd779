/*
 * Exercises the reminder window Tfmcy through ReminderRunner, each case on a Fixture that seeds a
 * book with partners and their ledger rows and sets a receivable limit of 1000 and a payable limit
 * of 500. A run at start-up stays silent when nothing is found, while a run from the menu reports
 * that no partner reaches a limit. While its window is open the runner counts as busy, and a menu
 * run only repeats that message. The cases check the window's flags, columns and lines, its place
 * on screen, its freeing on close, and that it still takes clicks and follows the right owner
 * while modal dialogs run.
 */
#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "context/appcontext.h"
#include "app/tfmcy.h"
#include "support/bookcontext.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"

namespace {
struct Fixture : BookContext {
    Fixture()
    {
        state.receivableLimit = Money::fromFen(100000); // 1000
        state.payableLimit = Money::fromFen(50000);     // 500
    }
    // Adds a detail partner under parentid 22 with a fixed phone and contact, then one ledger row
    // whose j and d give its balance, j minus d. Returns the new partner's id, which the ledger
    // row stores as text in wldwid.
    int addPartner(const QString &code, double j, double d)
    {
        Database &db = book.db();
        db.exec(QStringLiteral("insert into customer_wldw(单位名称, 简称, 联系电话, 联系人, parentid, pro) "
                               "values(?, ?, '88886666', '李四', '22', 'det')"),
                {QStringLiteral("单位") + code, code});
        // Read right after the partner insert, before the ledger insert changes the last insert
        // id.
        const int id = static_cast<int>(db.lastInsertId());
        db.exec(QStringLiteral("insert into customer_lsz_wlfx(idate, djno, j, d, wldwid) "
                               "values('2026-12-1', 'QT1', ?, ?, ?)"),
                {j, d, QString::number(id)});
        return id;
    }
};

// Runs the deletions queued by deleteLater now, so a window freed on close is gone and a QPointer
// to it reads null before the next check.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestTfmcy : public QObject {
    Q_OBJECT
private slots:
    // The two rows differ only in why nothing is listed: both limits are zero, or the receivable
    // limit is above the only balance.
    void nothingFoundFromMenu_data()
    {
        QTest::addColumn<bool>("limitsZero");
        QTest::newRow("both limits 0") << true;
        QTest::newRow("no balance reaches a limit") << false;
    }
    // KH1 has a balance of 5000. With zero limits nothing is listed. With the receivable limit at
    // 6000 the balance stays below it, and a positive balance never meets the payable side.
    void nothingFoundFromMenu()
    {
        QFETCH(bool, limitsZero);
        Fixture f;
        f.addPartner(QStringLiteral("KH1"), 5000, 0);
        if (limitsZero) {
            f.state.receivableLimit = Money();
            f.state.payableLimit = Money();
        } else {
            f.state.receivableLimit = Money::fromFen(600000);
        }
        ReminderRunner runner(f.ctx);
        runner.runAtStartup();
        QVERIFY(f.dialogs.messages.isEmpty()); // the start-up run is silent
        QVERIFY(!runner.window());
        runner.runFromMenu();
        QCOMPARE(f.dialogs.messages,
                 QStringList{QStringLiteral("没有往来单位的应收应付款超过或到达预计金额")});
        // A run that finds nothing leaves the runner free and holds no window.
        QVERIFY(!runner.isBusy());
    }

    // KH1 at 1000 reaches the receivable limit exactly, and KH2 at -700.5 passes the payable limit
    // of 500, so both are listed in insert order. An amount shows only in the column its sign
    // selects, right-aligned, and the payable side keeps its minus sign.
    void windowShowsTheLines()
    {
        Fixture f;
        f.addPartner(QStringLiteral("KH1"), 1000, 0);
        f.addPartner(QStringLiteral("KH2"), 0, 700.5);
        ReminderRunner runner(f.ctx);
        QVERIFY(runner.run());
        Tfmcy *w = runner.window();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("应收应付款提醒"));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        // Masking out the flag bits leaves the window type, which must be Tool.
        QCOMPARE(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(w->windowModality(), Qt::NonModal);

        QTreeWidget *list = w->findChild<QTreeWidget *>(QStringLiteral("lv_cy"));
        QVERIFY(list);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        const QStringList headers{"客户编号", "单位名称", "办公电话", "联系人", "应收款", "应付款"};
        QCOMPARE(list->columnCount(), 6);
        for (int c = 0; c < 6; ++c)
            QCOMPARE(list->headerItem()->text(c), headers[c]);
        QCOMPARE(list->topLevelItemCount(), 2);
        const QTreeWidgetItem *first = list->topLevelItem(0);
        QCOMPARE(first->text(0), QStringLiteral("KH1"));
        QCOMPARE(first->text(1), QStringLiteral("单位KH1"));
        QCOMPARE(first->text(2), QStringLiteral("88886666"));
        QCOMPARE(first->text(3), QStringLiteral("李四"));
        QCOMPARE(first->text(4), QStringLiteral("1000"));
        QCOMPARE(first->text(5), QString());
        QVERIFY(first->textAlignment(4) & Qt::AlignRight);
        const QTreeWidgetItem *second = list->topLevelItem(1);
        QCOMPARE(second->text(4), QString());
        QCOMPARE(second->text(5), QStringLiteral("-700.5"));
        QVERIFY(second->textAlignment(5) & Qt::AlignRight);
        // Every column is in sight without scrolling sideways.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        w->close();
        flushDeletes();
    }

    // Clear of the main window's title-bar buttons at the top right.
    void bottomRightCorner()
    {
        // Waits until exposed so that frameGeometry includes the window system's frame. The
        // frame's bottom right is kept 5 pixels inside the screen's available area, and its top
        // sits more than 60 pixels below that area's top.
        Fixture f;
        f.addPartner(QStringLiteral("KH1"), 2000, 0);
        ReminderRunner runner(f.ctx);
        QVERIFY(runner.run());
        Tfmcy *w = runner.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect area = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        QCOMPARE(area.bottom() - frame.bottom(), 5);
        QCOMPARE(area.right() - frame.right(), 5);
        QVERIFY(frame.top() > area.top() + 60);
        w->close();
        flushDeletes();
    }

    void busyWhileOpenAndFreedOnClose_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("关闭") << false;
        QTest::newRow("Escape") << true;
    }
    // Both the close button and Escape free the window, which the QPointer shows once deferred
    // deletes run. Both also release the runner, so a new run opens a fresh window.
    void busyWhileOpenAndFreedOnClose()
    {
        QFETCH(bool, byEscape);
        Fixture f;
        f.addPartner(QStringLiteral("KH1"), 2000, 0);
        ReminderRunner runner(f.ctx);
        QVERIFY(runner.run());
        QPointer<Tfmcy> w = runner.window();
        QVERIFY(runner.isBusy());

        runner.runFromMenu(); // the window is open: nothing found, nothing new
        QCOMPARE(f.dialogs.lastMessage(), QStringLiteral("没有往来单位的应收应付款超过或到达预计金额"));
        // The open window is kept, not replaced.
        QCOMPARE(runner.window(), w.data());

        if (byEscape)
            QTest::keyClick(w.data(), Qt::Key_Escape);
        else
            w->findChild<QPushButton *>(QStringLiteral("btn_close"))->click();
        flushDeletes();
        QVERIFY(w.isNull());
        QVERIFY(!runner.isBusy());

        QVERIFY(runner.run()); // free to run again
        runner.window()->close();
        flushDeletes();
    }

    // The window stays clickable while a modal dialog runs, whether it was
    // open before the dialog or appeared while it was up, and after a second
    // modal dialog on top of the first has come and gone.
    void usableWhileAModalDialogIsOpen_data()
    {
        QTest::addColumn<bool>("shownBeforeDialog");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<bool>("withMainWindow");
        QTest::newRow("shown before") << true << false << false;
        QTest::newRow("shown during") << false << false << false;
        QTest::newRow("main window, shown before") << true << false << true;
        QTest::newRow("main window, shown during") << false << false << true;
        QTest::newRow("after a nested modal closed") << true << true << true;
    }
    // The zero-delay timer tied to the modal dialog fires inside that dialog's exec loop, so
    // everything in the lambda happens while the dialog is modal.
    void usableWhileAModalDialogIsOpen()
    {
        QFETCH(bool, shownBeforeDialog);
        QFETCH(bool, nested);
        QFETCH(bool, withMainWindow);
        Fixture f;
        f.addPartner(QStringLiteral("KH1"), 2000, 0);
        QWidget main;
        main.resize(400, 300);
        if (withMainWindow) {
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
        }
        ReminderRunner runner(f.ctx, withMainWindow ? &main : nullptr);
        if (shownBeforeDialog) {
            QVERIFY(runner.run());
            QVERIFY(QTest::qWaitForWindowExposed(runner.window()));
        }

        QDialog modal(withMainWindow ? &main : nullptr);
        modal.resize(200, 100);
        bool sawModal = false;
        bool closedByClick = false;
        QTimer::singleShot(0, &modal, [&] {
            sawModal = QApplication::activeModalWidget() == &modal;
            if (nested) {
                QDialog inner(&modal);
                // The inner dialog's own zero-delay timer rejects it once its loop starts, so exec
                // returns at once. The processEvents call after it lets its teardown finish before
                // the reminder is used.
                QTimer::singleShot(0, &inner, [&] { inner.reject(); });
                inner.exec();
                QCoreApplication::processEvents();
            }
            // In the shown-during cases the window first appears while the dialog is already
            // modal.
            if (!shownBeforeDialog)
                runner.run();
            QPointer<Tfmcy> w = runner.window();
            if (w && QTest::qWaitForWindowExposed(w)) {
                // Through the window system, where a blocked window drops input.
                auto *close = w->findChild<QPushButton *>(QStringLiteral("btn_close"));
                QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {},
                                  close->mapTo(w.data(), close->rect().center()));
                flushDeletes();
                // Only a click that reached the close button frees the window, so a null pointer
                // here shows the input was not dropped.
                closedByClick = w.isNull();
            }
            // Ends the outer exec whether or not the click worked, so the case cannot hang.
            modal.reject();
        });
        modal.exec();
        QVERIFY(sawModal);
        QVERIFY(closedByClick);
        QVERIFY(!runner.isBusy());
    }

    // While a modal dialog of the same owner is up, the window's transient parent moves to the
    // dialog's window. After the dialog closes, it goes back to the owner's window.
    void returnsToItsOwnerWhenTheModalDialogCloses()
    {
        Fixture f;
        f.addPartner(QStringLiteral("KH1"), 2000, 0);
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        ReminderRunner runner(f.ctx, &main);
        QVERIFY(runner.run());
        Tfmcy *w = runner.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowHandle()->transientParent(), main.windowHandle());

        QDialog modal(&main);
        QWindow *during = nullptr;
        QTimer::singleShot(0, &modal, [&] {
            during = w->windowHandle()->transientParent();
            modal.reject();
        });
        modal.exec();
        // Lets the work queued by the dialog's close run before the owner is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(during, modal.windowHandle());
        QCOMPARE(w->windowHandle()->transientParent(), main.windowHandle());
        w->close();
        flushDeletes();
    }
};

QTEST_MAIN(TestTfmcy)
#include "tst_tfmcy.moc"
