/*
 * Tests printing from voucher windows and the two print setup dialogs. `incomeWindow` fills a new
 * income window with a company name, a partner, one subject line of 100 and 60 received. A
 * `FakePrintOutput` object in each test supplies the printer state and records what was printed
 * and which PDF names were offered. Answers queued in the fixture's dialogs drive the print and
 * posting prompts, and the tests then read the printed lines or the PDF text. `Tfmprtsetup` and
 * `Tfmeditprtsm` are checked for what they store through `VoucherPrint` on OK and what they leave
 * untouched on close.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "store/settings.h"
#include "support/fakeprintoutput.h"
#include "vouchers/voucherprint.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/tfmeditprtsm.h"
#include "vouchers/windows/tfmprtsetup.h"
#include "vouchers/windows/voucherprinting.h"
#include "vouchers/windows/voucherwindow.h"
#include "vouchers/windows/voucherwindows.h"
#include "vouchers_fixture.h"

namespace {

template <class T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// Edits the amount cell through its editor named `amountEditor`, then processes events so the
// queued commit reaches the cell and the closed editor is deleted before any later lookup by that
// name.
void typeAmount(EntryGrid *grid, int row, const QString &keys)
{
    grid->setCurrentCell(row, grid->amountColumn());
    grid->editItem(grid->item(row, grid->amountColumn()));
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("amountEditor"));
    // `QVERIFY` here returns only from this helper: a missing editor is logged as a failure and
    // the test goes on.
    QVERIFY(editor);
    // Selecting everything first makes the typed keys replace the cell's current text instead of
    // adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, keys);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An income voucher of 100 with 60 received, filled in a new window.
std::unique_ptr<VoucherWindow> incomeWindow(VoucherFixture &f)
{
    // The company name becomes the start of the printed title, which the tests check as the name
    // followed by the voucher title.
    CompanyInfo(f.db()).setValue(CompanyInfo::Name, QStringLiteral("顺达商行"));
    const int partner = f.addPartner(QStringLiteral("甲公司"));
    // The partner picker returns this entry; the false flag marks it as an ordinary partner, not a
    // group.
    f.pickers.partners = {{QStringLiteral("甲公司"), partner, false}};
    f.pickers.subjects = {{QStringLiteral("销售收入"), 40}};
    auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
    w->show();
    child<QToolButton>(w.get(), "btn_ghdw")->click();
    child<QPushButton>(w.get(), "sButton3")->click();
    typeAmount(w->grid(), 0, QStringLiteral("100"));
    // The received amount is set after the amount is typed, because typing an amount resets
    // `edit_fkje` to the total.
    child<QLineEdit>(w.get(), "edit_fkje")->setText(QStringLiteral("60"));
    return w;
}

} // namespace

class TstVoucherPrinting : public QObject {
    Q_OBJECT
private slots:
    // "打印" asks first; "不打印" prints nothing.
    void promptAndNoPrint()
    {
        VoucherFixture f;
        FakePrintOutput out;
        out.printerInstalled = true;
        auto w = incomeWindow(f);
        // Third is the "不打印" button, so the prompt appears and nothing reaches the output.
        f.dialogs.threeAskAnswers = {Dialogs::Third};
        child<QPushButton>(w.get(), "sButton1")->click();
        QCOMPARE(f.dialogs.threeAsks.size(), 1);
        const ThreeAskPrompt &p = f.dialogs.threeAsks[0];
        QCOMPARE(p.caption, QStringLiteral("提示"));
        QCOMPARE(p.second, QStringLiteral("打印"));
        QCOMPARE(p.third, QStringLiteral("不打印"));
        QCOMPARE(p.first, QStringLiteral("保存为PDF"));
        QVERIFY(p.printButtonVisible);
        QCOMPARE(p.lines.first(), QStringLiteral("请选择打印操作："));
        QVERIFY(out.printed.isEmpty());
    }

    void printOnThePrinter()
    {
        VoucherFixture f;
        FakePrintOutput out;
        out.printerInstalled = true;
        auto w = incomeWindow(f);
        f.dialogs.threeAskAnswers = {Dialogs::Second};
        // `printAction` raises the same prompt as the button; answer Second is "打印", sending one
        // document to the installed printer.
        w->printAction();
        QCOMPARE(out.printed.size(), 1);
        const QStringList lines = out.printed[0].lines();
        QCOMPARE(lines.first(), QStringLiteral("顺达商行收入单"));
        // The printed total line shows 100.00, and the received line shows 60.00 with the amount
        // in Chinese words.
        QVERIFY(lines.contains(QStringLiteral("【合计】 | 100.00")));
        QVERIFY2(lines.contains(QStringLiteral("收款金额：60.00 元(陆拾圆)   经手人：qorvu-超级管理员  ")),
                 qPrintable(lines.join(u"\n")));
        // The page is laid out at 125 by 160 mm.
        QCOMPARE(out.printed[0].pageMm, QSizeF(125, 160));
        QVERIFY(f.dialogs.messages.isEmpty());
        // Pressing "打印" again asks again.
        f.dialogs.threeAskAnswers = {Dialogs::Third};
        w->printAction();
        QCOMPARE(f.dialogs.threeAsks.size(), 2);
    }

    // Without a printer the program says so and offers the PDF: a real PDF
    // with the Chinese title and the total as text.
    void noPrinterGivesAPdf()
    {
        VoucherFixture f;
        QTemporaryDir dir;
        FakePrintOutput out;
        // This name has no .pdf suffix and the file is read back with one added. `postAndPrint`
        // instead gives a name already ending in .pdf and reads it unchanged.
        out.fileName = dir.filePath(QStringLiteral("voucher"));
        auto w = incomeWindow(f);
        f.dialogs.threeAskAnswers = {Dialogs::Second};
        // `printerInstalled` is not set here, so answering "打印" produces the no-printer message
        // and the PDF is written in place of a printout.
        w->printAction();
        QCOMPARE(f.dialogs.messages.first(), QStringLiteral("抱歉,您还没有安装打印机."));
        const QString text = pdfText(out.fileName + QStringLiteral(".pdf"));
        QVERIFY2(text.contains(QStringLiteral("顺达商行收入单")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("【合计】")));
        // The total of 100 also appears in words in the PDF text.
        QVERIFY(text.contains(QStringLiteral("合计金额大写：壹佰圆")));
        // The offered name carries the voucher's number.
        QCOMPARE(out.suggestedNames.size(), 1);
        QVERIFY2(out.suggestedNames[0].startsWith(QStringLiteral("顺达商行收入单_QT")),
                 qPrintable(out.suggestedNames[0]));
    }

    void printerFails()
    {
        VoucherFixture f;
        FakePrintOutput out;
        out.printerInstalled = true;
        // The printer is present but printing fails, which must give exactly one message and
        // nothing else.
        out.printWorks = false;
        auto w = incomeWindow(f);
        f.dialogs.threeAskAnswers = {Dialogs::Second};
        w->printAction();
        QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("无法打印,请确认打印机是否已经准备好")});
    }

    // Posting with "确定时并且打印单据" ticked prints without the prompt; with
    // no printer the PDF is offered.
    void postAndPrint()
    {
        VoucherFixture f;
        QTemporaryDir dir;
        FakePrintOutput out;
        out.fileName = dir.filePath(QStringLiteral("posted.pdf"));
        // With okandprint stored as 1, the window opens with "确定时并且打印单据" ticked, so posting also
        // prints.
        Settings(f.db()).set(QStringLiteral("okandprint"), QStringLiteral("1"));
        auto w = incomeWindow(f);
        f.dialogs.threeAskAnswers = {Dialogs::First}; // 单据过帐
        child<QPushButton>(w.get(), "sButton6")->click();
        // The window closes after a successful posting, even though the print that follows found
        // no printer.
        QVERIFY(w->isClosed());
        QCOMPARE(f.dialogs.threeAsks.size(), 1);
        QCOMPARE(f.dialogs.threeAsks[0].caption, QStringLiteral("过帐提示"));
        QVERIFY(f.dialogs.messages.contains(QStringLiteral("抱歉,您还没有安装打印机.")));
        const QString text = pdfText(out.fileName);
        QVERIFY2(text.contains(QStringLiteral("QT20260310001")), qPrintable(text));
        // The PDF carries the posted voucher's number and the 60.00 received.
        QVERIFY(text.contains(QStringLiteral("收款金额：60.00")));
    }

    void setupWindowSavesOrLeaves()
    {
        VoucherFixture f;
        Tfmprtsetup w(f.ctx);
        QCOMPARE(w.windowTitle(), QStringLiteral("单据打印管理"));
        // Starting values when nothing is stored: `cb_dj` ticked, `cb_sm` unticked, width 210.00
        // and top margin 10.
        QVERIFY(child<QCheckBox>(&w, "cb_dj")->isChecked());
        QVERIFY(!child<QCheckBox>(&w, "cb_sm")->isChecked());
        QCOMPARE(child<QLineEdit>(&w, "edit_width")->text(), QStringLiteral("210.00"));
        QCOMPARE(child<QLineEdit>(&w, "edit_topm")->text(), QStringLiteral("10"));
        child<QCheckBox>(&w, "cb_dj")->setChecked(false);
        child<QCheckBox>(&w, "cb_sm")->setChecked(true);
        child<QLineEdit>(&w, "edit_leftm")->setText(QStringLiteral("4"));
        // `btn_close` drops the edits: the stored number flag is still true afterwards.
        child<QPushButton>(&w, "btn_close")->click();
        QVERIFY(VoucherPrint::loadSettings(f.db()).number);

        // A fresh dialog reads the stored values again. This time `btn_ok` saves number off, extra
        // on and left margin 4, and accepts the dialog.
        Tfmprtsetup again(f.ctx);
        child<QCheckBox>(&again, "cb_dj")->setChecked(false);
        child<QCheckBox>(&again, "cb_sm")->setChecked(true);
        child<QLineEdit>(&again, "edit_leftm")->setText(QStringLiteral("4"));
        child<QPushButton>(&again, "btn_ok")->click();
        const VoucherPrintSettings s = VoucherPrint::loadSettings(f.db());
        QVERIFY(!s.number);
        QVERIFY(s.extra);
        QCOMPARE(s.left, 4);
        QCOMPARE(again.result(), int(QDialog::Accepted));
    }

    void extraTextEditor()
    {
        VoucherFixture f;
        // One stored line is seeded so the editor opens with it and the final checks can tell
        // saved from unsaved lines.
        VoucherPrint::saveExtraLines(f.db(), {QStringLiteral("旧的一行")});
        Tfmeditprtsm w(f.ctx);
        QCOMPARE(w.lines(), QStringList{QStringLiteral("旧的一行")});
        // Adding with an empty memo is refused with a message and adds no line.
        w.add();
        QCOMPARE(f.dialogs.lastMessage(), QStringLiteral("内容不能为空"));
        w.memo()->setPlainText(QStringLiteral("保修一年"));
        w.add();
        // A successful add clears the memo, ready for the next line.
        QVERIFY(w.memo()->toPlainText().isEmpty());
        w.memo()->setPlainText(QStringLiteral("谢谢惠顾"));
        w.add();
        w.list()->clearSelection();
        // With no current row, modify has nothing to change and asks the user to pick a line.
        w.list()->setCurrentRow(-1);
        w.modify();
        QCOMPARE(f.dialogs.lastMessage(), QStringLiteral("请选择一条文字信息"));
        w.list()->setCurrentRow(1);
        w.memo()->setPlainText(QStringLiteral("保修两年"));
        // The list holds 旧的一行, 保修一年, 谢谢惠顾; modify turns row 1 into 保修两年, and `moveUp` then brings
        // it to row 0.
        w.modify();
        w.moveUp();
        QCOMPARE(w.list()->currentRow(), 0);
        w.moveUp(); // already first
        QCOMPARE(w.lines(), (QStringList{"保修两年", "旧的一行", "谢谢惠顾"}));
        w.list()->setCurrentRow(1);
        // Row 1 now holds 旧的一行, so removing it leaves 保修两年 and 谢谢惠顾.
        w.remove();
        QCOMPARE(w.lines(), (QStringList{"保修两年", "谢谢惠顾"}));
        // Closing without "确定" keeps the stored lines.
        QCOMPARE(VoucherPrint::loadExtraLines(f.db()), QStringList{QStringLiteral("旧的一行")});
        // Only `btn_ok` writes the edited list to the database.
        child<QPushButton>(&w, "btn_ok")->click();
        QCOMPARE(VoucherPrint::loadExtraLines(f.db()), (QStringList{"保修两年", "谢谢惠顾"}));
    }
};

QTEST_MAIN(TstVoucherPrinting)
#include "tst_voucherprinting.moc"
