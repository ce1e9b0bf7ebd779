#include "reports/daterangesql.h"

#include <QList>
#include <utility>

#include "store/datevalue.h"

namespace {

using Range = std::pair<QString, QString>; // [from, to)

// The first text after every text that starts with prefix.
QString after(const QString &prefix)
{
    QString s = prefix;
    s.back() = QChar(s.back().unicode() + 1);
    return s;
}

// Texts that are prefix followed by a non-digit or nothing.
void prefixThenNonDigit(QList<Range> &out, const QString &prefix)
{
    out << Range{prefix, prefix + u'0'} << Range{prefix + u':', after(prefix)};
}

void partialYear(QList<Range> &out, int year, int fromMonth, int toMonth)
{
    const QString y = QString::number(year);
    // The year followed by anything but "-": other separators, bare years.
    out << Range{y, y + u'-'} << Range{y + u'.', after(y)};
    const QString yd = y + u'-';
    // "-" then a non-digit (a longer separator), or a month with leading zeros.
    out << Range{yd, yd + u'0'} << Range{yd + u':', after(yd)} << Range{yd + u'0', yd + u'1'};
    for (int m = fromMonth; m <= toMonth; ++m)
        prefixThenNonDigit(out, yd + QString::number(m));
}

// The key of a journal: SQLite's rowid under its own name, which PostgreSQL
// has as well.
QString keyOf(const QString &table)
{
    if (table == u"customer_lc")
        return QStringLiteral("编号");
    if (table == u"customer_lsz_xj" || table == u"customer_lsz_bank")
        return QStringLiteral("帐款编号");
    return QStringLiteral("rowid");
}

// Above every text a date can start with; a text, as both engines compare
// texts with texts by their bytes.
QString aboveAllTexts()
{
    static const char32_t highest[] = {0x10FFFF, 0x10FFFF, 0x10FFFF, 0x10FFFF};
    return QString::fromUcs4(highest, 4);
}

} // namespace

SqlCondition dateRangeRowids(const QString &table, const QString &column, const QDate &start,
                             const QDate &end)
{
    SqlCondition c;
    const QString exact = QStringLiteral("datevalue(%1) between ? and ?").arg(column);
    const QVariantList exactParams{dateSerial(start), dateSerial(end)};
    if (!start.isValid() || !end.isValid() || start > end || start.year() < 1000 || end.year() > 9998) {
        c.sql = QStringLiteral("select %1 as k from %2 where %3").arg(keyOf(table), table, exact);
        c.params = exactParams;
        return c;
    }
    QList<Range> ranges;
    // Texts that do not start with a digit.
    ranges << Range{QString(), QStringLiteral("0")} << Range{QStringLiteral(":"), QString()};
    int fullFrom = -1;
    auto flushFull = [&](int toYear) {
        if (fullFrom >= 0)
            ranges << Range{QString::number(fullFrom), QString::number(toYear + 1)};
        fullFrom = -1;
    };
    for (int y = start.year(); y <= end.year(); ++y) {
        const int fromMonth = y == start.year() ? start.month() : 1;
        const int toMonth = y == end.year() ? end.month() : 12;
        if (fromMonth == 1 && toMonth == 12) {
            if (fullFrom < 0)
                fullFrom = y;
            continue;
        }
        flushFull(y - 1);
        partialYear(ranges, y, fromMonth, toMonth);
    }
    flushFull(end.year());

    // One select per range, each read from the index alone (the text and
    // the rowid are both in it); with "or" the planner may prefer reading
    // the table in rowid order.
    QStringList arms;
    const QString select = QStringLiteral("select %1 as k from %2 where ").arg(keyOf(table), table);
    for (const Range &r : ranges) {
        // Both ends bounded, or the planner reads a one-sided range in rowid
        // order through the table.
        arms << select + QStringLiteral("%1 >= ? and %1 < ? and %2").arg(column, exact);
        c.params << (r.first.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(r.first))
                 << (r.second.isEmpty() ? aboveAllTexts() : r.second);
        c.params += exactParams;
    }
    c.sql = arms.join(QStringLiteral(" union all "));
    return c;
}

SqlCondition dateRangeCondition(const QString &table, const QString &column, const QDate &start,
                                const QDate &end)
{
    SqlCondition c = dateRangeRowids(table, column, start, end);
    c.sql = QStringLiteral("%1 in (%2)").arg(keyOf(table), c.sql);
    return c;
}
