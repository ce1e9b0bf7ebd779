/*
 * Converts Gregorian dates to Chinese lunar dates by counting days from the table's first day,
 * first through whole lunar years and then through months. It also names months, days, years and
 * zodiac animals, finds the Gregorian day of each solar term by solving for the sun's longitude,
 * and lists the fixed festivals of a day. fromSolar, monthDays, yearDays and leapMonth all read
 * one packed word per year through word, and festivalsOn calls fromSolar and monthDays to place
 * the lunar feasts. Nothing is kept apart from constant tables and function-local statics, so the
 * functions can be called in any order.
 */
#include "accessories/lunar.h"

#include <QHash>
#include <QtMath>
#include <array>

namespace Lunar {

namespace {

// One word a year from 1900, the widely published table with the months of
// 1933, 1954, 1956, 1978 and 2060 set right (checked day by day against
// liblunar-date for 1901-2099). Bits 15..4: months 1..12 have 30 days; the
// low nibble: the leap month (0 none); bit 16: the leap month has 30 days.
constexpr std::array<quint32, 201> Table = {
    0x04bd8, 0x04ae0, 0x0a570, 0x054d5, 0x0d260, 0x0d950, 0x16554, 0x056a0, 0x09ad0, 0x055d2, // 1900
    0x04ae0, 0x0a5b6, 0x0a4d0, 0x0d250, 0x1d255, 0x0b540, 0x0d6a0, 0x0ada2, 0x095b0, 0x14977, // 1910
    0x04970, 0x0a4b0, 0x0b4b5, 0x06a50, 0x06d40, 0x1ab54, 0x02b60, 0x09570, 0x052f2, 0x04970, // 1920
    0x06566, 0x0d4a0, 0x0ea50, 0x06e95, 0x05ad0, 0x02b60, 0x186e3, 0x092e0, 0x1c8d7, 0x0c950, // 1930
    0x0d4a0, 0x1d8a6, 0x0b550, 0x056a0, 0x1a5b4, 0x025d0, 0x092d0, 0x0d2b2, 0x0a950, 0x0b557, // 1940
    0x06ca0, 0x0b550, 0x15355, 0x04da0, 0x0a5d0, 0x14573, 0x052d0, 0x0a9a8, 0x0e950, 0x06aa0, // 1950
    0x0aea6, 0x0ab50, 0x04b60, 0x0aae4, 0x0a570, 0x05260, 0x0f263, 0x0d950, 0x05b57, 0x056a0, // 1960
    0x096d0, 0x04dd5, 0x04ad0, 0x0a4d0, 0x0d4d4, 0x0d250, 0x0d558, 0x0b540, 0x0b5a0, 0x195a6, // 1970
    0x095b0, 0x049b0, 0x0a974, 0x0a4b0, 0x0b27a, 0x06a50, 0x06d40, 0x0af46, 0x0ab60, 0x09570, // 1980
    0x04af5, 0x04970, 0x064b0, 0x074a3, 0x0ea50, 0x06b58, 0x05ac0, 0x0ab60, 0x096d5, 0x092e0, // 1990
    0x0c960, 0x0d954, 0x0d4a0, 0x0da50, 0x07552, 0x056a0, 0x0abb7, 0x025d0, 0x092d0, 0x0cab5, // 2000
    0x0a950, 0x0b4a0, 0x0baa4, 0x0ad50, 0x055d9, 0x04ba0, 0x0a5b0, 0x15176, 0x052b0, 0x0a930, // 2010
    0x07954, 0x06aa0, 0x0ad50, 0x05b52, 0x04b60, 0x0a6e6, 0x0a4e0, 0x0d260, 0x0ea65, 0x0d530, // 2020
    0x05aa0, 0x076a3, 0x096d0, 0x04afb, 0x04ad0, 0x0a4d0, 0x1d0b6, 0x0d250, 0x0d520, 0x0dd45, // 2030
    0x0b5a0, 0x056d0, 0x055b2, 0x049b0, 0x0a577, 0x0a4b0, 0x0aa50, 0x1b255, 0x06d20, 0x0ada0, // 2040
    0x14b63, 0x09370, 0x049f8, 0x04970, 0x064b0, 0x168a6, 0x0ea50, 0x06b20, 0x1a6c4, 0x0aae0, // 2050
    0x0a2e0, 0x0d2e3, 0x0c960, 0x0d557, 0x0d4a0, 0x0da50, 0x05d55, 0x056a0, 0x0a6d0, 0x055d4, // 2060
    0x052d0, 0x0a9b8, 0x0a950, 0x0b4a0, 0x0b6a6, 0x0ad50, 0x055a0, 0x0aba4, 0x0a5b0, 0x052b0, // 2070
    0x0b273, 0x06930, 0x07337, 0x06aa0, 0x0ad50, 0x14b55, 0x04b60, 0x0a570, 0x054e4, 0x0d160, // 2080
    0x0e968, 0x0d520, 0x0daa0, 0x16aa6, 0x056d0, 0x04ae0, 0x0a9d4, 0x0a2d0, 0x0d150, 0x0f252, // 2090
    0x0d520};                                                                                 // 2100

// FirstYear and LastYear bound the table: Table[0] belongs to 1900 and Table[200] to 2100, which
// is why the array holds 201 words.
constexpr int FirstYear = 1900;
constexpr int LastYear = 2100;

// Callers must check the year against FirstYear and LastYear first, because word itself does no
// range check.
quint32 word(int year)
{
    return Table[size_t(year - FirstYear)];
}

} // namespace

// fromSolar counts every offset from this date, so moving it without changing Table would shift
// all lunar dates.
QDate firstDay()
{
    return QDate(1900, 1, 31);
}

// fromSolar refuses dates after this one before any counting starts.
QDate lastDay()
{
    return QDate(2100, 12, 31);
}

int leapMonth(int year)
{
    if (year < FirstYear || year > LastYear)
        return 0;
    // The low four bits give the leap month, 1 to 12, or 0, and years outside the table also
    // report 0.
    return int(word(year) & 0xf);
}

int monthDays(int year, int month, bool leap)
{
    // Out-of-range years or months give 0 days rather than a guess, so yearDays of such a year
    // sums to 0.
    if (year < FirstYear || year > LastYear || month < 1 || month > 12)
        return 0;
    // A leap request counts only for the year's leap month and gives 0 for any other month; bit 16
    // then decides 30 against 29 days.
    if (leap)
        return leapMonth(year) == month ? ((word(year) & 0x10000) ? 30 : 29) : 0;
    // Month m is tested at bit 16 minus m: month 1 uses mask 0x8000 (bit 15) and month 12 uses
    // 0x10 (bit 4), so the nibble holding the leap month is never read as a month length.
    return (word(year) & (0x10000 >> month)) ? 30 : 29;
}

// Sums the twelve ordinary months and the leap month if there is one, which gives 348 to 390 days
// by construction: twelve months of 29 or 30 days, plus one optional month.
int yearDays(int year)
{
    int days = 0;
    for (int m = 1; m <= 12; ++m)
        days += monthDays(year, m);
    if (const int leap = leapMonth(year))
        days += monthDays(year, leap, true);
    return days;
}

// Returns a default Date with valid false for invalid or out-of-range dates. Otherwise it peels
// whole lunar years and then months off the day offset until the remainder fits inside one month.
Date fromSolar(const QDate &date)
{
    Date d;
    if (!date.isValid() || date < firstDay() || date > lastDay())
        return d;
    // Offset 0 is 1900-01-31 itself; for example, 1900-02-01 gives offset 1, which ends as day 2
    // of month 1.
    qint64 offset = firstDay().daysTo(date);
    int year = FirstYear;
    // Each pass removes a whole lunar year, so when the loop stops, offset is the zero-based day
    // index within year.
    while (year <= LastYear && offset >= yearDays(year)) {
        offset -= yearDays(year);
        ++year;
    }
    // Keeps the month walk below from reading a year beyond the table.
    if (year > LastYear)
        return d;
    const int leap = leapMonth(year);
    for (int m = 1; m <= 12; ++m) {
        // Months are walked in calendar order with the leap month directly after the ordinary
        // month of the same number; in a year whose leap month is 4 the order is 4, leap 4, 5.
        for (const bool isLeap : {false, true}) {
            if (isLeap && leap != m)
                continue;
            const int days = monthDays(year, m, isLeap);
            if (offset < days) {
                d.valid = true;
                d.year = year;
                d.month = m;
                // offset is zero-based within the month, so offset 0 is day 1 and offset 29 is day
                // 30.
                d.day = int(offset) + 1;
                d.leap = isLeap;
                return d;
            }
            offset -= days;
        }
    }
    return d;
}

QString monthName(int month, bool leap)
{
    static const QStringList names = {QStringLiteral("正"), QStringLiteral("二"), QStringLiteral("三"),
                                      QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                      QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                                      QStringLiteral("十"), QStringLiteral("冬"), QStringLiteral("腊")};
    // Returns an empty string for months outside 1..12; otherwise it joins the optional leap
    // prefix, the numeral and the month character, so (12, true) gives 闰腊月.
    if (month < 1 || month > 12)
        return {};
    return (leap ? QStringLiteral("闰") : QString()) + names[month - 1] + u'月';
}

QString dayName(int day)
{
    static const QStringList digits = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                       QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                       QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                                       QStringLiteral("十")};
    if (day < 1 || day > 30)
        return {};
    // Days 10, 20 and 30 are spelled out because the tens-and-units rule below would give 十十 for
    // 20 and 廿十 for 30; day 10 would come out as 初十 either way.
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    static const QStringList tens = {QStringLiteral("初"), QStringLiteral("十"), QStringLiteral("廿")};
    // The tens prefix comes from (day-1)/10 and the unit from (day-1)%10: day 23 gives indices 2
    // and 2, so 廿三, and day 15 gives 1 and 4, so 十五.
    return tens[(day - 1) / 10] + digits[(day - 1) % 10];
}

