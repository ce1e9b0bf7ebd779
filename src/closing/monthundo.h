#pragma once

#include <QDate>
#include <QString>
#include <optional>

class Database;
class Dialogs;

// Takes back the latest month-end close. A close changes no journal row, so
// removing what it recorded and putting back what it overwrote (kept by
// CloseStash) restores the book exactly: its list row, its snapshot row, its
// sales-statistics table, the partner balances, lastjc, jccount and the period.
namespace MonthUndo {
struct Latest {
    qint64 key = 0; // 编号
    QString name;
    QString startText;
    QString endText;
    QString table;
};
std::optional<Latest> latest(const Database &db);

struct Result {
    bool done = false;
    QDate periodStart; // the undone period's first day
};
// Asks first; "没有可以撤消的月结算。" when there is none.
Result run(Database &db, Dialogs &dialogs);
// The writes alone, in one transaction.
QDate undo(Database &db, const Latest &close);
} // namespace MonthUndo
