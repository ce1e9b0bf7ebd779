/*
 * Feeds malformed, oversized and odd text into voucher windows and checks what each window keeps,
 * shows or reports. Windows come from VoucherWindows::prepare with a VoucherFixture whose pickers
 * queue subject or account choices and whose dialogs record messages and supply answers, so
 * nothing waits on a real dialog. Most tests show the window and pick a subject. They then type
 * into the EntryGrid or a named line edit and compare the cell text and the recorded messages.
 * Where the window closes, they also check the rows written to the database. Data-driven cases
 * pair each input with the text expected to survive and the message expected, empty when none.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "vouchers/draftstore.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/subjectvoucherwindow.h"
#include "vouchers/windows/tfmtxzz.h"
#include "vouchers/windows/voucherwindows.h"
#include "vouchers_fixture.h"

// What the voucher windows do with malformed, odd or oversized typing.
namespace {

// Finds a descendant by objectName and returns null when no child of type T has that name.
template <class T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// Puts text into a cell through its editor, as a paste would, and ends the
// edit with Enter.
void typeIntoCell(EntryGrid *grid, int row, int column, const QString &text)
{
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    // The open editor is the grid's QLineEdit child. QVERIFY returns from this helper only, so a
    // missing editor records a failure while the calling test carries on.
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    // selectAll followed by insert replaces the whole content in one step, as a paste does. The
    // editor sees the full string at once and refuses it as a unit when it rejects it.
    editor->selectAll();
    editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // processEvents lets the commit triggered by Enter run. The DeferredDelete pass then destroys
    // the closed editor, so a later findChild on the grid does not return it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shared oversized text of 5000 copies of one character, used for cells, header fields and picked
// remarks.
const QString Long5000 = QString(5000, QChar(u'长'));

} // namespace

class TestVoucherBadInput : public QObject {
    Q_OBJECT
private slots:
    // Thirteen nines are kept exactly. Fourteen or twenty digits, or a lone point, clear the cell
    // and raise the amount format message. Text the editor refuses leaves the cell at "0" with no
    // message.
    void amountCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("message");
        QTest::newRow("huge") << "9999999999999"
                              << "9999999999999"
                              << "";
        // 14 whole digits no longer come back exactly from the book.
        QTest::newRow("beyond exact storage") << "99999999999999"
                                              << ""
                                              << "单价或金额格式不正确";
        QTest::newRow("beyond any amount") << "99999999999999999999"
                                           << ""
                                           << "单价或金额格式不正确";
        QTest::newRow("point alone") << "."
                                     << ""
                                     << "单价或金额格式不正确";
        QTest::newRow("minus refused by the editor") << "-5"
                                                     << "0"
                                                     << "";
        QTest::newRow("Chinese refused by the editor") << "五十"
                                                       << "0"
                                                       << "";
        QTest::newRow("quote refused by the editor") << "1\""
                                                     << "0"
                                                     << "";
    }
    // The message column holds the first recorded message, and an empty value means none is
    // expected.
    void amountCell()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QFETCH(QString, message);
        VoucherFixture f;
        f.pickers.subjects = {{QStringLiteral("办公费"), 52}};
        // prepare returns the general window type. The cast below relies on a CashExpense window
        // being a SubjectVoucherWindow, and chooseSubject puts the queued 52 subject on row 0
        // before its amount is typed.
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::New);
        w->show();
        static_cast<SubjectVoucherWindow *>(w.get())->chooseSubject();
        typeIntoCell(w->grid(), 0, w->grid()->amountColumn(), text);
        QCOMPARE(w->grid()->cell(0, w->grid()->amountColumn()), cell);
        // value(0) yields an empty string when nothing was recorded, which is how an empty
        // expected message checks for no message.
        QCOMPARE(f.dialogs.messages.value(0), message);
    }

    // The field shows two decimals after editing ends. Thirteen nines give 9999999999999.00,
    // twenty digits are cut to their first 13 (1234567890123.00), a lone point gives 0.00, "-1a"
    // keeps only 1, and refused Chinese leaves 0.00.
    void paidAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("huge") << "9999999999999"
                              << "9999999999999.00";
        QTest::newRow("more digits than an amount holds") << "12345678901234567890"
                                                          << "1234567890123.00";
        QTest::newRow("point alone") << "."
                                     << "0.00";
        QTest::newRow("minus and letters refused") << "-1a"
                                                   << "1.00";
        QTest::newRow("Chinese refused") << "五十"
                                         << "0.00";
    }
    void paidAmount()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        VoucherFixture f;
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::PartnerPayment, VoucherMode::New);
        w->show();
        auto *paid = child<QLineEdit>(w.get(), "edit_fkje");
        // Focus plus selectAll make the new text replace the field. The branch below uses
        // keyClicks only for ASCII text, where toLatin1 and toUtf8 give the same bytes, so the
        // Chinese row goes through insert.
        paid->setFocus();
        paid->selectAll();
        // Keys as typed where they can be; a paste otherwise.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(paid, text);
        else
            paid->insert(text);
        // Nothing in this test moves focus or presses Enter, so editingFinished is emitted by hand
        // to make the window apply its formatting.
        emit paid->editingFinished();
        QCOMPARE(paid->text(), shown);
    }

    // Blank-only text gets the same message as empty text, so the number is judged after its
    // blanks are ignored.
    void numberField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "单据编号不能为空";
        QTest::newRow("blanks") << "   "
                                << "单据编号不能为空";
    }
    void numberField()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        VoucherFixture f;
        // Second is queued in case the window asks its three-way question. The empty number is
        // expected to stop the click first, so the only message is the number one and no
        // customer_cg row is written.
        f.dialogs.threeAskAnswers = {Dialogs::Second};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::New);
        w->show();
        child<QLineEdit>(w.get(), "edit_no")->setText(text);
        child<QPushButton>(w.get(), "sButton6")->click();
        QCOMPARE(f.dialogs.messages, QStringList{message});
        QVERIFY(!w->isClosed());
        QCOMPARE(f.count(QStringLiteral("customer_cg")), 0);
    }

    // The window is not shown. Inserting 5000 'x' still leaves 13 'X', so the number field caps
    // its length at 13 and upper-cases what it accepts.
    void pastedNumberIsCut()
    {
        VoucherFixture f;
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Income, VoucherMode::New);
        auto *no = child<QLineEdit>(w.get(), "edit_no");
        no->selectAll();
        no->insert(QString(5000, u'x'));
        QCOMPARE(no->text(), QString(13, u'X'));
    }

    // Header and line texts come back from a draft as they were typed; the
    // grid's own separators cannot enter a cell and split its line.
    void textsSurviveADraft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("quotes") << "他说\"好\"和'行'"
                                << "他说\"好\"和'行'";
        QTest::newRow("markers") << "【甲】"
                                 << "【甲】";
        QTest::newRow("long") << Long5000 << Long5000;
        QTest::newRow("blanks") << "   "
                                << "   ";
        // Only ↑ and ↓ are dropped from a grid cell; '|' survives, so "a↑b↓c|d" comes back as
        // "abc|d".
        QTest::newRow("grid separators") << "a↑b↓c|d"
                                         << "abc|d";
    }
    void textsSurviveADraft()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        VoucherFixture f;
        // Two subjects are queued. The first goes to row 0. The second is picked after
        // selectCell(5, 1), and the reopened draft shows it in row 1 with row 2 empty.
        f.pickers.subjects = {{QStringLiteral("办公费"), 52}, {QStringLiteral("差旅费"), 53}};
        f.dialogs.threeAskAnswers = {Dialogs::Second};
        {
            // The inner block ends the first window's life before the draft is reopened from the
            // store. Second is the answer under which the click saves a draft and closes the
            // window.
            auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::New);
            w->show();
            auto *sw = static_cast<SubjectVoucherWindow *>(w.get());
            sw->chooseSubject();
            w->grid()->selectCell(5, 1);
            sw->chooseSubject();
            w->grid()->setCell(0, 2, QStringLiteral("10"));
            w->grid()->setCell(1, 2, QStringLiteral("20"));
            // Column 3 is the line's remark, and the same text also goes into the edit_sm and
            // edit_zy header fields.
            typeIntoCell(w->grid(), 0, 3, text);
            child<QLineEdit>(w.get(), "edit_sm")->setText(text);
            child<QLineEdit>(w.get(), "edit_zy")->setText(text);
            child<QPushButton>(w.get(), "sButton6")->click();
            QVERIFY(w->isClosed());
        }
        QVERIFY(f.dialogs.messages.isEmpty());
        // The draft is taken as the first entry DraftStore lists, which here is the only draft
        // saved.
        const qint64 key = DraftStore(f.db()).list().value(0).key;
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::Draft, key);
        QCOMPARE(w->grid()->cell(0, 3), kept);
        QCOMPARE(w->grid()->cell(1, 1), QStringLiteral("差旅费"));
        QCOMPARE(w->grid()->cell(1, 2), QStringLiteral("20"));
        QCOMPARE(w->grid()->cell(2, 1), QString());
        // edit_sm keeps the text unchanged even in the separators row, unlike the grid cell. The
        // total is 10 + 20, compared as fromFen(3000).
        QCOMPARE(child<QLineEdit>(w.get(), "edit_sm")->text(), text);
        QCOMPARE(w->total(), Money::fromFen(3000));
    }

    // The accounts window's remark lands in a grid cell; the grid's separators
    // stay out of it there too.
    void transferRemarkFromTheAccountsWindow()
    {
        VoucherFixture f;
        f.pickers.accounts = {
            {QStringLiteral("现金"), 24, QStringLiteral("5"), QStringLiteral("存↑款↓\"'") + Long5000}};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::Transfer, VoucherMode::New);
        // A Transfer window is a Tfmtxzz. chooseAccount consumes the queued pick into row 0, and
        // its remark lands in column 4.
        static_cast<Tfmtxzz *>(w.get())->chooseAccount();
        // The quotes and the long tail are kept, while ↑ and ↓ are removed from the remark.
        QCOMPARE(w->grid()->cell(0, 4), QStringLiteral("存款\"'") + Long5000);
        // An empty row-1 account shows that the remark was not split into a second line.
        QCOMPARE(w->grid()->cell(1, 1), QString());
    }

    // A posted voucher with odd texts is stored whole and writes its journals.
    void oddTextsPost()
    {
        VoucherFixture f;
        f.pickers.subjects = {{QStringLiteral("办公费"), 52}};
        // First is the answer under which the click posts and closes the window. The checks below
        // read the posted rows.
        f.dialogs.threeAskAnswers = {Dialogs::First};
        auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::New);
        w->show();
        static_cast<SubjectVoucherWindow *>(w.get())->chooseSubject();
        w->grid()->setCell(0, 2, QStringLiteral("9999999999999"));
        child<QComboBox>(w.get(), "cbe_jsr")->setCurrentIndex(0);
        // Quotes, a semicolon and a comment marker are mixed with the long text. Reading it back
        // whole from customer_lc shows it was stored as plain text.
        const QString odd = QStringLiteral("'\"; drop table customer_lc; --") + Long5000;
        child<QLineEdit>(w.get(), "edit_sm")->setText(odd);
        child<QLineEdit>(w.get(), "edit_zy")->setText(odd);
        child<QPushButton>(w.get(), "sButton6")->click();
        QVERIFY(w->isClosed());
        const Row lc = f.db().selectOne(QStringLiteral("select * from customer_lc"));
        QCOMPARE(lc.text(QStringLiteral("d_sm")), odd);
        QCOMPARE(lc.text(QStringLiteral("说明")), odd);
        // d_data holds each line as subject↑amount↑remark followed by ↓. With an empty remark that
        // gives 办公费↑9999999999999↑↓.
        QCOMPARE(lc.text(QStringLiteral("d_data")), QStringLiteral("办公费↑9999999999999↑↓"));
        // One cash expense posts exactly one customer_lsz_xj row.
        QCOMPARE(f.count(QStringLiteral("customer_lsz_xj")), 1);
    }
};

QTEST_MAIN(TestVoucherBadInput)
#include "tst_badinput.moc"
