#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "closing/snapshots.h"

class Database;
class Dialogs;

// The month-end close: its checks, then everything it records in one
// transaction (snapshots, the sales-statistics copy, the list row, lastjc,
// jccount). It changes no journal row.
class MonthClose {
public:
    static constexpr int MaxCloses = 12;

    struct Input {
        QString monthName;
        QString endText; // the closing date as typed
        QDate periodStart;
        QString keptApartExpenseId = QStringLiteral("9527");
    };
    struct Result {
        bool done = false;
        QDate end;
        QDate newPeriodStart;
    };

    MonthClose(Database &db, Dialogs &dialogs) : db_(db), dialogs_(dialogs) {}

    // "本月开始": lastjc, else opendate (or the earliest voucher's date when
    // that is earlier), else today.
    static QDate periodStart(const Database &db, const QDate &today);
    // The closing date of a typed text; invalid when it is none.
    static QDate readDate(const QString &text);

    // The checks in their order, the confirmation, then the close. Every
    // refusal is one message; nothing is written then.
    Result run(const Input &input);
    // The writes alone (tests and benchmarks).
    MonthSnapshots close(const QString &name, const QDate &start, const QDate &end,
                         const QString &keptApartExpenseId);

    // Called once the user has confirmed, before anything is written.
    std::function<void()> onBegin;
    // Called once per asset-statement row with the rows done and in all,
    // inside the transaction: it may move a gauge, but must neither wait nor
    // process events.
    std::function<void(int done, int total)> onStep;
    // Test hook: runs inside the transaction after every part of the close.
    std::function<void(const char *part)> afterPart;

private:
    bool check(const Input &input, QDate &end, int &newCount);
    void part(const char *name)
    {
        if (afterPart)
            afterPart(name);
    }

    Database &db_;
    Dialogs &dialogs_;
};
