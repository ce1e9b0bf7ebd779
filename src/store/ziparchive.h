#pragma once

#include <QString>
#include <QStringList>

// Zip archives with classic (PKWARE) password encryption.
namespace ZipArchive {
// Unpacks every file into folder, overwriting. False with error on failure.
bool extractAll(const QString &archive, const QString &password, const QString &folder,
                QString *error = nullptr);
// Writes the files of folder (recursively, paths relative to it) into a new
// archive, each entry encrypted with password. An existing archive is replaced.
bool createFromFolder(const QString &archive, const QString &password, const QString &folder,
                      QString *error = nullptr);
}
