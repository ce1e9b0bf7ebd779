#pragma once

#include <QDate>
#include <QString>

namespace Dates {
// The short date text every stored date uses: "yyyy-M-d".
QString toText(const QDate &date);
// The run of non-digits after the first group of digits ("/" for "2007/3/5"),
// or "error" when the text has none or it reaches the end.
QString separatorOf(const QString &text);
// Reads a stored date back: its separator is replaced by "-" and the text
// parsed as "yyyy-M-d". Invalid date when it cannot be read. This is the only
// reader of stored dates; datevalue() in SQL uses it too.
QDate readStored(const QString &text);
// The same on UTF-8 bytes, without allocating; false when not a date.
bool readStored(const char *text, qsizetype size, int &year, int &month, int &day);
// A date as a person types it: any stored form ("2026-3-5", "2026/03/05")
// or eight digits ("20260305"). Invalid date otherwise.
QDate readTyped(const QString &text);
// Today's date as the title bar shows it: "mm月dd日，yyyy年".
QString titleText(const QDate &date);
} // namespace Dates
