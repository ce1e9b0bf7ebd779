/*
 * Checks Money, an amount held as a whole number of fen. Parsing text cuts off digits past the
 * second decimal, and there are two text forms: a short one and one with two decimals. Sums are
 * exact, and conversion from a double rounds half a fen away from zero. Only amounts that survive
 * a trip through a double are accepted. Out-of-range values raise a DbError of kind Range, both
 * from Money::fromDouble and when a row or setting is read through money(). The last case feeds
 * qint64 extremes to fromFen and Amounts::capitals to check the text they give.
 */
#include <QTest>

#include <limits>

#include "common/amounts.h"
#include "store/database.h"
#include "store/money.h"
#include "store/settings.h"
#include "support/testbook.h"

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
        // Digits past the second decimal are cut toward zero: 12.349 gives 1234, and -1.239 gives
        // -123.
        QTest::newRow("cut not rounded") << "12.349" << true << qint64(1234);
        QTest::newRow("negative") << "-1.239" << true << qint64(-123);
        QTest::newRow("leading dot") << ".5" << true << qint64(50);
        // Blanks around the number are allowed; an empty string, a lone dot or a second dot is
        // not.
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
        // toShortText drops trailing zero decimals (30, 20.5), while toTwoDecimals always prints
        // two, keeping the sign on -0.50.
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
        // fromDouble turns each value into whole fen (10, 20, 30), so the sum compares equal.
        QCOMPARE(sum, Money::fromDouble(0.3));
        Money many;
        for (int i = 0; i < 1000; ++i)
            many += Money::fromDouble(0.01);
        QCOMPARE(many.fen(), qint64(1000));
        // 100.0 - 99.99 is only near 0.01 as a double, yet fromDouble still gives exactly 1 fen.
        QVERIFY((Money::fromDouble(100.0 - 99.99) - Money::fromFen(1)).isZero());
    }

    // Stored values are rounded to the fen, half a fen away from zero (these
    // halves are exact in binary, so no noise decides).
    void storedHalfFenRoundsAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("12.5 fen") << 0.125 << qint64(13);
        QTest::newRow("-12.5 fen") << -0.125 << qint64(-13);
        // 0.625 is exact in binary, so 62.5 fen is a true half and goes to 63, not to the even 62.
        QTest::newRow("62.5 fen") << 0.625 << qint64(63);
        QTest::newRow("-62.5 fen") << -0.625 << qint64(-63);
        QTest::newRow("below half") << 0.12 << qint64(12);
    }
    void storedHalfFenRoundsAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(qint64, fen);
        QCOMPARE(Money::fromDouble(value).fen(), fen);
    }

    // A REAL column gives back 15 significant digits exactly: 13 whole digits.
    void onlyExactAmountsAreTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // 9999999999999.99 has 15 significant digits, the most a double gives back exactly.
        // Fourteen whole digits need 16 and are refused.
        QTest::newRow("largest") << "9999999999999.99" << true;
        QTest::newRow("largest negative") << "-9999999999999.99" << true;
        QTest::newRow("14 whole digits") << "10000000000000" << false;
        QTest::newRow("stored as 1e14") << "99999999999999.99" << false;
        // Even 2^53 fen, the largest range in which a double holds every integer, is past the
        // accepted range.
        QTest::newRow("2^53 fen") << "90071992547409.92" << false;
        QTest::newRow("15 digits") << "999999999999999" << false;
    }
    void onlyExactAmountsAreTyped()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto m = Money::parse(text);
        QCOMPARE(m.has_value(), valid);
        if (valid) // and it comes back exactly through a double
            QCOMPARE(Money::fromDouble(m->toDouble()), *m);
    }

    void storedValuesBeyondTheRangeAreErrors_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("1e14") << 1e14;
        QTest::newRow("huge") << 1e300;
        QTest::newRow("negative huge") << -1e19;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    }
    void storedValuesBeyondTheRangeAreErrors()
    {
        QFETCH(double, value);
        // fromDouble must throw; reaching QFAIL means it returned normally.
        try {
            Money::fromDouble(value);
            QFAIL("read without an error");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Range);
        }
    }

    void storedRowsAndSettingsBeyondTheRange()
    {
        TestBook book;
        Database &db = book.db();
        // 1e14 is written although it is past the range, and 12.5 is in range. The write itself
        // succeeds.
        db.exec(QStringLiteral("insert into customer_lsz_xj(金额,余额) values(?,?)"), {1e14, 12.5});
        const Row row = db.selectOne(QStringLiteral("select 金额,余额 from customer_lsz_xj"));
        QCOMPARE(row.money(QStringLiteral("余额")), Money::fromFen(1250));
        // The range is checked when the value is read: the in-range column reads as 1250 fen, and
        // the other throws.
        QVERIFY_THROWS_EXCEPTION(DbError, row.money(QStringLiteral("金额")));

        Settings s(db);
        s.set(QStringLiteral("yecash"), QStringLiteral("1e20"));
        // The text 1e20 parses but lies out of range, so it throws, unlike the malformed text
        // below.
        QVERIFY_THROWS_EXCEPTION(DbError, s.money(QStringLiteral("yecash")));
        // Malformed text still reads as 0, as it always did.
        s.set(QStringLiteral("yecash"), QStringLiteral("abc"));
        QCOMPARE(s.money(QStringLiteral("yecash")), Money());
    }

    void extremeValuesNeverMisbehave()
    {
        // Built unchecked, these once negated out of range and indexed the
        // digit names with a minus sign.
        for (const qint64 fen : std::initializer_list<qint64>{std::numeric_limits<qint64>::min(),
                                                              std::numeric_limits<qint64>::max(),
                                                              Money::MaxFen, -Money::MaxFen}) {
            // fromFen must take even the qint64 minimum and maximum, beyond MaxFen, without
            // throwing.
            const Money m = Money::fromFen(fen);
            const QString capitals = Amounts::capitals(m);
            QVERIFY(!capitals.isEmpty());
            for (const QChar c : capitals)
                QVERIFY2(QStringLiteral("零壹贰叁肆伍陆柒捌玖拾佰千万亿圆角分").contains(c),
                         qPrintable(capitals));
            // mid(1) skips a leading sign, so any minus found after it is a second sign.
            QVERIFY(!m.toShortText().mid(1).contains(u'-'));
            QVERIFY(!m.toTwoDecimals().mid(1).contains(u'-'));
        }
        // The most negative qint64 has no positive qint64 counterpart, yet it must print with one
        // sign and its full magnitude.
        QCOMPARE(Money::fromFen(std::numeric_limits<qint64>::min()).toTwoDecimals(),
                 QStringLiteral("-92233720368547758.08"));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
