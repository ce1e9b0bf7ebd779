#include <QTest>

#include "store/money.h"

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("whole") << "12" << true << qint64(1200);
        QTest::newRow("one decimal") << "20.5" << true << qint64(2050);
        QTest::newRow("two decimals") << "0.05" << true << qint64(5);
        QTest::newRow("cut not rounded") << "12.349" << true << qint64(1234);
        QTest::newRow("negative") << "-1.239" << true << qint64(-123);
        QTest::newRow("leading dot") << ".5" << true << qint64(50);
        QTest::newRow("blanks") << " 7.10 " << true << qint64(710);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("lone dot") << "." << false << qint64(0);
        QTest::newRow("two dots") << "1.2.3" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, fen);
        const auto m = Money::parse(text);
        QCOMPARE(m.has_value(), valid);
        if (valid)
            QCOMPARE(m->fen(), fen);
    }
    void texts()
    {
        QCOMPARE(Money::fromFen(3000).toShortText(), QString("30"));
        QCOMPARE(Money::fromFen(2050).toShortText(), QString("20.5"));
        QCOMPARE(Money::fromFen(-2000).toShortText(), QString("-20"));
        QCOMPARE(Money::fromFen(5).toShortText(), QString("0.05"));
        QCOMPARE(Money::fromFen(-50).toTwoDecimals(), QString("-0.50"));
        QCOMPARE(Money::fromFen(0).toTwoDecimals(), QString("0.00"));
    }
    void sumsAreExact()
    {
        // 0.1 + 0.2 as doubles is not 0.3; as fen it is.
        Money sum = Money::fromDouble(0.1) + Money::fromDouble(0.2);
        QCOMPARE(sum, Money::fromDouble(0.3));
        Money many;
        for (int i = 0; i < 1000; ++i)
            many += Money::fromDouble(0.01);
        QCOMPARE(many.fen(), qint64(1000));
        QVERIFY((Money::fromDouble(100.0 - 99.99) - Money::fromFen(1)).isZero());
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
