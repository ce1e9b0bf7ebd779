/*
 * Runs PostingEngine::checkInputs on a one-line cash expense whose amount text is replaced by each
 * row. An empty expected message means the amount is accepted and no message is shown. Otherwise
 * the check fails with the row-1 message.
 */
#include <QTest>

#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

// Amounts the book cannot keep exactly are refused like any bad amount.
class TestAmountRange : public QObject {
    Q_OBJECT
private slots:
    void inexactAmountsAreRefused_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("largest") << "9999999999999.99" << QString();
        QTest::newRow("beyond") << "99999999999999.99"
                                << "第1行的金额不合法。";
        // 90071992547409.92 is 9007199254740992 fen, that is 2^53. It is refused although it is
        // smaller than the "beyond" row, so the limit lies between the first row and this one.
        QTest::newRow("2^53 fen") << "90071992547409.92"
                                  << "第1行的金额不合法。";
    }
    void inexactAmountsAreRefused()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        TestBook book;
        FakeDialogs dialogs;
        PostingEngine engine(book.db(), dialogs, QDate(2026, 5, 1));
        Voucher v =
            lines(VoucherKind::CashExpense, QDate(2026, 5, 1), "XF20260501001", {{"办公费", 48, "1"}});
        v.lines[0].amount = amount;
        QCOMPARE(engine.checkInputs(v), message.isEmpty());
        QCOMPARE(dialogs.lastMessage(), message);
    }
};

QTEST_GUILESS_MAIN(TestAmountRange)
#include "tst_amountrange.moc"
