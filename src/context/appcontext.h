#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "store/money.h"
#include "context/rights.h"
#include "context/session.h"

class ClockSetter;
class DataModule;
class Database;
class Dialogs;
class Pickers;

// What the main window holds in memory while the program runs.
struct AppState {
    CurrentUser user;
    Rights rights;
    bool noDataMode = false;
    QString companyName;
    Money receivableLimit;                               // ysksx
    Money payableLimit;                                  // yfksx
    QString keptApartExpenseId = QStringLiteral("9527"); // kjkmID_yhje
    QDate periodStart;
    int dateGapDays = 3;
    bool maximised = true;
    qint64 deskId = 0; // this program's entry in the list of desks on the book
};

// The services a window is handed by its opener.
struct AppContext {
    DataModule *dm = nullptr;
    Dialogs *dialogs = nullptr;
    AppState *state = nullptr;
    ClockSetter *clock = nullptr;
    Pickers *pickers = nullptr;
    // Today's date; tests replace it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    Database &db() const;
};
