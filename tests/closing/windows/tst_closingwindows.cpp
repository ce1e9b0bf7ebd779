/*
 * Opens the closing and maintenance dialogs on a test book and drives them through their named
 * child widgets. The tests type dates, press Return, click buttons and tick boxes, then check the
 * messages recorded by FakeDialogs, the book settings, the shared period start and the widgets'
 * contents. ClosingBook builds the golden book and pins today's date and the period start.
 * closeJanuary runs a month close directly, so the year-end window, the viewer, printing and
 * export have a closed month to show. FakePrintOutput records previews and export files. The last
 * test counts events handled during a close to check that none fall inside its transaction.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "closing/closingfixture.h"
#include "closing/monthclose.h"
#include "closing/yearclose.h"
#include "closing/windows/tfmjsview.h"
#include "closing/windows/tfmnj.h"
#include "closing/windows/tfmyuejie.h"
#include "maintenance/windows/tfmdataopt.h"
#include "maintenance/windows/tfmrecreate.h"
#include "support/failingtrigger.h"
#include "support/bookcontext.h"
#include "support/fakeprintoutput.h"
#include "support/xlsxrows.h"

using namespace ClosingFixture;

namespace {
// Looks up a widget by object name; findChild returns null when nothing matches, so each name here
// must match the window's own object name.
template <class T>
T *child(QObject *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// BookContext set up for closing; the windows read ctx and state, so their defaults below come
// from these values.
struct ClosingBook : BookContext {
    Golden g;
    ClosingBook()
    {
        g = makeBook(book.db());
        // Fixing today at 2007-3-1 is why the month-end window's date field starts as 2007-3-1.
        ctx.today = [] { return QDate(2007, 3, 1); };
        state.keptApartExpenseId = QStringLiteral("57");
        // Start of the open period as the windows see it; lbl_start shows it as 2007年01月01日.
        state.periodStart = QDate(2007, 1, 1);
    }
};

void closeJanuary(ClosingBook &b)
{
    // Runs outside any window, so state.periodStart does not move, and callers that need February
    // open set it by hand. A failed QVERIFY here only returns from this helper, not from the
    // calling test.
    FakeDialogs d;
    QVERIFY(MonthClose(b.book.db(), d)
                .run({QStringLiteral("一月"), QStringLiteral("2007-1-31"), QDate(2007, 1, 1),
                      QStringLiteral("57")})
                .done);
}
} // namespace

class TestClosingWindows : public QObject {
    Q_OBJECT
private slots:
    void monthEndWindow();
    void yearEndWindow();
    void yearEndFailureSaysSo();
    void statementsViewer();
    void statementsPrint();
    void statementsExport_data();
    void statementsExport();
    void maintenanceWindow();
    void rebuildWindow();
    void noEventIsHandledInsideTheClose_data();
    void noEventIsHandledInsideTheClose();
};

void TestClosingWindows::monthEndWindow()
{
    ClosingBook b;
    Tfmyuejie w(b.ctx);
    QCOMPARE(w.windowTitle(), QStringLiteral("月结算"));
    // Shows the last closed voucher number and the next one, padded to ten digits: 0 and 1 on a
    // book with no month close yet.
    QCOMPARE(child<QLabel>(&w, "lbl_start")->text(), QStringLiteral("本月开始：2007年01月01日"));
    QCOMPARE(child<QLabel>(&w, "lbl_lastdjno")->text(),
             QStringLiteral("结算单号：0000000000    下一单号：0000000001"));
    auto *month = child<QComboBox>(&w, "cb_month");
    // The month name starts empty, with the twelve month names offered as choices.
    QCOMPARE(month->currentText(), QString());
    QCOMPARE(month->count(), 12);
    QCOMPARE(month->itemText(11), QStringLiteral("十二月"));
    auto *date = child<QLineEdit>(&w, "edit_date");
    QCOMPARE(date->text(), QStringLiteral("2007-3-1"));

    // Return validates the date: 2006-12-31 is before the period start 2007-1-1 and is refused,
    // while 2007-1-31 is accepted and split into the month and day labels.
    date->setText(QStringLiteral("2006-12-31"));
    QTest::keyClick(date, Qt::Key_Return);
    QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("结算日期不能小于本月开始日期。"));
    date->setText(QStringLiteral("2007-1-31"));
    QTest::keyClick(date, Qt::Key_Return);
    QCOMPARE(child<QLabel>(&w, "lbl_month")->text(), QStringLiteral("一月"));
    QCOMPARE(child<QLabel>(&w, "lbl_day")->text(), QStringLiteral("31"));

    // Starting with no month name is refused first. Once a name is given, the close runs, the
    // dialog is accepted and the period moves to the day after the end, 2007-2-1, both in state
    // and in lastjc.
    child<QPushButton>(&w, "btn_start")->click();
    QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("本月份名称不能为空。"));
    month->setEditText(QStringLiteral("一月"));
    child<QPushButton>(&w, "btn_start")->click();
    QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("月结算完毕。"));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(b.state.periodStart, QDate(2007, 2, 1));
    QCOMPARE(setting(b.book.db(), QStringLiteral("lastjc")), QStringLiteral("2007-2-1"));
}

void TestClosingWindows::yearEndWindow()
{
    ClosingBook b;
    closeJanuary(b);
    // closeJanuary leaves the window state alone, so the open period is moved to February by hand.
    b.state.periodStart = QDate(2007, 2, 1);
    Tfmnj w(b.ctx);
    w.setPause(0);
    QCOMPARE(w.windowTitle(), QStringLiteral("年结算"));
    QCOMPARE(child<QComboBox>(&w, "cb_year")->currentText(), QStringLiteral("2007年"));
    QCOMPARE(child<QLabel>(&w, "lbl_step2")->text(), QStringLiteral("·清空无应收应付款余额的客户往来记录."));
    // 2007-1-31 is before the open period's start of 2007-2-1, so the close is refused with the
    // date message.
    child<QLineEdit>(&w, "edit_date")->setText(QStringLiteral("2007-1-31"));
    child<QPushButton>(&w, "btn_start")->click();
    QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("您设置的结束日期小于上次结算的日期，请检查"));
    child<QLineEdit>(&w, "edit_date")->setText(QStringLiteral("2007-12-31"));
    child<QPushButton>(&w, "btn_start")->click();
    // A valid end runs the close: the dialog is accepted and still enabled, the period moves to
    // 2008-1-1, the connection is still up after compaction, and jccount is reset.
    QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("年结算完毕"));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(w.isEnabled());
    QCOMPARE(b.state.periodStart, QDate(2008, 1, 1));
    QVERIFY(b.book.dm().isConnected());
    QCOMPARE(setting(b.book.db(), QStringLiteral("jccount")), QStringLiteral("0"));
}

void TestClosingWindows::yearEndFailureSaysSo()
{
    ClosingBook b;
    closeJanuary(b);
    b.state.periodStart = QDate(2007, 2, 1);
    // A trigger that fails every insert into customer_backupyearlist makes the close throw late in
    // its run.
    failingTrigger(b.book.db(), QStringLiteral("fail"), QStringLiteral("before insert"),
                   QStringLiteral("customer_backupyearlist"));
    const QStringList before = dumpBook(b.book.db());
    Tfmnj w(b.ctx);
    w.setPause(0);
    child<QLineEdit>(&w, "edit_date")->setText(QStringLiteral("2007-12-31"));
    child<QPushButton>(&w, "btn_start")->click();
    // The window reports the error and stays enabled, the book is left as it was, and the open
    // period stays at 2007-2-1.
    QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("年结算时发生错误，操作中断"));
    QVERIFY(w.isEnabled());
    QCOMPARE(dumpBook(b.book.db()), before);
    QCOMPARE(b.state.periodStart, QDate(2007, 2, 1));
}

void TestClosingWindows::statementsViewer()
{
    ClosingBook b;
    closeJanuary(b);
    Tfmjsview w(b.ctx);
    // With January closed there is one year in the list and one close under it.
    QCOMPARE(child<QComboBox>(&w, "cb_year")->count(), 1);
    QCOMPARE(child<QTreeWidget>(&w, "lv_closes")->topLevelItemCount(), 1);
    auto *pl = child<QTableWidget>(&w, "sg_syb");
    // The grid shows 25 rows, while the current statement holds 24.
    QCOMPARE(pl->rowCount(), 25);
    QCOMPARE(pl->horizontalHeaderItem(1)->text(), QStringLiteral("本期金额"));
    // Names keep their indentation and their quote characters as stored.
    QCOMPARE(pl->item(4, 0)->text(), QStringLiteral("                     门店\"甲'"));
    QCOMPARE(pl->item(24, 1)->text(), QStringLiteral("-355.50"));
    auto *as = child<QTableWidget>(&w, "sg_zcb");
    // Amounts are shown with two decimals and thousands separators.
    QCOMPARE(as->item(0, 1)->text(), QStringLiteral("9,944.50"));
    QCOMPARE(w.currentStatement().rows.size(), 24);

    // After the year-end close the viewer opens on the archived year.
    YearClose(b.book.dm(), b.dialogs)
        .run({QStringLiteral("2007年"), QStringLiteral("2007-12-31"), QDate(2007, 2, 1), QDate(2008, 1, 5)});
    // A new viewer opens on the archived year, still showing January's close and its figures.
    Tfmjsview after(b.ctx);
    QCOMPARE(child<QComboBox>(&after, "cb_year")->currentText(), QStringLiteral("2007年"));
    QCOMPARE(child<QTreeWidget>(&after, "lv_closes")->topLevelItemCount(), 1);
    QCOMPARE(child<QTableWidget>(&after, "sg_zcb")->item(0, 1)->text(), QStringLiteral("9,944.50"));
}

// Both statements of a close go to the preview as laid out by the report
// engine: title, headings, rows, the totals line last.
void TestClosingWindows::statementsPrint()
{
    ClosingBook b;
    closeJanuary(b);
    // Created before the window, it records each preview the window sends out.
    FakePrintOutput out;
    Tfmjsview w(b.ctx);
    child<QPushButton>(&w, "btn_print")->click();
    QCOMPARE(out.previews.size(), 1);
    // Each preview line joins its cells with " | "; the first two lines are the title and
    // headings, the second-to-last is the totals line and the last is the page line.
    QStringList lines = out.previews[0].lines();
    QCOMPARE(lines.value(0), QStringLiteral("损益表  一月（2007-1-1 至 2007-1-31）"));
    QCOMPARE(lines.value(1), QStringLiteral("项目 | 本期金额 | 累计金额"));
    QVERIFY(lines.contains(QStringLiteral("         服务收入 | 200.00 | 250.50")));
    QCOMPARE(lines.value(lines.size() - 2), QStringLiteral("【 利润 】 | -355.50 | -355.50"));
    QCOMPARE(lines.last(), QStringLiteral("页数：1"));

    // Tab 1 holds the assets statement, which prints with a single amount column.
    child<QTabWidget>(&w, "tab_statements")->setCurrentIndex(1);
    child<QPushButton>(&w, "btn_print")->click();
    QCOMPARE(out.previews.size(), 2);
    lines = out.previews[1].lines();
    QCOMPARE(lines.value(0), QStringLiteral("资产表  一月（2007-1-1 至 2007-1-31）"));
    QCOMPARE(lines.value(1), QStringLiteral("项目 | 金额"));
    QVERIFY(lines.contains(QStringLiteral("      现金 | 1,044.50")));
    QVERIFY(lines.contains(QStringLiteral("【 资产合计 】 | 9,944.50")));
    QVERIFY(lines.contains(QStringLiteral("【 负债合计 】 | 300.00")));
    QCOMPARE(lines.value(lines.size() - 2), QStringLiteral("【 净资产 】 | 9,644.50"));
}

void TestClosingWindows::statementsExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("csv") << QStringLiteral("s.csv");
    QTest::newRow("xlsx") << QStringLiteral("s.xlsx");
}

// What is exported reads back with its title, amounts as numbers and the
// totals line.
void TestClosingWindows::statementsExport()
{
    QFETCH(QString, file);
    ClosingBook b;
    closeJanuary(b);
    FakePrintOutput out;
    QTemporaryDir dir;
    // The export writes to this name inside a temporary directory that is removed along with dir.
    out.fileName = dir.filePath(file);
    Tfmjsview w(b.ctx);
    child<QPushButton>(&w, "btn_export")->click();
    QVERIFY(QFile::exists(out.fileName));
    QStringList lines;
    if (file.endsWith(QStringLiteral(".csv"))) {
        QFile f(out.fileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Drops three leading bytes, the length of a UTF-8 byte order mark, before decoding, then
        // splits on CRLF.
        lines = QString::fromUtf8(f.readAll().mid(3)).trimmed().split(QStringLiteral("\r\n"));
    } else {
        QString missing;
        // xlsxRows gives each row as type:value@format cells and names in missing anything it
        // could not use; in that case the test is skipped, not failed.
        lines = xlsxRows(out.fileName, &missing);
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
    }
    // Both formats must give the same 27 lines.
    QCOMPARE(lines.size(), 27);
    if (file.endsWith(QStringLiteral(".csv"))) {
        QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("损益表  一月（2007-1-1 至 2007-1-31）"),
                                               QStringLiteral("项目,本期金额,累计金额"),
                                               QStringLiteral("【 收入类 】,600.00,1600.00")}));
        QCOMPARE(lines.value(7), QStringLiteral("         服务收入,200.00,250.50"));
        QCOMPARE(lines.last(), QStringLiteral("【 利润 】,-355.50,-355.50"));
    } else {
        // In the xlsx, whole amounts come back as int and fractional ones as float, each with the
        // #,##0.00 format, so 250.50 reads as float:250.5.
        QCOMPARE(lines.mid(0, 3),
                 (QStringList{QStringLiteral("str:损益表  一月（2007-1-1 至 2007-1-31）||"),
                              QStringLiteral("str:项目|str:本期金额|str:累计金额"),
                              QStringLiteral("str:【 收入类 】|int:600@#,##0.00|int:1600@#,##0.00")}));
        QCOMPARE(lines.value(7),
                 QStringLiteral("str:         服务收入|int:200@#,##0.00|float:250.5@#,##0.00"));
        QCOMPARE(lines.last(), QStringLiteral("str:【 利润 】|float:-355.5@#,##0.00|float:-355.5@#,##0.00"));
    }
}

void TestClosingWindows::maintenanceWindow()
{
    ClosingBook b;
    // The book is the same but for the log's record of the compaction.
    const QStringList log{QStringLiteral("customer_czrz")};
    // dumpBook leaves out customer_czrz, whose log row for the maintenance run would otherwise
    // differ.
    const QStringList before = dumpBook(b.book.db(), log);
    Tfmdataopt w(b.ctx);
    QCOMPARE(w.windowTitle(), QStringLiteral("数据的保养与维护"));
    // Close is the default button, so pressing Return does not start maintenance.
    QVERIFY(child<QPushButton>(&w, "btn_close")->isDefault());
    child<QPushButton>(&w, "btn_start")->click();
    QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("数据维护工作已经完成。"));
    // After compaction the book is still connected and its data is unchanged.
    QVERIFY(b.book.dm().isConnected());
    QCOMPARE(dumpBook(b.book.db(), log), before);
}

void TestClosingWindows::rebuildWindow()
{
    ClosingBook b;
    const QStringList before = dumpBook(b.book.db());
    bool verified = false;
    int ended = 0;
    // The first callback answers the password check from verified, and the second counts calls to
    // end the program.
    Tfmrecreate w(
        b.ctx, [&] { return verified; }, [&] { ++ended; });
    QCOMPARE(w.windowTitle(), QStringLiteral("系统重建"));
    // No part is ticked at first.
    for (const char *box : {"chk_kh", "chk_zy", "chk_km"})
        QVERIFY(!child<QCheckBox>(&w, box)->isChecked());
    // Declined question, then a cancelled password: nothing happens.
    b.dialogs.confirmAnswers = {false};
    child<QPushButton>(&w, "btn_start")->click();
    QCOMPARE(b.dialogs.confirmations, QStringList{QStringLiteral("确定要重建吗？")});
    child<QPushButton>(&w, "btn_start")->click();
    QCOMPARE(dumpBook(b.book.db()), before);
    QCOMPARE(ended, 0);

    // With the password passing and chk_kh ticked, the rebuild runs and ends the program exactly
    // once.
    verified = true;
    child<QCheckBox>(&w, "chk_kh")->setChecked(true);
    child<QPushButton>(&w, "btn_start")->click();
    QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("系统重建完成，程序即将关闭，请重新打开。"));
    QCOMPARE(ended, 1);
    QCOMPARE(dump(b.book.db(), QStringLiteral("select 单位名称 from customer_wldw where pro='det'")),
             (QStringList{PartnerA, PartnerB, PartnerC}));
    QCOMPARE(setting(b.book.db(), QStringLiteral("createion")), QStringLiteral("0"));
}

void TestClosingWindows::noEventIsHandledInsideTheClose_data()
{
    QTest::addColumn<bool>("year");
    QTest::newRow("month-end") << false;
    QTest::newRow("year-end") << true;
}

// The windows keep painting while they close, but never while the close's
// transaction is open: a handler would hold the book's write lock for as
// long as it runs, and what it wrote would join the close.
void TestClosingWindows::noEventIsHandledInsideTheClose()
{
    QFETCH(bool, year);
    ClosingBook b;
    if (year) {
        closeJanuary(b);
        b.state.periodStart = QDate(2007, 2, 1);
    }
    // handled counts every tick, and inside counts the ticks that arrived while the book had an
    // open transaction.
    int handled = 0;
    int inside = 0;
    QTimer tick;
    // A zero-interval timer fires whenever the event loop gets to run, so it samples each point
    // where the window processes events.
    tick.setInterval(0);
    connect(&tick, &QTimer::timeout, this, [&] {
        ++handled;
        inside += b.book.db().inTransaction() ? 1 : 0;
    });
    // Owns either window through its QDialog base.
    std::unique_ptr<QDialog> w;
    if (year) {
        // The year-end window needs January closed and February open first, as in yearEndWindow.
        auto *nj = new Tfmnj(b.ctx);
        nj->setPause(0);
        w.reset(nj);
        child<QLineEdit>(nj, "edit_date")->setText(QStringLiteral("2007-12-31"));
    } else {
        w = std::make_unique<Tfmyuejie>(b.ctx);
        child<QComboBox>(w.get(), "cb_month")->setEditText(QStringLiteral("一月"));
        child<QLineEdit>(w.get(), "edit_date")->setText(QStringLiteral("2007-1-31"));
    }
    tick.start();
    // click runs the whole close before it returns. Ticks during it prove that events were
    // processed, and an inside of 0 proves none were processed while the transaction was open.
    child<QPushButton>(w.get(), "btn_start")->click();
    tick.stop();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(handled > 0);
    QCOMPARE(inside, 0);
}

// QTEST_MAIN creates the full application that the widgets need.
QTEST_MAIN(TestClosingWindows)
#include "tst_closingwindows.moc"
