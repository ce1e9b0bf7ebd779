#pragma once

#include <QString>

// The technical side of database errors, for support: a log file beside the
// book (dunvell.log), rotated into dunvell.log.1 and .2 so that it never
// grows past a few hundred kilobytes.
namespace DbLog {
inline const QString FileName = QStringLiteral("dunvell.log");
constexpr qint64 MaxFileSize = 256 * 1024;
constexpr int KeptFiles = 2; // besides the current one

// Appends a time-stamped entry to the log in folder. Failures are ignored:
// the log must never become a second error.
void write(const QString &folder, const QString &text);
} // namespace DbLog
