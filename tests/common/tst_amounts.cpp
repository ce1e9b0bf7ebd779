/*
 * Data-driven QTest cases for the money helpers in Amounts and the date text helpers in Dates,
 * plus one name check. The money cases cover Chinese capital amount words, cutting to two
 * decimals, display with thousands groups, and reading typed or pasted text back. Each *_data slot
 * fills a table by column name. QTest then runs the slot of the same name once per row, and QFETCH
 * pulls that row's values.
 */
#include <QTest>

#include "common/amounts.h"
#include "store/dates.h"
#include "common/dialogs.h"
#include "support/fakedialogs.h"

class TestAmounts : public QObject {
    Q_OBJECT
private slots:
    // A zero between non-zero units is written once as 零, as in 1005 and 10100. When the fen digit
    // is zero and the jiao is not, the words still end in 零分, as in 12.50 and 0.1. A zero run
    // after 万 or 亿 still puts 零 before 圆, as in 100000.
    void capitals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << "0"
                           << "零元";
        QTest::newRow("5") << "5"
                           << "伍圆";
        QTest::newRow("100") << "100"
                             << "壹佰圆";
        QTest::newRow("1005") << "1005"
                              << "壹千零伍圆";
        QTest::newRow("10100") << "10100"
                               << "壹万零壹佰圆";
        QTest::newRow("12.05") << "12.05"
                               << "壹拾贰圆零伍分";
        QTest::newRow("12.50") << "12.50"
                               << "壹拾贰圆伍角零分";
        QTest::newRow("0.05") << "0.05"
                              << "伍分";
        QTest::newRow("0.50") << "0.50"
                              << "伍角零分";
        QTest::newRow("100000") << "100000"
                                << "壹拾万零圆";
        QTest::newRow("200000") << "200000"
                                << "贰拾万零圆";
        QTest::newRow("100000000") << "100000000"
                                   << "壹亿零圆";
        QTest::newRow("10") << "10"
                            << "壹拾圆";
        QTest::newRow("1234.56") << "1234.56"
                                 << "壹千贰佰叁拾肆圆伍角陆分";
        QTest::newRow("10001") << "10001"
                               << "壹万零壹圆";
        QTest::newRow("1000100") << "1000100"
                                 << "壹佰万零壹佰圆";
        QTest::newRow("0.1") << "0.1"
                             << "壹角零分";
    }
    void capitals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        // The words come from the parsed Money value, so "0.1" and "0.10" would give the same
        // result.
        QCOMPARE(Amounts::capitals(*Money::parse(amount)), expected);
    }

    // The rows show the cut goes toward zero and never rounds: 12.349 gives 12.34, not 12.35, and
    // -1.239 gives -1.23. Values with fewer decimals come back as they are.
    void twoDecimalCut_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::newRow("truncates") << 12.349 << 12.34;
        QTest::newRow("negative") << -1.239 << -1.23;
        QTest::newRow("whole") << 500.0 << 500.0;
        QTest::newRow("short") << 20.5 << 20.5;
        QTest::newRow("exponent unchanged") << 1e21 << 1e21;
    }
    void twoDecimalCut()
    {
        QFETCH(double, in);
        QFETCH(double, out);
        // QCOMPARE on doubles uses a fuzzy compare, so 12.34 need not match to the last bit.
        QCOMPARE(Amounts::twoDecimalCut(in), out);
    }

    // The separator is the non-digit run between two digit runs. The rows show "error" both when
    // there are no non-digits and when the non-digits only trail the digits, as in 2007年.
    void separatorFinder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::newRow("slash") << "2007/3/5"
                               << "/";
        QTest::newRow("dash") << "2007-3-5"
                              << "-";
        QTest::newRow("digits only") << "20070305"
                                     << "error";
        QTest::newRow("trailing run") << "2007年"
                                      << "error";
        QTest::newRow("chinese") << "2007年3月5日"
                                 << "年";
    }
    void separatorFinder()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QCOMPARE(Dates::separatorOf(text), sep);
    }

    // readStored takes slash and dot separators, and empty text gives an invalid QDate. toText
    // writes dashes with no zero padding: 3 March 2007 becomes 2007-3-5.
    void readStoredDates()
    {
        QCOMPARE(Dates::readStored("2007/3/5"), QDate(2007, 3, 5));
        QCOMPARE(Dates::readStored("2007.12.31"), QDate(2007, 12, 31));
        QVERIFY(!Dates::readStored("").isValid());
        QCOMPARE(Dates::toText(QDate(2007, 3, 5)), QString("2007-3-5"));
    }

    // A full-width bracket is refused wherever it sits in the name, and each refusal records one
    // message. The accepted name adds none, so two refusals leave exactly two messages.
    void specialChars()
    {
        FakeDialogs d;
        QVERIFY(!Names::checkSpecialChars("办公【费", d));
        QCOMPARE(d.lastMessage(), QString("请不要使用特殊的字符"));
        QVERIFY(!Names::checkSpecialChars("办公费】", d));
        QVERIFY(Names::checkSpecialChars("办公费", d));
        QCOMPARE(d.messages.size(), 2);
    }

    void display_data()
    {
        // Amounts are given in whole fen, so each row is exact and no float rounding enters.
        QTest::addColumn<qlonglong>("fen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0LL << "0.00";
        QTest::newRow("fen") << 5LL << "0.05";
        QTest::newRow("three digits") << 99999LL << "999.99";
        QTest::newRow("four digits") << 123450LL << "1,234.50";
        QTest::newRow("millions") << 123456780LL << "1,234,567.80";
        QTest::newRow("negative") << -100000000LL << "-1,000,000.00";
        // 999999999999999 fen is 9999999999999.99 yuan. This row checks that grouping holds across
        // five comma groups.
        QTest::newRow("thirteen digits") << 999999999999999LL << "9,999,999,999,999.99";
    }
    void display()
    {
        QFETCH(qlonglong, fen);
        QFETCH(QString, expected);
        QCOMPARE(Amounts::display(Money::fromFen(fen)), expected);
        // What is shown reads back as the same amount.
        QCOMPARE(Amounts::parseEntered(expected), std::optional<Money>(Money::fromFen(fen)));
    }

    void parseEntered_data()
    {
        QTest::addColumn<QString>("text");
        // The rows show which commas are accepted. They may only group the integer part into
        // threes after a head of one to three digits. Surrounding blanks are trimmed, as in the
        // pasted negative.
        QTest::addColumn<qlonglong>("fen"); // -1: refused
        QTest::newRow("plain") << "1234.5" << 123450LL;
        QTest::newRow("pasted") << "1,234.50" << 123450LL;
        QTest::newRow("pasted negative") << " -12,345,678 " << -1234567800LL;
        QTest::newRow("group of two") << "1,23.50" << -1LL;
        QTest::newRow("leading comma") << ",123" << -1LL;
        QTest::newRow("comma in decimals") << "1.234,5" << -1LL;
        QTest::newRow("four-digit head") << "1234,567" << -1LL;
        QTest::newRow("words") << "1,2a4" << -1LL;
        QTest::newRow("empty") << "" << -1LL;
    }
    void parseEntered()
    {
        QFETCH(QString, text);
        QFETCH(qlonglong, fen);
        const auto m = Amounts::parseEntered(text);
        if (fen == -1)
            QVERIFY(!m);
        else
            QCOMPARE(m, std::optional<Money>(Money::fromFen(fen)));
        // Stored and label texts pass the display unchanged.
        QCOMPARE(Amounts::displayText(QStringLiteral("【合计】")), QStringLiteral("【合计】"));
        // Only numeric text is reformatted: 2500.5 gains a group comma and a second decimal.
        QCOMPARE(Amounts::displayText(QStringLiteral("2500.5")), QStringLiteral("2,500.50"));
    }
};

// No GUI is needed, so the test runs on a core application.
QTEST_GUILESS_MAIN(TestAmounts)
#include "tst_amounts.moc"
