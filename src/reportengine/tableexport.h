#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a list window hands the export: the texts it shows, and which
// columns hold amounts or dates so that a spreadsheet gets numbers and dates.
struct TableShape {
    enum class Kind { Text, Money, Date };
    QString title;
    QStringList notes; // lines under the title (account, date, ...)
    QStringList headings;
    QList<Kind> kinds; // per column; missing entries are text
    QList<QStringList> rows;
    // Lines after the rows (totals, balances), cells under the same columns.
    QList<QStringList> totals;

    Kind kindOf(int column) const { return column < kinds.size() ? kinds[column] : Kind::Text; }
};

namespace TableExport {
// CSV in UTF-8 with a byte order mark, so that a spreadsheet reads the
// Chinese texts right: the title, the headings, the rows, the totals.
// Amounts are plain numbers ("1234567.80"), whatever separators they showed.
bool writeCsv(const TableShape &table, const QString &path, QString *error = nullptr);
// A real .xlsx workbook: amounts as numbers shown as "#,##0.00", dates
// as dates, the title above and the totals below the table.
bool writeXlsx(const TableShape &table, const QString &path, QString *error = nullptr);
// By the file's extension: ".xlsx" gives a workbook, anything else CSV.
bool write(const TableShape &table, const QString &path, QString *error = nullptr);
// The CSV form of one field.
QString csvField(const QString &text);
} // namespace TableExport