QString ganZhiYear(int year)
{
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    // The cycle is anchored so that year 4 gives index 0, and the double modulo keeps n in 0..59
    // for years below 4. For 2026, 2022 % 60 is 42, so the stem is 42 % 10 = 2 and the branch is
    // 42 % 12 = 6, giving 丙午.
    const int n = ((year - 4) % 60 + 60) % 60;
    return QString(stems[n % 10]) + branches[n % 12];
}

QString zodiac(int year)
{
    static const QString animals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");
    // Uses the same anchor as ganZhiYear, so the animal always matches the branch: 2026 gives 2022
    // % 12 = 6, which is 马.
    return QString(animals[((year - 4) % 12 + 12) % 12]);
}

QString text(const Date &d)
{
    // An invalid Date gives an empty string; otherwise 农历, the month name and the day name are
    // joined without separators.
    if (!d.valid)
        return {};
    return QStringLiteral("农历") + monthName(d.month, d.leap) + dayName(d.day);
}

// ---- solar terms ----------------------------------------------------------

QString termName(int index)
{
    static const QStringList names = {
        QStringLiteral("小寒"), QStringLiteral("大寒"), QStringLiteral("立春"), QStringLiteral("雨水"),
        QStringLiteral("惊蛰"), QStringLiteral("春分"), QStringLiteral("清明"), QStringLiteral("谷雨"),
        QStringLiteral("立夏"), QStringLiteral("小满"), QStringLiteral("芒种"), QStringLiteral("夏至"),
        QStringLiteral("小暑"), QStringLiteral("大暑"), QStringLiteral("立秋"), QStringLiteral("处暑"),
        QStringLiteral("白露"), QStringLiteral("秋分"), QStringLiteral("寒露"), QStringLiteral("霜降"),
        QStringLiteral("立冬"), QStringLiteral("小雪"), QStringLiteral("大雪"), QStringLiteral("冬至")};
    // QStringList::value returns an empty string for an index outside 0..23.
    return names.value(index);
}

