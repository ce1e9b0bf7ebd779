#pragma once

#include <QString>

// Names and passwords of the files in the data folder.
namespace Files {
inline const QString MainBook = QStringLiteral("data.dat");
inline const QString ServerBook = QStringLiteral("sdata.dat");
inline const QString InterfaceArchive = QStringLiteral("interface.rez");
inline const QString InterfacePassword = QStringLiteral("qelvomtrp_kdn5816rine");
// Kept for the backup archive; SQLite books themselves carry no password.
inline const QString DataPassword = QStringLiteral("qelvomtrp_kdn5816fu");
} // namespace Files
