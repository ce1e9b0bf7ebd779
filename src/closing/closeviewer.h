#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "reportengine/tableexport.h"

class Database;

// A statement in plain table shape, ready for a screen, a printer or a file.
struct StatementTable {
    QString title;
    QStringList headings;
    QList<QStringList> rows;
    QStringList totals; // empty when the statement has no totals line
};

// The month-end closes that can be looked at: those of the open year and
// those kept in each year-end archive.
namespace CloseViewer {
struct Year {
    QString name; // "本年度" for the open year
    QString key;  // archive key; empty for the open year
};
struct Close {
    QString name;
    QString startText;
    QString endText;
    QString profitLoss; // stored snapshot texts
    QString assets;
};

QString currentYearName();
// The open year first, then the archived years in the order they were closed.
QList<Year> years(const Database &db);
QList<Close> closes(const Database &db, const Year &year);

// "损益表": 项目, 本期金额, 累计金额; the profit line is the totals line.
StatementTable profitLoss(const Close &close, const QString &company = QString());
// "资产表": 项目, 金额; 资产合计 and 负债合计 under their names, 净资产
// as the totals line, for closes stored either way.
StatementTable assets(const Close &close, const QString &company = QString());
// For printing and export: the item column as text, the others as amounts.
TableShape shapeOf(const StatementTable &table);
} // namespace CloseViewer
