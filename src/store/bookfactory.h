#pragma once

#include <QString>

// Creates the delivered book: data.dat with every table and its first rows,
// and sdata.dat. Existing files are never overwritten.
namespace BookFactory {
// Returns false with error filled on failure; true when the file exists already.
bool createMainBook(const QString &path, QString *error = nullptr);
bool createServerBook(const QString &path, QString *error = nullptr);
// Both files in a folder (created when missing).
bool createDataFolder(const QString &folder, QString *error = nullptr);
} // namespace BookFactory
