/*
 * Builds the calendar's HTML: render copies the page and replaces its three placeholder comments
 * with the escaped month title, the grid table and the escaped text of the picked day. The grid
 * and the detail text draw on Lunar for lunar dates, terms and festivals. Each grid cell links to
 * its day with a day: URL, which dateOfLink turns back into a date. noteFor chooses the one short
 * line shown under each day number.
 */
#include "accessories/monthpage.h"

#include "accessories/lunar.h"

namespace MonthPage {

namespace {
const QString Weekdays = QStringLiteral("日一二三四五六");

// What the cell shows under the day: a festival, else a solar term, else the
// lunar day (the month's name on its first day).
struct Note {
    QString text;
    QString kind; // "festival", "term" or "lunar"
};

// A festival beats a term, which beats the lunar day. Only the first festival fits in the cell,
// and dates outside the lunar table give an empty Note.
Note noteFor(const QDate &date)
{
    const QStringList festivals = Lunar::festivalsOn(date);
    if (!festivals.isEmpty())
        return {festivals.first(), QStringLiteral("festival")};
    const QString term = Lunar::termOn(date);
    if (!term.isEmpty())
        return {term, QStringLiteral("term")};
    const Lunar::Date l = Lunar::fromSolar(date);
    if (!l.valid)
        return {};
    // On day 1 the month name replaces the day, so the first of a leap second month shows 闰二月.
    return {l.day == 1 ? Lunar::monthName(l.month, l.leap) : Lunar::dayName(l.day), QStringLiteral("lunar")};
}
} // namespace

QString dayLink(const QDate &date)
{
    return QStringLiteral("day:") + date.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate dateOfLink(const QString &link)
{
    if (!link.startsWith(QStringLiteral("day:")))
        return {};
    // mid(4) drops the four characters of day:, and a malformed remainder makes QDate::fromString
    // return an invalid date.
    return QDate::fromString(link.mid(4), QStringLiteral("yyyy-MM-dd"));
}

QString title(int year, int month)
{
    QString t = QStringLiteral("%1年%2月").arg(year).arg(month);
    const QDate first(year, month, 1);
    const auto name = [](const Lunar::Date &l) {
        return QStringLiteral("%1年（%2年）").arg(Lunar::ganZhiYear(l.year), Lunar::zodiac(l.year));
    };
    // A month around 春节 lies in two lunar years.
    const Lunar::Date a = Lunar::fromSolar(first);
    // a is the lunar date of the month's first day and b that of its last. If both fall in the
    // same lunar year, only b's year is named; if b is not valid, no lunar part is added.
    const Lunar::Date b = Lunar::fromSolar(first.addDays(first.daysInMonth() - 1));
    if (a.valid && b.valid && a.year != b.year)
        t += QStringLiteral("　农历") + name(a) + u'／' + name(b);
    else if (b.valid)
        t += QStringLiteral("　农历") + name(b);
    return t;
}

QString grid(int year, int month, const QDate &today, const QDate &picked)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    QString html = QStringLiteral("<table class=\"grid\" width=\"100%\" cellspacing=\"1\" cellpadding=\"2\" "
                                  "bgcolor=\"#a9c0e0\"><tr>");
    for (int i = 0; i < 7; ++i)
        html += QStringLiteral("<th class=\"%1\" bgcolor=\"#dce8f8\">%2</th>")
                    .arg(i == 0 || i == 6 ? QStringLiteral("weekend") : QStringLiteral("week"))
                    .arg(Weekdays[i]);
    html += QStringLiteral("</tr>");
    // Weeks start on Sunday.
    QDate day = first.addDays(-(first.dayOfWeek() % 7));
    // The grid always has six rows of seven, starting from the Sunday on or before the 1st.
    // dayOfWeek % 7 maps Sunday's 7 to 0, so a month starting on a Wednesday (3) begins three days
    // back, and 42 cells cover any month.
    for (int row = 0; row < 6; ++row) {
        html += QStringLiteral("<tr>");
        for (int col = 0; col < 7; ++col, day = day.addDays(1)) {
            const bool inMonth = day.month() == month;
            QString cls = inMonth ? QStringLiteral("day") : QStringLiteral("other");
            QString bg = QStringLiteral("#ffffff");
            if (day == picked && inMonth) {
                cls += QStringLiteral(" picked");
                bg = QStringLiteral("#dce8f8");
            }
            // today is checked after picked, so its colour wins when both fall on one cell. today
            // is marked even in a neighbouring month, picked only inside the month.
            if (day == today) {
                cls += QStringLiteral(" today");
                bg = QStringLiteral("#ffe9a8");
            }
            const Note note = noteFor(day);
            const bool weekend = col == 0 || col == 6;
            // The first arg fills %1 to %4 together, then day.day() fills %5 and the last call
            // fills %6 and %7, since each arg replaces the lowest markers left. Only the note text
            // needs escaping; the rest comes from fixed strings and dates.
            html += QStringLiteral("<td class=\"%1\" bgcolor=\"%2\" align=\"center\" valign=\"middle\" "
                                   "width=\"14%\"><a href=\"%3\"><span class=\"%4\">%5</span><br/>"
                                   "<span class=\"%6\">%7</span></a></td>")
                        .arg(cls, bg, dayLink(day),
                             !inMonth  ? QStringLiteral("num dim")
                             : weekend ? QStringLiteral("num weekend")
                                       : QStringLiteral("num"))
                        .arg(day.day())
                        .arg(inMonth ? note.kind : QStringLiteral("dim"), note.text.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

QString detail(const QDate &date)
{
    if (!date.isValid())
        return {};
    QString text = QStringLiteral("%1年%2月%3日　星期%4")
                       .arg(date.year())
                       .arg(date.month())
                       .arg(date.day())
                       .arg(Weekdays[date.dayOfWeek() % 7]);
    const Lunar::Date l = Lunar::fromSolar(date);
    if (l.valid)
        text += QStringLiteral("　%1　%2年（%3年）")
                    .arg(Lunar::text(l), Lunar::ganZhiYear(l.year), Lunar::zodiac(l.year));
    QStringList marks = Lunar::festivalsOn(date);
    const QString term = Lunar::termOn(date);
    if (!term.isEmpty())
        marks << term;
    if (!marks.isEmpty())
        text += QStringLiteral("　") + marks.join(QStringLiteral("、"));
    // The whole line is escaped here, which is why render inserts it as it stands.
    return text.toHtmlEscaped();
}

QString render(const QString &page, int year, int month, const QDate &today, const QDate &picked)
{
    QString html = page;
    // Each placeholder is replaced wherever it occurs, and a missing one leaves the page
    // unchanged. Only the grid goes in unescaped, because it is markup.
    html.replace(QStringLiteral("<!--wnl:title-->"), title(year, month).toHtmlEscaped());
    html.replace(QStringLiteral("<!--wnl:grid-->"), grid(year, month, today, picked));
    html.replace(QStringLiteral("<!--wnl:detail-->"), detail(picked));
    return html;
}

} // namespace MonthPage
