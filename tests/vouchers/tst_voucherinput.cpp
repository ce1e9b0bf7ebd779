// The engine holds every caller to what the windows let through: no mark
// of the stored grid text in any cell, a number of at most 13 characters
// (a generated one may have 14) without control characters.
#include <QTest>

#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/vouchernumbers.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {
// Today fixes the date the fixture vouchers and the engine use, so results never depend on the
// clock.
const QDate Today(2026, 3, 10);

// Builds "select count(*) as n from <table>" and reads column n as an integer. The table name is
// pasted into the SQL text, so only the fixed table names below are passed in.
qint64 count(Database &db, const char *table)
{
    return db.selectOne(QStringLiteral("select count(*) as n from ") + QLatin1String(table))
        .integer(QStringLiteral("n"));
}

// The voucher of a row: a cash expense of two lines, or a transfer of two,
// with text put into one cell ("number", "subject", "id", "amount",
// "remark", "second remark", "from", "to", "transfer remark").
Voucher voucherWith(const QString &cell, const QString &text)
{
    // Only the three transfer cell names choose a transfer voucher. Every other name, including
    // one not in the list, gives the cash expense.
    const bool isTransfer = cell == u"from" || cell == u"to" || cell == u"transfer remark";
    // Transfer lines are (from, to, amount) and expense lines are (subject, id, amount). Both
    // defaults post without trouble, so a refusal can only come from the one cell that is changed.
    Voucher v = isTransfer ? transfer(Today, QStringLiteral("TX1"),
                                      {{"现金", "银行存款", "10"}, {"银行存款", "现金", "5"}})
                           : lines(VoucherKind::CashExpense, Today, QStringLiteral("XF1"),
                                   {{"房租", 50, "80"}, {"水电费", 51, "20"}});
    // Each name writes one fixed spot. "second remark" and "to" hit the second row, which is how
    // the 第2行 messages are reached. A name not listed leaves the default voucher as it is.
    if (cell == u"number")
        v.number = text;
    else if (cell == u"subject")
        v.lines[0].subject = text;
    else if (cell == u"id")
        v.lines[0].subjectId = text;
    else if (cell == u"amount")
        v.lines[0].amount = text;
    else if (cell == u"remark")
        v.lines[0].remark = text;
    else if (cell == u"second remark")
        v.lines[1].remark = text;
    else if (cell == u"from")
        v.transfers[0].from = text;
    else if (cell == u"to")
        v.transfers[1].to = text;
    else if (cell == u"transfer remark")
        v.transfers[0].remark = text;
    return v;
}
} // namespace

