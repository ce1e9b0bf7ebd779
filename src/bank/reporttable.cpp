/*
 * Joins title, subtitle lines, headings, rows and totals into text: cells tab-separated, one line
 * each.
 */
#include "bank/reporttable.h"

QString ReportTable::toText() const
{
    QStringList lines{title};
    lines << subtitle;
    lines << headings.join(u'\t');
    for (const QStringList &r : rows)
        lines << r.join(u'\t');
    for (const QStringList &r : totals)
        lines << r.join(u'\t');
    return lines.join(u'\n');
}
