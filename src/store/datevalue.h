#pragma once

#include <QDate>
#include <QString>

struct sqlite3;

// Stored dates are texts "yyyy-M-d"; an older book may use another separator.
// Parses year, month and day from the first three digit groups.
QDate parseStoredDate(const QString &text);
// The day number datevalue() gives for a date (days since 1899-12-30).
qint64 dateSerial(const QDate &date);
// Registers the deterministic SQL function datevalue(text) on a connection:
// the day number of the date, or NULL when the text holds no valid date.
bool registerDateValue(sqlite3 *db);