class TestVoucherInput : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a cell, the text to put in it and the single dialog message expected. An
    // empty message means the voucher must go through with no dialog.
    void badTextIsRefused_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        // This is the first-row message shared by several rows. The rows that change the second
        // row spell out their own message.
        const QString marks = QStringLiteral("第1行含有特殊字符“↑”或“↓”，请删除后再保存");
        // Thirteen characters is the longest typed number accepted. Fourteen is refused with
        // TooLong unless it has the generated shape shown below.
        QTest::newRow("13 characters") << "number"
                                       << "ABCDEFGHIJKLM"
                                       << "";
        QTest::newRow("14 characters") << "number"
                                       << "ABCDEFGHIJKLMN" << VoucherNumbers::TooLong;
        QTest::newRow("100000 characters") << "number" << QString(100000, u'A') << VoucherNumbers::TooLong;
        // A generated number is 2 letters + 8 date digits + a running number. The 1000th number of
        // a day is 2+8+4 = 14 characters, the one length above 13 that is allowed. One digit more
        // makes 15, which is refused.
        QTest::newRow("generated, the 1000th of a day") << "number"
                                                        << "XF202603101000"
                                                        << "";
        QTest::newRow("generated shape, one digit more") << "number"
                                                         << "XF2026031010000" << VoucherNumbers::TooLong;
        QTest::newRow("Chinese") << "number"
                                 << "收据一号"
                                 << "";
        // A whole surrogate pair passes the control check. A lone high surrogate, as in the "half
        // a character" row, is refused as a control.
        QTest::newRow("emoji: two halves, one character") << "number"
                                                          << "XF\U0001F600"
                                                          << "";
        QTest::newRow("NUL") << "number" << QStringLiteral("XF") + QChar(0) + QStringLiteral("1")
                             << VoucherNumbers::HasControl;
        QTest::newRow("newline") << "number"
                                 << "XF\n1" << VoucherNumbers::HasControl;
        QTest::newRow("tab") << "number"
                             << "XF\t1" << VoucherNumbers::HasControl;
        QTest::newRow("escape") << "number"
                                << "XF\x1b[2J" << VoucherNumbers::HasControl;
        // The right-to-left override is not a C0 control, yet it is refused with the same
        // HasControl message.
        QTest::newRow("right-to-left override") << "number"
                                                << "XF\u202E1" << VoucherNumbers::HasControl;
        QTest::newRow("half a character")
            << "number" << QStringLiteral("XF") + QChar(0xD83D) << VoucherNumbers::HasControl;
        // A trailing newline passes because the number is trimmed before checking, and the stored
        // number is expected trimmed and upper-cased. A space inside the number is kept.
        QTest::newRow("newline at the end: trimmed") << "number"
                                                     << "XF1\n"
                                                     << "";
        QTest::newRow("space inside") << "number"
                                      << "XF 1"
                                      << "";
        // ↓ and ↑ mark lines and fields in the stored grid text. Either one, in any cell, stops
        // the voucher and names the row it is in.
        QTest::newRow("line mark in a remark") << "remark"
                                               << "发票↓第二张" << marks;
        QTest::newRow("field mark in a remark") << "remark"
                                                << "发票↑第二张" << marks;
        QTest::newRow("line mark in the second row")
            << "second remark"
            << "a↓b" << QStringLiteral("第2行含有特殊字符“↑”或“↓”，请删除后再保存");
        QTest::newRow("field mark in a subject") << "subject"
                                                 << "房↑租" << marks;
        // A mark in an amount gets the mark message, not an amount error, so the mark check comes
        // first.
        QTest::newRow("line mark in an amount") << "amount"
                                                << "8↓0" << marks;
        // | separates ids in the stored id list, so in an id cell it is refused as a bad subject
        // id. In a remark it is ordinary text and posts.
        QTest::newRow("id list mark in an id") << "id"
                                               << "50|51"
                                               << "第1行的科目编号不正确";
        QTest::newRow("id list mark in a remark") << "remark"
                                                  << "A|B"
                                                  << "";
        // Only ↑ and ↓ are refused. Other arrows pass.
        QTest::newRow("other arrows") << "remark"
                                      << "→←⇧⇩"
                                      << "";
        QTest::newRow("transfer: mark in a remark") << "transfer remark"
                                                    << "x↓y" << marks;
        QTest::newRow("transfer: mark in an account") << "from"
                                                      << "现金↑" << marks;
        QTest::newRow("transfer: mark in the second row")
            << "to"
            << "现金↓" << QStringLiteral("第2行含有特殊字符“↑”或“↓”，请删除后再保存");
        QTest::newRow("transfer: plain remark") << "transfer remark"
                                                << "备用金"
                                                << "";
    }
    // Posts on a fresh book, then checks the dialogs, the outcome and the row counts. A refusal
    // writes no rows at all. An accepted expense writes one customer_lc row and one
    // customer_lsz_xj row; a transfer writes two of the latter.
    void badTextIsRefused()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestBook book;
        Database &db = book.db();
        // Both balances are 1000, above what either voucher moves (80+20 or 10+5), so money is
        // never the reason a voucher is stopped.
        setBalances(db, QStringLiteral("1000"), QStringLiteral("1000"));
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, Today);
        const Voucher v = voucherWith(cell, text);
        const OkResult r = engine.post(v);
        QCOMPARE(dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(r.outcome, message.isEmpty() ? OkOutcome::Posted : OkOutcome::Stopped);
        QCOMPARE(count(db, "customer_lc"), message.isEmpty() ? 1 : 0);
        QCOMPARE(count(db, "customer_lsz_xj"),
                 message.isEmpty() ? (v.kind == VoucherKind::Transfer ? 2 : 1) : 0);
        if (!message.isEmpty())
            return;
        // What was posted reads back as the lines it was posted with.
        const Row stored = db.selectOne(QStringLiteral("select 单据编号, d_data, d_id from customer_lc"));
        // "XF1\n" reads back as "XF1" and "qt1"-style input as upper case. Text that is not Latin,
        // such as 收据一号, is stored unchanged.
        QCOMPARE(stored.text(QStringLiteral("单据编号")), v.number.trimmed().toUpper());
        if (v.kind == VoucherKind::Transfer)
            QVERIFY(VoucherGrid::decodeTransfers(stored.text(QStringLiteral("d_data"))) == v.transfers);
        else
            QVERIFY(VoucherGrid::decode(stored.text(QStringLiteral("d_data")),
                                        stored.text(QStringLiteral("d_id")))
                    == v.lines);
    }

    // A draft is stored as the same text: held to the same rules.
    void badTextIsNotSavedAsADraft_data() { badTextIsRefused_data(); }
    // Runs the same rows through saveDraft with no existing draft key (std::nullopt). This test
    // sets no balances. An accepted draft adds one customer_cg row.
    void badTextIsNotSavedAsADraft()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestBook book;
        FakeDialogs dialogs;
        const OkResult r =
            PostingEngine(book.db(), dialogs, Today).saveDraft(voucherWith(cell, text), std::nullopt);
        QCOMPARE(dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(r.outcome, message.isEmpty() ? OkOutcome::DraftSaved : OkOutcome::Stopped);
        QCOMPARE(count(book.db(), "customer_cg"), message.isEmpty() ? 1 : 0);
    }

    // The number field keeps what posting accepts.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // asTyped upper-cases the text, drops tab and newline instead of refusing them, and cuts
        // the result to 13.
        QTest::newRow("lower case") << "qt1"
                                    << "QT1";
        QTest::newRow("cut to 13") << "abcdefghijklmnop"
                                   << "ABCDEFGHIJKLM";
        QTest::newRow("pasted tab and newline") << "QT\t1\n2"
                                                << "QT12";
        // The emoji would fill the 13th and 14th UTF-16 units. The cut keeps neither half, so no
        // lone surrogate is left for posting to refuse as a control.
        QTest::newRow("emoji at the cut: not halved")
            << QStringLiteral("ABCDEFGHIJKL\U0001F600") << "ABCDEFGHIJKL";
        QTest::newRow("emoji inside") << QStringLiteral("A\U0001F600B") << QStringLiteral("A\U0001F600B");
    }
    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // Every kept value must also pass problem(), so typing alone can never produce a number
        // that posting refuses.
        QCOMPARE(VoucherNumbers::asTyped(typed), kept);
        QCOMPARE(VoucherNumbers::problem(kept), QString());
    }
};

QTEST_GUILESS_MAIN(TestVoucherInput)
#include "tst_voucherinput.moc"
