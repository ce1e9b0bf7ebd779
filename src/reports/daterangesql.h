#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

// A condition with its bound values.
struct SqlCondition {
    QString sql;
    QVariantList params;
};

// Rows whose date text in `column` falls in [start, end] by datevalue().
// Dates are texts ("2024-3-5"), so a plain index on the column cannot answer
// datevalue(...) between; the condition therefore starts with text ranges on
// the column that an ordinary index serves (the years, or the month prefixes
// "2024-3" followed by a non-digit, plus the few ranges where a text written
// with another separator or with leading zeros could lie) and only then
// checks datevalue() on the rows those ranges give. The ranges are a superset
// of the matching rows, so the result is exactly the datevalue() result.
// The ranges are disjoint; each is one seek in the index.
SqlCondition dateRangeCondition(const QString &table, const QString &column, const QDate &start,
                                const QDate &end);

// The same rows as a select of their rowids (column "k"), in no order.
SqlCondition dateRangeRowids(const QString &table, const QString &column, const QDate &start,
                             const QDate &end);
