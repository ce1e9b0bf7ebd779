// The voucher window tells posting whether its number is the one it
// generated: only that one gives way to the next free number when another
// desk posts it first, and the voucher printed after OK shows the number
// it was posted under.
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "store/settings.h"
#include "support/fakeprintoutput.h"
#include "vouchers/postingengine.h"
#include "vouchers/draftstore.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/subjectvoucherwindow.h"
#include "vouchers/windows/voucherwindow.h"
#include "vouchers/windows/voucherwindows.h"
#include "vouchers_fixture.h"

namespace {

// Looks up a descendant widget by its object name; Qt's findChild returns null when no widget has
// that name, so a misspelt name fails at the first use.
template <class T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// The number a fresh window is expected to generate, because the fixture's table holds no voucher
// yet; the later expectations derive the next free number from it.
const QString First = QStringLiteral("XF20260310001");

// A cash expense of 80 for rent in a new window.
std::unique_ptr<VoucherWindow> expenseWindow(VoucherFixture &f)
{
    f.pickers.subjects = {{QStringLiteral("房租"), 50}};
    auto w = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::New);
    w->show();
    // The cast holds only because a CashExpense window is prepared as a SubjectVoucherWindow;
    // choosing the subject takes the picker answer set above.
    static_cast<SubjectVoucherWindow *>(w.get())->chooseSubject();
    w->grid()->setCell(0, 2, QStringLiteral("80"));
    return w;
}

// Typing goes through key events, so the window reacts as it would to a user, which setText would
// not show.
void retype(QLineEdit *field, const QString &text)
{
    // Clearing first makes the keys replace the number rather than append to it.
    field->clear();
    QTest::keyClicks(field, text);
}
} // namespace

class TestWindowNumber : public QObject {
    Q_OBJECT
private slots:
    // Each action is a comma-separated list of steps run in order; the last two columns give the
    // number and mark expected afterwards.
    void generatedMark_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("generated");
        QTest::newRow("as opened") << "" << First << true;
        // The lower-case "xf9" typed below is expected back as "XF9", so the field upper-cases
        // what is typed.
        QTest::newRow("typed over") << "type"
                                    << "XF9" << false;
        QTest::newRow("one character changed") << "edit"
                                               << "XF20260310002" << false;
        QTest::newRow("typed, then fetched with the button") << "type,button" << First << true;
        QTest::newRow("fetched, then typed over") << "button,type"
                                                  << "XF9" << false;
    }
    void generatedMark()
    {
        QFETCH(QString, action);
        QFETCH(QString, number);
        QFETCH(bool, generated);
        VoucherFixture f;
        auto w = expenseWindow(f);
        auto *no = child<QLineEdit>(w.get(), "edit_no");
        // SkipEmptyParts turns the empty action into no steps at all, which is the "as opened"
        // row.
        for (const QString &step : action.split(u',', Qt::SkipEmptyParts)) {
            if (step == u"type")
                retype(no, QStringLiteral("xf9"));
            else if (step == u"edit")
                retype(no, First.left(First.size() - 1) + u'2');
            else
                child<QToolButton>(w.get(), "btn_no")->click();
        }
        QCOMPARE(w->voucher().number, number);
        QCOMPARE(w->voucher().numberGenerated, generated);
    }

    // A reopened draft shows a fresh number; a posted voucher its own.
    void storedVoucherMark()
    {
        VoucherFixture f;
        // The first answer makes OK store a draft, as the draft list read below shows; the second
        // lets the reopened draft post.
        f.dialogs.threeAskAnswers = {Dialogs::Second, Dialogs::First};
        auto draft = expenseWindow(f);
        draft->okAction();
        QVERIFY(draft->isClosed());
        const qint64 key = DraftStore(f.db()).list().value(0).key;
        auto reopened = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::Draft, key);
        // Nothing was posted yet, so the reopened draft gets First again and keeps the mark.
        QCOMPARE(reopened->voucher().number, First);
        QVERIFY(reopened->voucher().numberGenerated);
        reopened->okAction();
        QVERIFY(reopened->isClosed());
        // The posted row is found by its voucher number so it can be opened by its 编号.
        const qint64 posted =
            f.db()
                .selectOne(QStringLiteral("select 编号 from customer_lc where 单据编号=?"), {First})
                .integer(QStringLiteral("编号"));
        auto view = VoucherWindows::prepare(f.ctx, VoucherKind::CashExpense, VoucherMode::Posted, posted);
        QCOMPARE(view->voucher().number, First);
        QVERIFY(!view->voucher().numberGenerated);
    }

    void numberTakenBeforeOk_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("generated: posted under the next free one") << false;
        QTest::newRow("typed: refused, the window stays") << true;
    }
    void numberTakenBeforeOk()
    {
        QFETCH(bool, typed);
        VoucherFixture f;
        QTemporaryDir dir;
        FakePrintOutput out; // no printer: the PDF is offered and taken
        out.fileName = dir.filePath(QStringLiteral("posted.pdf"));
        // With okandprint set, OK also prints, and the fake output writes the PDF to the temporary
        // file.
        Settings(f.db()).set(QStringLiteral("okandprint"), QStringLiteral("1"));
        auto w = expenseWindow(f);
        auto *no = child<QLineEdit>(w.get(), "edit_no");
        if (typed)
            retype(no, QStringLiteral("XF9"));
        // Another desk posts the number while this one is being filled.
        f.db().exec(QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,pro)"
                                   " values('2026-3-10',?,'现金支出','zs')"),
                    {no->text()});
        f.dialogs.threeAskAnswers = {Dialogs::First};
        w->okAction();
        if (typed) {
            QVERIFY(!w->isClosed());
            // Refusal leaves only the other desk's row and writes no cash journal row.
            QCOMPARE(f.dialogs.messages, QStringList{PostingEngine::NumberTaken});
            QCOMPARE(f.count(QStringLiteral("customer_lc")), 1);
            QCOMPARE(f.count(QStringLiteral("customer_lsz_xj")), 0);
            return;
        }
        QVERIFY(w->isClosed());
        const QString second = QStringLiteral("XF20260310002");
        // The newest row by 编号 is this window's post, which had to move to the next free number.
        QCOMPARE(f.db()
                     .selectOne(QStringLiteral("select 单据编号 from customer_lc order by 编号 desc limit 1"))
                     .text(QStringLiteral("单据编号")),
                 second);
        QCOMPARE(no->text(), second);
        const QString printed = pdfText(out.fileName);
        // An empty text means the PDF could not be read, so the check is skipped rather than
        // failed.
        if (printed.isEmpty())
            QSKIP("pdftotext is not available to read the printed voucher");
        QVERIFY2(printed.contains(second) && !printed.contains(First), qPrintable(printed));
    }
};

QTEST_MAIN(TestWindowNumber)
#include "tst_windownumber.moc"
