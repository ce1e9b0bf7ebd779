#pragma once

#include <QDate>
#include <QString>

#include "store/money.h"

class Database;
struct AppState;

// The settings the main window reads when it is first shown.
struct MainSettings {
    QString companyName;
    QString logoExt; // ".bmp", ".png", ... or empty
    bool logoTransparent = false;
    Money receivableLimit;  // ysksx
    Money payableLimit;     // yfksx
    bool maximised = true;  // winstate; a missing row counts as maximised
    bool booksOpen = false; // createion is 1: the opening link is hidden
    QString keptApartExpenseId = QStringLiteral("9527");
    QDate periodStart;

    static MainSettings read(const Database &db, const QDate &today);
    // Copies what the rest of the program reads from the main window's memory.
    void applyTo(AppState &state) const;
};

namespace MainWindowState {
// The first day of the open period, the one rule for the closes and the
// reports: lastjc; before the first close opendate (whatever separator it was
// written with), else today, or the earliest voucher's date when earlier.
QDate periodStart(const Database &db, const QDate &today);
// Stores winstate "1"/"0". The row is added when the book lacks it, so that
// the state the user left is kept.
void store(Database &db, bool maximised);
} // namespace MainWindowState
