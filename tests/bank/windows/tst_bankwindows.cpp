/*
 * Drives the bank windows as a user would. Tfmyhdz lists statement lines and journal rows side by
 * side, opens the import dialog Tfmyhdzdr and the statement dialog Tfmyetjb, and opens voucher
 * windows from a statement line. Dialogs never show on screen: the window's runModal hook and
 * VoucherWindows::setModalRunner receive each dialog and act on it, while BookContext's dialogs
 * object records messages and hands out queued answers. BankBook fixes today to the 30th, logs in
 * the super user qorvu and posts the same four November vouchers; FakePickers answer with fixed
 * income and expense subjects.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "bank/bankschema.h"
#include "bank/matchstore.h"
#include "app/bankwiring.h"
#include "bank/windows/tfmyetjb.h"
#include "bank/windows/tfmyhdz.h"
#include "bank/windows/tfmyhdzdr.h"
#include "bank/bankfixture.h"
#include "context/pickers.h"
#include "app/mainform.h"
#include "support/bookcontext.h"
#include "support/fakeprintoutput.h"
#include "support/xlsxrows.h"
#include "vouchers/draftstore.h"
#include "vouchers/voucherflags.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/subjectvoucherwindow.h"
#include "vouchers/windows/voucherwindows.h"

using namespace BankFixture;

namespace {
class FakePickers : public Pickers {
public:
    // Income and expense picks return fixed subjects with ids 43 and 57; partner and account picks
    // return nothing.
    std::optional<PickedNode> pickIncomeSubject() override { return PickedNode{"利息收入", 43}; }
    std::optional<PickedNode> pickExpenseSubject() override { return PickedNode{"银行手续费", 57}; }
    std::optional<PickedPartner> pickPartner() override { return std::nullopt; }
    std::optional<AccountPick> pickAccount(const std::optional<AccountPreset> &) override
    {
        return std::nullopt;
    }
};

// The small book of November: the bank holds 10000 at the start.
struct BankBook : BookContext {
    FakePickers pickers;
    QTemporaryDir dir;
    BankBook()
    {
        // The fake pickers and the fixed date go into the context before any window is built, so
        // voucher windows opened from lines use these answers and dates.
        ctx.pickers = &pickers;
        ctx.today = [] { return nov(30); };
        state.user = {QStringLiteral("qorvu"), QStringLiteral("超级管理员"), true};
        Database &db = book.db();
        BankSchema::ensure(db);
        VoucherFixture::setBalances(db, "0", "10000");
        const QString p = VoucherFixture::addPartner(db, "甲公司");
        income(db, p, 2, "QT001", "5000");
        payment(db, p, 5, "YF001", "1200");
        income(db, p, 28, "QT002", "800");
        payment(db, p, 29, "YF002", "300");
    }
    // Writes the bytes under the temporary directory, which removes the file when the book goes
    // away, and returns the path for the import dialog.
    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

// Finds the first row whose cell in the given column has exactly this text, or returns -1. The
// statement table keeps the serial number in column 5 and the state in column 7; the journal table
// keeps the voucher number in column 3.
int rowOf(QTableWidget *t, int column, const QString &text)
{
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, column)->text() == text)
            return r;
    return -1;
}

// Imports a file through the import window as a user would.
void importThrough(Tfmyhdz &w, const QString &path, const QString &profile = QString())
{
    // importStatement runs its dialog through runModal. This hook loads the file, picks the saved
    // profile by name when one is given, and accepts, which performs the import.
    w.runModal = [path, profile](QDialog &d) {
        auto &dialog = static_cast<Tfmyhdzdr &>(d);
        QVERIFY(dialog.loadFile(path));
        if (!profile.isEmpty())
            dialog.findChild<QComboBox *>("cb_gs")->setCurrentText(profile);
        dialog.accept();
    };
    w.importStatement();
}
// The statement goes to the preview through the report engine and out as
// CSV and as a workbook, with its title, notes, rows and the totals line.
void checkPrintAndExport(Tfmyetjb &s, QTemporaryDir &dir)
{
    FakePrintOutput out;
    s.print();
    QCOMPARE(out.previews.size(), 1);
    const QStringList printed = out.previews[0].lines();
    QCOMPARE(printed.mid(0, 4),
             (QStringList{QStringLiteral("银行存款余额调节表"), QStringLiteral("帐户：银行存款"),
                          QStringLiteral("截止日期：2026-11-30"),
                          QStringLiteral("项目 | 日期 | 凭证号/流水号 | 摘要 | 金额")}));
    QVERIFY(printed.contains(QStringLiteral("2026-11-20 | T003 | 结息 | 12.34")));
    // The totals line sits next to last in the preview and shows agreement with a difference of
    // 0.00.
    QCOMPARE(printed.value(printed.size() - 2), QStringLiteral("调节后余额相符 | 差额 | 0.00"));

    out.fileName = dir.filePath(QStringLiteral("tjb.csv"));
    // The export format follows the file name set on the fake output: CSV here, a workbook below.
    s.exportTable();
    QFile f(out.fileName);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The first three bytes precede the text and are skipped, and lines end with CRLF. The journal
    // balance of 14275.00 is on index 4, after the title, account, date and headings.
    const QStringList csv = QString::fromUtf8(f.readAll().mid(3)).trimmed().split(QStringLiteral("\r\n"));
    QCOMPARE(csv.size(), 16);
    QCOMPARE(csv.mid(0, 5),
             (QStringList{QStringLiteral("银行存款余额调节表"), QStringLiteral("帐户：银行存款"),
                          QStringLiteral("截止日期：2026-11-30"),
                          QStringLiteral("项目,日期,凭证号/流水号,摘要,金额"),
                          QStringLiteral("企业银行存款日记帐余额,,,,14275.00")}));
    QCOMPARE(csv.value(6), QStringLiteral(",2026-11-20,T003,结息,12.34"));
    QCOMPARE(csv.last(), QStringLiteral("调节后余额相符,,,差额,0.00"));

    out.fileName = dir.filePath(QStringLiteral("tjb.xlsx"));
    s.exportTable();
    QString missing;
    const QStringList rows = xlsxRows(out.fileName, &missing);
    if (!missing.isEmpty())
        return; // no reader here; the CSV above has shown the content
    QCOMPARE(rows.size(), 16);
    QCOMPARE(rows.value(1), QStringLiteral("str:帐户：银行存款||||"));
    // Workbook cells carry their type and number format: whole amounts as int, 12.34 as float,
    // dates as datetime, and every amount cell formatted #,##0.00.
    QCOMPARE(rows.value(4), QStringLiteral("str:企业银行存款日记帐余额||||int:14275@#,##0.00"));
    QCOMPARE(rows.value(6),
             QStringLiteral("|datetime:2026-11-20 00:00:00@yyyy-m-d|str:T003|str:结息|float:12.34@#,##0.00"));
    QCOMPARE(rows.last(), QStringLiteral("str:调节后余额相符|||str:差额|int:0@#,##0.00"));
}
} // namespace

class TestBankWindows : public QObject {
    Q_OBJECT
private slots:
    // Resets the voucher modal runner after each test, so a runner capturing one test's locals is
    // never called by a later test.
    void cleanup() { VoucherWindows::setModalRunner({}); }

    // A month's statement in, most rows ticked, the bank charge entered from
    // its row, and a statement whose adjusted balances agree.
    void theCashiersMonth()
    {
        BankBook b;
        Tfmyhdz w(b.ctx);
        w.selectAccount(25);
        // Importing shape B with the saved profile stores four lines and ticks two automatically:
        // T001 and T002 meet QT001 and YF001, while T003 and T004 have no voucher.
        importThrough(w, b.file("november.csv", shapeB()), QStringLiteral("建设银行网银"));
        QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("导入 4 笔，跳过重复 0 笔；自动勾对 2 笔。"));
        QTableWidget *lines = w.statementTable();
        QCOMPARE(lines->rowCount(), 4);
        QCOMPARE(lines->item(rowOf(lines, 5, "T001"), 7)->text(), QStringLiteral("已勾对"));
        QCOMPARE(lines->item(rowOf(lines, 5, "T004"), 7)->text(), QStringLiteral("未达"));

        // The charge: its row opens a cash expense paid from the bank.
        lines->selectRow(rowOf(lines, 5, "T004"));
        bool shown = false;
        // The charge row opens the cash expense window Tfmxjfyd, filled from the line with its
        // summary, the bank as paying account, the fake picker's expense subject and the amount
        // 25. The date is the 29th because YF002 of the 29th is the last voucher, while the line
        // is dated the 25th.
        VoucherWindows::setModalRunner([&](VoucherWindow &v) {
            shown = true;
            QCOMPARE(v.objectName(), QStringLiteral("Tfmxjfyd"));
            QCOMPARE(v.findChild<QDateEdit *>("edit_date")->date(), nov(29)); // not before the last voucher
            QCOMPARE(v.findChild<QLineEdit *>("edit_zy")->text(), QStringLiteral("手续费"));
            QCOMPARE(v.findChild<QLabel *>("lbl_zh")->text(), QStringLiteral("付款帐户：银行存款"));
            QCOMPARE(v.grid()->cell(0, 1), QStringLiteral("银行手续费"));
            QCOMPARE(v.grid()->cell(0, 2), QStringLiteral("25"));
            // Answering First to the three-way question posts the voucher. The row then reads
            // ticked, and the bank balance is 14300 - 25 = 14275.
            b.dialogs.threeAskAnswers.push_back(Dialogs::First);
            v.okAction();
        });
        w.voucherFromLine();
        QVERIFY(shown);
        QCOMPARE(lines->item(rowOf(lines, 5, "T004"), 7)->text(), QStringLiteral("已勾对"));
        QCOMPARE(VoucherFixture::setting(b.book.db(), "bankmoney"), QStringLiteral("14275.00"));

        // The interest the other way round: an income voucher into the bank.
        lines->selectRow(rowOf(lines, 5, "T003"));
        VoucherWindows::setModalRunner([&](VoucherWindow &v) {
            QCOMPARE(v.objectName(), QStringLiteral("Tfmqtsr"));
            QCOMPARE(v.findChild<QComboBox *>("cbe_jhd_zh")->currentText().trimmed(),
                     QStringLiteral("银行存款"));
            QCOMPARE(v.findChild<QLineEdit *>("edit_fkje")->text(), QStringLiteral("12.34"));
            v.reject(); // the user closes it: nothing posted, nothing ticked
        });
        w.voucherFromLine();
        QCOMPARE(lines->item(rowOf(lines, 5, "T003"), 7)->text(), QStringLiteral("未达"));

        bool statementShown = false;
        // At the 30th the journal gives 14275 + 12.34 and the statement gives 13787.34 + 800 -
        // 300, both 14287.34. T003, QT002 and YF002 are still outstanding.
        w.runModal = [&](QDialog &d) {
            statementShown = true;
            auto &s = static_cast<Tfmyetjb &>(d);
            s.setDate(nov(30));
            QVERIFY(s.statement()->agrees());
            QCOMPARE(s.resultText(), QStringLiteral("调节后余额相符：14,287.34"));
            QCOMPARE(s.statement()->bankInOnly.size(), 1);
            QVERIFY(s.statement()->bankOutOnly.isEmpty());
            QCOMPARE(s.statement()->bookInOnly.size(), 1);
            QCOMPARE(s.statement()->bookOutOnly.size(), 1);
            QCOMPARE(s.findChild<QTableWidget *>("sg_tjb")->rowCount(), int(s.table().rows.size() + 1));
            checkPrintAndExport(s, b.dir);
            // keep stores the statement, and the history list then offers it as its one entry.
            s.keep();
            QCOMPARE(s.findChild<QComboBox *>("cb_history")->count(), 1);
        };
        w.openStatement();
        QVERIFY(statementShown);
    }

    // A bank charge from its statement row kept as a draft reopens paid
    // from the bank, and posts from there.
    void bankExpenseDraftKeepsItsAccount()
    {
        BankBook b;
        Tfmyhdz w(b.ctx);
        w.selectAccount(25);
        importThrough(w, b.file("november.csv", shapeB()), QStringLiteral("建设银行网银"));
        QTableWidget *lines = w.statementTable();
        lines->selectRow(rowOf(lines, 5, "T004"));
        VoucherWindows::setModalRunner([&](VoucherWindow &v) {
            // Answering Second keeps the voucher as a draft: nothing is posted, the line stays
            // outstanding, and one draft is listed.
            b.dialogs.threeAskAnswers.push_back(Dialogs::Second);
            v.okAction();
        });
        w.voucherFromLine();
        QCOMPARE(lines->item(rowOf(lines, 5, "T004"), 7)->text(), QStringLiteral("未达"));
        const QList<DraftEntry> drafts = DraftStore(b.book.db()).list();
        QCOMPARE(drafts.size(), 1);

        // Reopening the draft as a cash expense restores the bank as paying account and its label.
        // Posting it then gives the same balances as posting directly, with cash still 0.
        auto window =
            VoucherWindows::prepare(b.ctx, VoucherKind::CashExpense, VoucherMode::Draft, drafts[0].key);
        QVERIFY(window);
        QCOMPARE(window->voucher().account, QStringLiteral("银行存款"));
        QVERIFY(window->findChild<QLabel *>("lbl_zh"));
        QCOMPARE(window->findChild<QLabel *>("lbl_zh")->text(), QStringLiteral("付款帐户：银行存款"));
        b.dialogs.threeAskAnswers.push_back(Dialogs::First);
        window->okAction();
        QVERIFY(window->doneMark());
        QCOMPARE(VoucherFixture::setting(b.book.db(), "bankmoney"), QStringLiteral("14275.00"));
        QCOMPARE(VoucherFixture::setting(b.book.db(), "yecash"), QStringLiteral("0"));
    }

    void manualTicksAndUndo()
    {
        BankBook b;
        Tfmyhdz w(b.ctx);
        w.selectAccount(25);
        // A payment of 300 in two bank lines would not match; one line of 1100
        // for the two receipts of 800 and 300 is ticked by hand.
        StatementStore(b.book.db())
            .import(bank(), {{nov(30), Money::fromFen(110000), {}, "", "X1", "存入"}}, "x.csv", "UTF-8", "");
        // refresh reloads both tables, so the line written straight into the store appears.
        w.refresh();
        QTableWidget *lines = w.statementTable();
        QTableWidget *journal = w.journalTable();
        lines->selectRow(0);
        journal->clearSelection();
        // Multi-selection lets selectRow add rows instead of replacing the selection. Matching
        // compares the line's amount with the signed sum of the chosen journal rows.
        journal->setSelectionMode(QAbstractItemView::MultiSelection);
        journal->selectRow(rowOf(journal, 3, "QT002"));
        w.matchSelected();
        QCOMPARE(b.dialogs.lastMessage(), MatchStore::NotEqual);
        // QT001 is selected and then cleared, so only QT002 and YF002 count: receipts add and
        // payments subtract, and 800 - 300 = 500 falls short of 1100.
        journal->selectRow(rowOf(journal, 3, "QT001")); // 5000: still not equal
        journal->clearSelection();
        journal->selectRow(rowOf(journal, 3, "QT002"));
        journal->selectRow(rowOf(journal, 3, "YF002"));
        w.matchSelected(); // 800 - 300 = 500, not 1100
        QCOMPARE(b.dialogs.lastMessage(), MatchStore::NotEqual);
        QCOMPARE(lines->item(0, 7)->text(), QStringLiteral("未达"));

        // jefen holds the line's amount in fen, so 50000 makes it 500.00, equal to 800 - 300, and
        // the pair ticks.
        b.book.db().exec("update customer_yhdzd set jefen=50000 where lsh='X1'");
        w.refresh();
        lines->selectRow(0);
        journal->setSelectionMode(QAbstractItemView::MultiSelection);
        journal->clearSelection();
        journal->selectRow(rowOf(journal, 3, "QT002"));
        journal->selectRow(rowOf(journal, 3, "YF002"));
        w.matchSelected();
        QCOMPARE(lines->item(0, 7)->text(), QStringLiteral("已勾对"));
        // An automatic run keeps it; only the user undoes it, after saying so.
        w.autoMatch();
        QCOMPARE(lines->item(0, 7)->text(), QStringLiteral("已勾对"));
        lines->selectRow(0);
        // The first unmatch meets a queued refusal and keeps the tick. The second finds no refusal
        // queued and unticks the line.
        b.dialogs.confirmAnswers.push_back(false);
        w.unmatchSelected();
        QCOMPARE(lines->item(0, 7)->text(), QStringLiteral("已勾对"));
        lines->selectRow(0);
        w.unmatchSelected();
        QCOMPARE(lines->item(0, 7)->text(), QStringLiteral("未达"));
    }

    void ambiguousRowsAreOffered()
    {
        BankBook b;
        Tfmyhdz w(b.ctx);
        w.selectAccount(25);
        const QString p = VoucherFixture::addPartner(b.book.db(), "乙公司");
        // Two equal receipts from one partner on one day, against two equal bank lines, give each
        // line two candidates. The automatic run therefore ticks none and marks both lines as
        // waiting.
        QVERIFY(income(b.book.db(), p, 30, "QT003", "500"));
        QVERIFY(income(b.book.db(), p, 30, "QT004", "500"));
        StatementStore(b.book.db())
            .import(bank(),
                    {{nov(30), Money::fromFen(50000), {}, "乙公司", "A", ""},
                     {nov(30), Money::fromFen(50000), {}, "乙公司", "B", ""}},
                    "x.csv", "UTF-8", "");
        w.autoMatch();
        QCOMPARE(b.dialogs.lastMessage(),
                 QStringLiteral("自动勾对 0 笔。2 笔有多个可能的帐目，请选中后手工勾对。"));
        QTableWidget *lines = w.statementTable();
        QCOMPARE(lines->item(0, 7)->text(), QStringLiteral("待确认"));
        lines->selectRow(0);
        // Its candidates are selected; the user keeps one and ticks.
        QCOMPARE(w.journalTable()->selectionModel()->selectedRows().size(), 2);
        w.journalTable()->clearSelection();
        w.journalTable()->selectRow(rowOf(w.journalTable(), 3, "QT003"));
        w.matchSelected();
        QCOMPARE(lines->item(0, 7)->text(), QStringLiteral("已勾对"));
        w.autoMatch(); // the other one is now the only choice
        QCOMPARE(lines->item(1, 7)->text(), QStringLiteral("已勾对"));
    }

    void importWindowRemembersTheMappingAndSkipsAReimport()
    {
        BankBook b;
        const QString path = b.file("c.csv", shapeC());
        {
            // The scoped dialog is destroyed before the second one opens, so whatever the second
            // shows has been read back from storage.
            Tfmyhdzdr d(b.ctx, bank());
            QVERIFY(d.loadFile(path));
            // Shape C reads as UTF-8 with semicolons in five rows, the header and four lines, and
            // all four lines are new.
            QCOMPARE(d.encodingText(), QStringLiteral("编码：UTF-8　分隔符：分号　共 5 行"));
            QCOMPARE(d.summaryText(), QStringLiteral("新增 4 笔，重复 0 笔，无法读取 0 行"));
            // The user names the summary column the bank calls 用途 differently.
            ColumnMapping m = d.mapping();
            // Setting counterparty to -1 changes the guessed mapping. The name typed into cb_gs is
            // the profile this mapping is saved under when the dialog accepts.
            m.counterparty = -1;
            d.setMapping(m);
            d.findChild<QComboBox *>("cb_gs")->setCurrentText(QStringLiteral("农行"));
            d.accept();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.imported().imported, 4);
        }
        Tfmyhdzdr again(b.ctx, bank());
        QVERIFY(again.loadFile(path));
        // Loading the same file again selects the saved profile and its mapping, and the preview
        // counts all four lines as duplicates.
        QCOMPARE(again.findChild<QComboBox *>("cb_gs")->currentText(), QStringLiteral("农行"));
        QCOMPARE(again.mapping().counterparty, -1);
        QCOMPARE(again.summaryText(), QStringLiteral("新增 0 笔，重复 4 笔，无法读取 0 行"));
        // With nothing new to import, accept shows a message and leaves the dialog not accepted.
        again.accept();
        QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("没有需要导入的新记录"));
        QVERIFY(again.result() != QDialog::Accepted);
    }

    void rightGatesTheWindow()
    {
        BankBook b;
        // A user who is not the super user and holds empty rights is refused, and open shows the
        // NoRight message.
        b.state.user = {QStringLiteral("007"), QStringLiteral("张三"), false};
        b.state.rights = Rights();
        BankWindows::open(b.ctx, 25, nullptr);
        QCOMPARE(b.dialogs.lastMessage(), QString::fromUtf8(BankWindows::NoRight));

        // The menu entry follows the flag; the super user always has it.
        b.book.db().exec(
            "insert into customer_members(职员编号,职员姓名,pro,pw) values('007','张三','member','')");
        b.book.db().exec("insert into customer_qx(xh) values('007')");
        // Each call starts from a fresh AppState, builds the main form as the given user, applies
        // rights and reads whether the mi_bankrecon action is enabled.
        auto entry = [&](const CurrentUser &u) {
            b.state = AppState();
            b.state.user = u;
            Tmainform form(b.ctx);
            form.applyRights();
            return form.findChild<QAction *>("mi_bankrecon")->isEnabled();
        };
        QVERIFY(!entry({QStringLiteral("007"), QStringLiteral("张三"), false}));
        // Setting yhdz to 1 for 007 enables the entry. The super user keeps it even with yhdz set
        // to 0.
        b.book.db().exec("update customer_qx set yhdz=1 where xh='007'");
        QVERIFY(entry({QStringLiteral("007"), QStringLiteral("张三"), false}));
        b.book.db().exec("update customer_qx set yhdz=0 where xh='qorvu'");
        QVERIFY(entry({QStringLiteral("qorvu"), QStringLiteral("超级管理员"), true}));
    }
};

QTEST_MAIN(TestBankWindows)
#include "tst_bankwindows.moc"
