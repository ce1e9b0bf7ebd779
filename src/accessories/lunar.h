#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The Chinese calendar for the perpetual calendar: lunar dates from the
// published 1900-2100 month table, the 24 solar terms from the sun's
// apparent longitude (Beijing time), and the main festivals.
namespace Lunar {

struct Date {
    bool valid = false;
    int year = 0;  // the lunar year, numbered as the Gregorian year it starts in
    int month = 0; // 1-12
    int day = 0;   // 1-30
    bool leap = false;
};

QDate firstDay(); // 1900-01-31, 正月初一 of 1900
QDate lastDay();  // 2100-12-31
Date fromSolar(const QDate &date);

int leapMonth(int year); // 0 when the year has none
int monthDays(int year, int month, bool leap = false);
int yearDays(int year);

QString monthName(int month, bool leap); // "正月", "闰二月", "冬月", "腊月"
QString dayName(int day);                // "初一", "十五", "廿三", "三十"
QString ganZhiYear(int year);            // "丙午"
QString zodiac(int year);                // "马"
// "农历十月廿三" style text of a date, empty outside the table.
QString text(const Date &d);

// Solar terms in the order of a Gregorian year: 0 小寒 ... 23 冬至.
QString termName(int index);
QDate termDate(int year, int index);
QString termOn(const QDate &date); // empty when no term falls on the day

// Festivals of the day, Gregorian and lunar, in that order.
QStringList festivalsOn(const QDate &date);

} // namespace Lunar
