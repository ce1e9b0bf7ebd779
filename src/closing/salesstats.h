#pragma once

#include <QDate>
#include <QString>

class Database;

// The sales-statistics table of a month-end close: customer_stats_xsybb is
// refilled from the period's sales lines and copied to a table of its own.
namespace SalesStats {
// customer_yjxsybb_<Ys>#<Ms>#<Ds>_<Ye>#<Me>#<De>
QString tableName(const QDate &start, const QDate &end);
// The name quoted for SQL ('#' is not a plain identifier character).
QString quoted(const QString &table);
void build(Database &db, const QDate &start, const QDate &end);
} // namespace SalesStats
