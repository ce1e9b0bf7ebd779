/*
 * Tests the lunar calendar and the month page against known dates. They cover conversion from
 * solar dates, including leap months, New Year's Eve on the 29th or the 30th, and both ends of the
 * table. Other cases cover the table's day totals, year and day names, the 24 solar terms,
 * festivals, and the HTML month page with its day links.
 */
#include <QTest>

#include "accessories/lunar.h"
#include "accessories/monthpage.h"

class TestLunar : public QObject {
    Q_OBJECT
private slots:
    void knownDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("leap");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("2026 春节") << QDate(2026, 2, 17) << 2026 << 1 << false << 1 << "农历正月初一";
        QTest::newRow("2024 春节") << QDate(2024, 2, 10) << 2024 << 1 << false << 1 << "农历正月初一";
        // The lunar year is the one the day belongs to: 2024-02-09 is still lunar 2023.
        QTest::newRow("2024 除夕 on the 30th")
            << QDate(2024, 2, 9) << 2023 << 12 << false << 30 << "农历腊月三十";
        QTest::newRow("2025 除夕 on the 29th")
            << QDate(2025, 1, 28) << 2024 << 12 << false << 29 << "农历腊月廿九";
        QTest::newRow("2023 before the leap")
            << QDate(2023, 3, 21) << 2023 << 2 << false << 30 << "农历二月三十";
        // The leap month keeps the number of the month before it, 2, with leap set to true.
        QTest::newRow("2023 闰二月") << QDate(2023, 3, 22) << 2023 << 2 << true << 1 << "农历闰二月初一";
        QTest::newRow("2023 after the leap")
            << QDate(2023, 4, 20) << 2023 << 3 << false << 1 << "农历三月初一";
        QTest::newRow("2020 闰四月") << QDate(2020, 5, 23) << 2020 << 4 << true << 1 << "农历闰四月初一";
        QTest::newRow("2020 after the leap")
            << QDate(2020, 6, 21) << 2020 << 5 << false << 1 << "农历五月初一";
        QTest::newRow("2025 闰六月") << QDate(2025, 7, 25) << 2025 << 6 << true << 1 << "农历闰六月初一";
        QTest::newRow("2025 after the leap")
            << QDate(2025, 8, 23) << 2025 << 7 << false << 1 << "农历七月初一";
        QTest::newRow("2033 闰冬月") << QDate(2033, 12, 22) << 2033 << 11 << true << 1 << "农历闰冬月初一";
        QTest::newRow("1949-10-01") << QDate(1949, 10, 1) << 1949 << 8 << false << 10 << "农历八月初十";
        QTest::newRow("2008-08-08") << QDate(2008, 8, 8) << 2008 << 7 << false << 8 << "农历七月初八";
        QTest::newRow("2000 春节") << QDate(2000, 2, 5) << 2000 << 1 << false << 1 << "农历正月初一";
        QTest::newRow("1901 春节") << QDate(1901, 2, 19) << 1901 << 1 << false << 1 << "农历正月初一";
        // Months where the common table is a day off.
        QTest::newRow("1933 六月") << QDate(1933, 7, 22) << 1933 << 6 << false << 1 << "农历六月初一";
        QTest::newRow("1978 八月") << QDate(1978, 9, 2) << 1978 << 8 << false << 1 << "农历八月初一";
        QTest::newRow("2099-12-31") << QDate(2099, 12, 31) << 2099 << 11 << false << 20 << "农历冬月二十";
        // The earliest date the table covers; the day before is tested as invalid below.
        QTest::newRow("the table's first day")
            << QDate(1900, 1, 31) << 1900 << 1 << false << 1 << "农历正月初一";
    }
    void knownDates()
    {
        QFETCH(QDate, date);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, leap);
        QFETCH(int, day);
        QFETCH(QString, text);
        const Lunar::Date d = Lunar::fromSolar(date);
        QVERIFY(d.valid);
        QCOMPARE(d.year, year);
        QCOMPARE(d.month, month);
        QCOMPARE(d.leap, leap);
        QCOMPARE(d.day, day);
        QCOMPARE(Lunar::text(d), text);
    }

    void outsideTheTable()
    {
        // Both ends of the range and a null date give invalid; text of an invalid date is empty.
        QVERIFY(!Lunar::fromSolar(QDate(1900, 1, 30)).valid);
        QVERIFY(!Lunar::fromSolar(QDate(2101, 1, 1)).valid);
        QVERIFY(!Lunar::fromSolar(QDate()).valid);
        QVERIFY(Lunar::text(Lunar::fromSolar(QDate(1850, 1, 1))).isEmpty());
    }

    void leapMonths()
    {
        QCOMPARE(Lunar::leapMonth(2020), 4);
        QCOMPARE(Lunar::leapMonth(2023), 2);
        QCOMPARE(Lunar::leapMonth(2025), 6);
        // 0 means the year has no leap month.
        QCOMPARE(Lunar::leapMonth(2024), 0);
        QCOMPARE(Lunar::leapMonth(2026), 0);
        // Every day of a year belongs to exactly one lunar day, in order.
        int total = 0;
        // Summing the lengths of years 1901 to 2099, leap months included, must land exactly on
        // the 2100 New Year.
        for (int y = 1901; y < 2100; ++y)
            total += Lunar::yearDays(y);
        QCOMPARE(total, QDate(1901, 2, 19).daysTo(QDate(2100, 2, 9)));
    }

    void yearNames()
    {
        // 1984 is 甲子, the start of the sixty-year cycle.
        QCOMPARE(Lunar::ganZhiYear(2026), QStringLiteral("丙午"));
        QCOMPARE(Lunar::zodiac(2026), QStringLiteral("马"));
        QCOMPARE(Lunar::ganZhiYear(2024), QStringLiteral("甲辰"));
        QCOMPARE(Lunar::zodiac(2024), QStringLiteral("龙"));
        QCOMPARE(Lunar::ganZhiYear(1984), QStringLiteral("甲子"));
        QCOMPARE(Lunar::dayName(10), QStringLiteral("初十"));
        QCOMPARE(Lunar::dayName(21), QStringLiteral("廿一"));
        QCOMPARE(Lunar::monthName(11, false), QStringLiteral("冬月"));
    }

    void solarTerms_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("term");
        QTest::newRow("2026 小寒") << QDate(2026, 1, 5) << "小寒";
        QTest::newRow("2026 立春") << QDate(2026, 2, 4) << "立春";
        QTest::newRow("2026 清明") << QDate(2026, 4, 5) << "清明";
        // 立春 falls on Feb 3 in 2025 but Feb 4 in 2026, so terms are computed per year, not fixed
        // to a day.
        QTest::newRow("2025 立春") << QDate(2025, 2, 3) << "立春";
        QTest::newRow("2025 清明") << QDate(2025, 4, 4) << "清明";
        QTest::newRow("2024 春分") << QDate(2024, 3, 20) << "春分";
        QTest::newRow("2024 夏至") << QDate(2024, 6, 21) << "夏至";
        QTest::newRow("2024 大雪") << QDate(2024, 12, 6) << "大雪";
        QTest::newRow("2024 冬至") << QDate(2024, 12, 21) << "冬至";
        QTest::newRow("2023 立秋") << QDate(2023, 8, 8) << "立秋";
        QTest::newRow("2023 冬至") << QDate(2023, 12, 22) << "冬至";
        QTest::newRow("2022 清明") << QDate(2022, 4, 5) << "清明";
        // A day without a solar term gives an empty string.
        QTest::newRow("a day without") << QDate(2024, 12, 22) << "";
    }
    void solarTerms()
    {
        QFETCH(QDate, date);
        QFETCH(QString, term);
        QCOMPARE(Lunar::termOn(date), term);
    }

    void twentyFourTermsAYear()
    {
        for (const int y : {1901, 1950, 2000, 2026, 2099}) {
            QDate previous(y, 1, 1);
            for (int i = 0; i < 24; ++i) {
                const QDate d = Lunar::termDate(y, i);
                QCOMPARE(d.year(), y);
                // Index i lies in month i/2 + 1, so terms 0 and 1 fall in January and 22 and 23 in
                // December.
                QCOMPARE(d.month(), i / 2 + 1);
                // The first term has nothing earlier to compare with; later ones must strictly
                // follow it.
                QVERIFY(d > previous || i == 0);
                previous = d;
            }
        }
    }

    void festivals_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("festivals");
        QTest::newRow("春节") << QDate(2026, 2, 17) << QStringList{"春节"};
        QTest::newRow("除夕 on the 29th") << QDate(2025, 1, 28) << QStringList{"除夕"};
        QTest::newRow("除夕 on the 30th") << QDate(2024, 2, 9) << QStringList{"除夕"};
        // The list order is part of the result: 国庆节 before 中秋节.
        QTest::newRow("中秋 and 国庆 together") << QDate(2020, 10, 1) << QStringList{"国庆节", "中秋节"};
        QTest::newRow("端午") << QDate(2025, 5, 31) << QStringList{"端午节"};
        QTest::newRow("元宵") << QDate(2026, 3, 3) << QStringList{"元宵节"};
        QTest::newRow("元旦") << QDate(2026, 1, 1) << QStringList{"元旦"};
        QTest::newRow("母亲节") << QDate(2026, 5, 10) << QStringList{"母亲节"};
        // 2025-07-31 is day 7 of the leap sixth month (闰六月初一 is 2025-07-25), and it carries no
        // festival.
        QTest::newRow("not in a leap month") << QDate(2025, 7, 31) << QStringList{};
        QTest::newRow("ordinary day") << QDate(2026, 12, 12) << QStringList{};
    }
    void festivals()
    {
        QFETCH(QDate, date);
        QFETCH(QStringList, festivals);
        QCOMPARE(Lunar::festivalsOn(date), festivals);
    }

    void monthPage()
    {
        const QString page =
            QStringLiteral("<h2><!--wnl:title--></h2><!--wnl:grid--><p><!--wnl:detail--></p>");
        // Renders February 2026; the detail paragraph describes the last argument, 2026-02-17.
        const QString html = MonthPage::render(page, 2026, 2, QDate(2026, 2, 12), QDate(2026, 2, 17));
        QVERIFY(html.contains(QStringLiteral("2026年2月")));
        QVERIFY(html.contains(QStringLiteral("丙午年（马年）")));
        QVERIFY(html.contains(QStringLiteral(">春节<"))); // festival before lunar day
        QVERIFY(html.contains(QStringLiteral(">立春<"))); // solar term
        // A cell shows the lunar day alone, without its month name.
        QVERIFY(html.contains(QStringLiteral(">腊月廿五<")) == false);
        QVERIFY(html.contains(QStringLiteral(">廿五<"))); // 2026-02-12, lunar day
        // Exactly one cell is marked as today.
        QCOMPARE(html.count(QStringLiteral("today")), 1);
        QVERIFY(html.contains(QStringLiteral("day:2026-02-12")));
        QVERIFY(html.contains(QStringLiteral("2026年2月17日　星期二　农历正月初一　丙午年（马年）　春节")));
        // Every marker in the template has been replaced.
        QVERIFY(!html.contains(QStringLiteral("<!--wnl:")));
        // Six weeks of seven days.
        QCOMPARE(html.count(QStringLiteral("<td ")), 42);
        // A page without the marks is left as it is.
        QCOMPARE(MonthPage::render(QStringLiteral("<p>x</p>"), 2026, 2, {}, {}), QStringLiteral("<p>x</p>"));
        // Day links have the form day:yyyy-MM-dd; any other link parses to an invalid date.
        QCOMPARE(MonthPage::dateOfLink(QStringLiteral("day:2024-02-29")), QDate(2024, 2, 29));
        QVERIFY(!MonthPage::dateOfLink(QStringLiteral("http://x")).isValid());
    }
};

QTEST_GUILESS_MAIN(TestLunar)
#include "tst_lunar.moc"
