/*
 * Checks that an AmountEdit and a plain QLineEdit with an AmountValidator treat the same pasted
 * text alike. A pasted amount whose thousands commas sit in their usual places is kept with the
 * commas removed, while a misplaced comma or letters leave the field empty. For AmountEdit it also
 * checks that amountText() equals Money::parse of the kept text, rendered by toShortText().
 */
#include <QLineEdit>
#include <QTest>

#include "masterdata/windows/amountedit.h"
#include "uikit/amountvalidator.h"

// Amount fields keep plain typing and take a pasted amount with separators.
class TestAmountEdit : public QObject {
    Q_OBJECT
private slots:
    void pastedSeparatorsAreTaken_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("held");
        QTest::newRow("separators") << "1,234.50"
                                    << "1234.50";
        QTest::newRow("millions") << "12,345,678"
                                  << "12345678";
        QTest::newRow("plain") << "99.5"
                               << "99.5";
        QTest::newRow("misplaced comma") << "12,34"
                                         << "";
        QTest::newRow("letters") << "abc"
                                 << "";
    }
    void pastedSeparatorsAreTaken()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, held);
        AmountEdit edit;
        edit.clear();
        edit.insert(pasted);
        QCOMPARE(edit.text(), held);
        // Refused rows keep no text to parse, so the Money comparison runs only when the pasted
        // text was taken.
        if (!held.isEmpty())
            QCOMPARE(edit.amountText(), Money::parse(held)->toShortText());

        QLineEdit cell;
        cell.setValidator(new AmountValidator(QStringLiteral("[0-9.]*"), &cell));
        cell.insert(pasted);
        QCOMPARE(cell.text(), held);
    }
};

QTEST_MAIN(TestAmountEdit)
#include "tst_amountedit.moc"
