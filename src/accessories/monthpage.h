#pragma once

#include <QDate>
#include <QString>

// The perpetual calendar's month as HTML, poured into the page that comes
// with data/misc.rez. The page marks the places with comments:
// <!--wnl:title--> the month's heading, <!--wnl:grid--> the month grid,
// <!--wnl:detail--> the picked day in words. A page without them is shown as it is.
namespace MonthPage {
// Day links in the grid are "day:yyyy-MM-dd".
QString dayLink(const QDate &date);
QDate dateOfLink(const QString &link); // invalid when not a day link

QString title(int year, int month);
QString grid(int year, int month, const QDate &today, const QDate &picked);
QString detail(const QDate &date);
QString render(const QString &page, int year, int month, const QDate &today, const QDate &picked);
} // namespace MonthPage
