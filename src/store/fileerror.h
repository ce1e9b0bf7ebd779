#pragma once

#include <QString>

// What the file system said, as a short Chinese clause for a message
// ("磁盘空间已满"); the system's own text belongs in the log.
namespace FileError {
QString reason(int errnum);
// The reason in parentheses, to follow a sentence's object; empty for 0.
QString because(int errnum);
// True for the errors of a full disk or an exhausted quota.
bool isDiskFull(int errnum);
// errno as the log shows it: "No space left on device (28)".
QString technical(int errnum);
} // namespace FileError
