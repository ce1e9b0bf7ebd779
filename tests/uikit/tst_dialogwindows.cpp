/*
 * Drives the message, confirmation, three-way question and name dialogs through their buttons and
 * the Escape key. It checks titles, text built from lines, the warning colour, result codes, and
 * which button gets the initial focus. Each test builds a dialog, shows it, acts on a child widget
 * found by object name, and then checks visibility and result(). The name dialog reports refusals
 * through FakeDialogs, so its recorded messages are compared as well.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "uikit/msgwindows.h"
#include "uikit/tfm2input.h"
#include "uikit/tfm3ask.h"
#include "support/fakedialogs.h"

class TestDialogWindows : public QObject {
    Q_OBJECT
private slots:
    void messageWindowShowsTextWithoutCaret()
    {
        Tfmmsg w;
        w.setLines({QStringLiteral("没有找到对应的单据")});
        QCOMPARE(w.windowTitle(), QStringLiteral("提示"));
        QCOMPARE(w.text(), QStringLiteral("没有找到对应的单据"));
        auto *memo = w.findChild<QPlainTextEdit *>(QStringLiteral("memo_msg"));
        QVERIFY(memo->isReadOnly());
        // The memo is read-only and allows no keyboard selection, so no text caret appears in it.
        QVERIFY(!(memo->textInteractionFlags() & Qt::TextSelectableByKeyboard));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->text(), QStringLiteral("确定"));
        w.show();
        // Escape closes the message window just as its button does.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void confirmationAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "btn_ok" << int(QDialog::Accepted);
        QTest::newRow("cancel") << "btn_cancel" << int(QDialog::Rejected);
        QTest::newRow("escape") << "" << int(QDialog::Rejected);
    }
    void confirmationAnswers()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        Tfmselmsg w;
        w.setLines({QStringLiteral("第一行"), QStringLiteral("第二行")});
        // setLines joins the lines with a newline, and text returns the joined form.
        QCOMPARE(w.text(), QStringLiteral("第一行\n第二行"));
        w.show();
        // An empty button name in a data row means pressing Escape instead of clicking.
        if (button.isEmpty())
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.findChild<QPushButton *>(button)->click();
        QVERIFY(!w.isVisible());
        // Escape gives the same Rejected result as the cancel button.
        QCOMPARE(w.result(), result);
    }

    void warningShowsRedText()
    {
        Tfmselmsg w;
        w.setLines({QStringLiteral("收款金额与合计金额不相符，是否继续过帐？")});
        w.setWarning(true);
        w.show();
        auto *memo = w.findChild<QPlainTextEdit *>(QStringLiteral("memo_msg"));
        // Warning mode sets the memo's text colour to dark red (0xc0, 0, 0); turning it off gives
        // a different colour.
        QCOMPARE(memo->palette().color(QPalette::Text), QColor(0xc0, 0, 0));
        w.setWarning(false);
        QVERIFY(memo->palette().color(QPalette::Text) != QColor(0xc0, 0, 0));
    }

    void threeAskResults_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        // The three buttons and Escape give the distinct codes 6, 5, 3 and 2 rather than Accepted
        // or Rejected, so callers must compare against these numbers.
        QTest::newRow("first") << "btn_first" << 6;
        QTest::newRow("second") << "btn_second" << 5;
        QTest::newRow("third") << "btn_third" << 3;
        QTest::newRow("escape") << "" << 2;
    }
    void threeAskResults()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        Tfm3ask w;
        ThreeAskPrompt prompt;
        prompt.caption = QStringLiteral("单据过帐");
        prompt.lines = {QStringLiteral("确定要过帐吗？")};
        w.prepare(prompt);
        w.show();
        if (button.isEmpty())
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.findChild<QPushButton *>(button)->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), result);
    }

    void threeAskPrintButtonKeepsThePromptOpen()
    {
        Tfm3ask w;
        int printed = 0;
        // The callback counts clicks, which shows the print button runs it while the prompt stays
        // up.
        w.setPrintManager([&] { ++printed; });
        ThreeAskPrompt prompt;
        prompt.printButtonVisible = true;
        w.prepare(prompt);
        w.show();
        auto *print = w.findChild<QPushButton *>(QStringLiteral("btn_print"));
        QCOMPARE(print->text(), QStringLiteral("单据打印管理"));
        print->click();
        QCOMPARE(printed, 1);
        QVERIFY(w.isVisible());
    }

    void threeAskFocus_data()
    {
        QTest::addColumn<bool>("firstVisible");
        QTest::addColumn<bool>("printVisible");
        QTest::addColumn<QString>("focused");
        // Focus goes to the first button in the plain case, to the second when the print button is
        // shown, and to no button when the first is hidden.
        QTest::newRow("plain") << true << false << "btn_first";
        QTest::newRow("print shown") << true << true << "btn_second";
        QTest::newRow("first hidden") << false << false << "";
    }
    void threeAskFocus()
    {
        QFETCH(bool, firstVisible);
        QFETCH(bool, printVisible);
        QFETCH(QString, focused);
        Tfm3ask w;
        ThreeAskPrompt prompt;
        prompt.firstVisible = firstVisible;
        prompt.printButtonVisible = printVisible;
        w.prepare(prompt);
        // initialFocus is read after prepare without showing the window, so the choice depends
        // only on the prompt.
        QPushButton *b = w.initialFocus();
        QCOMPARE(b ? b->objectName() : QString(), focused);
    }

    void nameDialogRefusesMarkers()
    {
        FakeDialogs dialogs;
        Tfm2input w(dialogs);
        QCOMPARE(w.windowTitle(), QStringLiteral("新增"));
        w.show();
        w.setValues(QStringLiteral("【办公】费"), QStringLiteral("备注"));
        // tryAccept refuses a name containing marker characters, keeps the window open, and
        // records one message.
        QVERIFY(!w.tryAccept());
        QVERIFY(w.isVisible());
        QCOMPARE(dialogs.messages, QStringList{"请不要使用特殊的字符"});
        // Once the name is corrected, the OK button accepts the dialog and name() returns the new
        // text.
        w.setValues(QStringLiteral("办公费"), QStringLiteral("备注"));
        w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.name(), QStringLiteral("办公费"));
    }

    void nameDialogCloses()
    {
        FakeDialogs dialogs;
        Tfm2input w(dialogs);
        w.show();
        w.setValues(QStringLiteral("【x】"), QString());
        // Closing skips the name check: no message appears even though the name holds markers, and
        // the result is Rejected.
        w.findChild<QPushButton *>(QStringLiteral("btn_close"))->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestDialogWindows)
#include "tst_dialogwindows.moc"
