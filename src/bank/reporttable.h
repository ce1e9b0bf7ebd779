#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "reportengine/tableexport.h"

// A printable table in its plainest shape: what a report engine, a preview
// or an export needs from a statement.
struct ReportTable {
    QString title;
    QStringList subtitle; // lines under the title (account, date, ...)
    QStringList headings;
    QList<QStringList> rows;
    QList<QStringList> totals;
    // Tab-separated text of the whole table, for checks and the clipboard.
    QString toText() const;
    // For printing and export; the subtitle lines become the notes.
    TableShape shape(const QList<TableShape::Kind> &kinds) const;
};
