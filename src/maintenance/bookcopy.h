#pragma once

#include <QString>

// Copies of SQLite books that are consistent while the program has them open.
namespace BookCopy {
// True when the file starts with the SQLite header, read through SQLite, so
// that asking about a book open in this process keeps its locks.
bool isBook(const QString &path);
// Copies the committed state of the book at from (write-ahead log included)
// into a new single file at to, through SQLite's backup API.
bool copy(const QString &from, const QString &to, QString *error = nullptr);
// Files that belong to an open book and are never copied on their own.
bool isCompanionFile(const QString &fileName);
} // namespace BookCopy
