#pragma once

#include <QString>

#include "store/money.h"

class Database;

// What the settings window "系统设置" edits, read and written as one.
struct SystemSettings {
    QString companyName;
    QString address;
    QString phone;
    QString backupPath;      // with its trailing "/", or empty
    int compressChoice = -1; // 0..3, -1 when nothing is chosen
    Money receivableLimit;   // ysksx
    Money payableLimit;      // yfksx
    int keptBackups = 7;     // backupkeep
    bool logoTransparent = false;
    QString logoExt;

    static SystemSettings load(const Database &db);
    // Everything the window saves on closing, in one transaction.
    void save(Database &db) const;
};

namespace CompanyLogo {
// logo_trans "1" or "0", at each click.
void setTransparent(Database &db, bool transparent);
// Copies picture to <data folder>/logo + its extension (lower case, with the
// dot) and stores the extension in logo_ext. False with error when the copy
// fails; logo_ext then still names the chosen extension.
bool change(Database &db, const QString &dataFolder, const QString &picture, QString *error = nullptr);
QString path(const QString &dataFolder, const QString &ext);
} // namespace CompanyLogo
