#pragma once

#include <QString>

class Database;

// fensum(x): the exact sum of x in whole fen (each value rounded to the fen,
// half away from zero, as round(x*100) does), as an integer. One registered
// aggregate instead of cast(round(x*100) as integer) per row, so that summing
// a large ledger costs little more than the engine's own sum().
namespace FenSum {
// Registers fensum() on the connection when it is not there yet; false when
// it cannot be (the caller then sums with the SQL expression).
bool ensure(const Database &db);
// "fensum(<column>)", or the SQL expression when the function is missing.
QString of(const QString &column, bool registered);
} // namespace FenSum