namespace {

double normalise(double degrees)
{
    // std::fmod keeps the sign of its argument, so negative angles need 360 added: -30 gives 330.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// The sun's apparent longitude in degrees at a Julian day (low-precision
// solar theory, good to about 0.01 degree, a quarter of an hour).
double sunLongitude(double jd)
{
    // t is Julian centuries from J2000.0 (Julian day 2451545.0); l0 is the sun's mean longitude, m
    // its mean anomaly and c the equation of the centre, all polynomials in t.
    const double t = (jd - 2451545.0) / 36525.0;
    const double l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double m = qDegreesToRadians(357.52911 + 35999.05029 * t - 0.0001537 * t * t);
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(m)
                     + (0.019993 - 0.000101 * t) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
    // omega, the longitude of the moon's ascending node, feeds the combined nutation and
    // aberration correction in the return line, which turns the true longitude into the apparent
    // one.
    const double omega = qDegreesToRadians(125.04 - 1934.136 * t);
    return normalise(l0 + c - 0.00569 - 0.00478 * std::sin(omega));
}

} // namespace

// Gives the civil day, in Beijing time, on which the sun reaches the term's longitude, found by
// repeatedly correcting a Julian date; an index outside 0..23 gives an invalid QDate.
QDate termDate(int year, int index)
{
    if (index < 0 || index > 23)
        return {};
    // Terms are 15 degrees apart starting at 285 for 小寒, so index 5 (春分) gives 360, normalised to
    // 0, and index 23 (冬至) gives 630, normalised to 270.
    const double target = normalise(285.0 + 15.0 * index);
    // About the 6th of January plus a fortnight per term.
    double jd = double(QDate(year, 1, 6).toJulianDay()) - 0.5 + index * 15.2184;
    // Each pass moves jd by the longitude error converted to days at the mean rate of 360 degrees
    // per 365.2422 days. The loop stops once a step is under 1e-7 day, or after 50 passes.
    for (int i = 0; i < 50; ++i) {
        double diff = target - sunLongitude(jd);
        // Wraps the error into -180..180 so the search takes the short way round: with a target of
        // 0 and the sun at 359, diff is -359, which wraps to +1.
        diff = std::fmod(diff + 540.0, 360.0) - 180.0;
        const double step = diff * 365.2422 / 360.0;
        jd += step;
        if (std::abs(step) < 1e-7)
            break;
    }
    // Beijing time, UTC+8.
    const double local = jd + 8.0 / 24.0 + 0.5;
    // After the eight-hour shift, adding 0.5 turns the noon-based Julian date into the day number
    // QDate uses, and flooring keeps the whole day on which the moment falls.
    return QDate::fromJulianDay(qint64(std::floor(local)));
}

// Only the two terms of the date's own month are computed, each by a fresh termDate search, and
// the first match wins.
QString termOn(const QDate &date)
{
    if (!date.isValid())
        return {};
    // Two terms a month, the first of them about the 6th and the second the 21st.
    const int first = (date.month() - 1) * 2;
    for (const int index : {first, first + 1})
        if (termDate(date.year(), index) == date)
            return termName(index);
    return {};
}

QStringList festivalsOn(const QDate &date)
{
    // Collects the fixed Gregorian festivals first, then the Sunday-based ones, then the lunar
    // ones. A day in a leap lunar month, or outside the lunar table, gets only the Gregorian part.
    QStringList out;
    if (!date.isValid())
        return out;
    static const QHash<int, QString> solar = {
        {101, QStringLiteral("元旦")},   {214, QStringLiteral("情人节")},  {308, QStringLiteral("妇女节")},
        {312, QStringLiteral("植树节")}, {501, QStringLiteral("劳动节")},  {504, QStringLiteral("青年节")},
        {601, QStringLiteral("儿童节")}, {701, QStringLiteral("建党节")},  {801, QStringLiteral("建军节")},
        {910, QStringLiteral("教师节")}, {1001, QStringLiteral("国庆节")}, {1225, QStringLiteral("圣诞节")}};
    // Keys are the month times 100 plus the day, so 1 October gives 1001.
    if (const auto it = solar.constFind(date.month() * 100 + date.day()); it != solar.constEnd())
        out << *it;
    // Second Sunday of May, third Sunday of June.
    const int sundayOrdinal = (date.day() - 1) / 7 + 1;
    if (date.dayOfWeek() == 7 && date.month() == 5 && sundayOrdinal == 2)
        out << QStringLiteral("母亲节");
    if (date.dayOfWeek() == 7 && date.month() == 6 && sundayOrdinal == 3)
        out << QStringLiteral("父亲节");

    const Date d = fromSolar(date);
    if (!d.valid)
        return out;
    // Uses the same month*100+day keys, here for lunar months, so the 15th of the 8th month is
    // 815.
    static const QHash<int, QString> lunar = {
        {101, QStringLiteral("春节")},   {115, QStringLiteral("元宵节")}, {202, QStringLiteral("龙抬头")},
        {505, QStringLiteral("端午节")}, {707, QStringLiteral("七夕")},   {715, QStringLiteral("中元节")},
        {815, QStringLiteral("中秋节")}, {909, QStringLiteral("重阳节")}, {1208, QStringLiteral("腊八节")},
        {1223, QStringLiteral("小年")}};
    // Lunar festivals and 除夕 belong only to ordinary months, so the 5th day of a leap fifth month
    // gets none.
    if (!d.leap) {
        if (const auto it = lunar.constFind(d.month * 100 + d.day); it != lunar.constEnd())
            out << *it;
        // The last day of the twelfth month, be it the 29th or the 30th.
        if (d.month == 12 && d.day == monthDays(d.year, 12))
            out << QStringLiteral("除夕");
    }
    return out;
}

} // namespace Lunar
