/*
 * Exports a table shape as CSV or as an xlsx workbook, chosen by write from the file's extension.
 * Both writers put out the title when there is one, then the notes, headings, rows and totals, and
 * both look up each column with kindOf: money cells that parse as amounts become plain numbers,
 * and in the workbook valid dates become dates, while every other cell stays text. Each writer
 * asks OpenBooks::refused about the path first and writes to a file beside the target, which takes
 * the target's place only at the end.
 */
#include "reportengine/tableexport.h"

#include <QFile>
#include <QSaveFile>
#include <xlsxwriter.h>

#include "common/amounts.h"
#include "store/datevalue.h"
#include "store/money.h"
#include "store/openbooks.h"

QString TableExport::csvField(const QString &text)
{
    // A field needs quotes only when it holds a comma, a double quote, a carriage return or a line
    // feed.
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (QChar c : text)
        quote = quote || special.contains(c);
    // A leading = + - @ (or a tab or carriage return before one) would make a
    // spreadsheet run the cell as a formula.
    QString t = text;
    // The apostrophe goes in before quoting, so "=a,b" comes out as "'=a,b" inside quotes, and
    // "-5" as '-5.
    if (!t.isEmpty() && QStringLiteral("=+-@\t\r").contains(t.front()))
        t.prepend(u'\'');
    if (!quote)
        return t;
    // Inner quotes are doubled: a"b becomes "a""b".
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

namespace {

QString csvCell(const TableShape &t, int column, const QString &text)
{
    // A money cell that does not parse as an amount is written like any other text field.
    if (t.kindOf(column) == TableShape::Kind::Money) {
        if (const auto m = Amounts::parseEntered(text))
            return m->toTwoDecimals();
    }
    return TableExport::csvField(text);
}

QString csvLine(const TableShape &t, const QStringList &cells, bool typed)
{
    QStringList out;
    for (int i = 0; i < cells.size(); ++i)
        out << (typed ? csvCell(t, i, cells[i]) : TableExport::csvField(cells[i]));
    return out.join(u',');
}

} // namespace

bool TableExport::writeCsv(const TableShape &t, const QString &path, QString *error)
{
    if (OpenBooks::refused(path, error))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QStringList lines;
    if (!t.title.isEmpty())
        lines << csvField(t.title);
    for (const QString &n : t.notes)
        lines << csvField(n);
    lines << csvLine(t, t.headings, false);
    for (const QStringList &r : t.rows)
        lines << csvLine(t, r, true);
    for (const QStringList &r : t.totals)
        lines << csvLine(t, r, true);
    QByteArray bytes("\xEF\xBB\xBF");
    // Lines are joined with CRLF and the last line gets one as well.
    bytes += lines.join(QStringLiteral("\r\n")).toUtf8();
    bytes += "\r\n";
    file.write(bytes);
    // commit also fails when an earlier write into the save file failed.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool TableExport::writeXlsx(const TableShape &t, const QString &path, QString *error)
{
    if (OpenBooks::refused(path, error))
        return false;
    // libxlsxwriter writes the whole file at close; a temporary name beside
    // the target keeps a failed export from leaving half a workbook behind.
    const QString temp = path + QStringLiteral(".part");
    // A leftover ".part" from an earlier run is removed so the new workbook starts from nothing.
    QFile::remove(temp);
    // encodeName gives the file name in the local 8-bit encoding that the C library opens.
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook *wb = workbook_new(tempName.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("无法创建文件");
        return false;
    }
    // The formats belong to the workbook and are written and freed with it at workbook_close.
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *titleFmt = workbook_add_format(wb);
    format_set_bold(titleFmt);
    format_set_font_size(titleFmt, 12);
    lxw_format *headFmt = workbook_add_format(wb);
    format_set_bold(headFmt);
    format_set_bottom(headFmt, LXW_BORDER_THIN);
    lxw_format *moneyFmt = workbook_add_format(wb);
    format_set_num_format(moneyFmt, "#,##0.00");
    lxw_format *dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "yyyy-m-d");
    lxw_format *totalFmt = workbook_add_format(wb);
    format_set_bold(totalFmt);
    lxw_format *totalMoneyFmt = workbook_add_format(wb);
    format_set_bold(totalMoneyFmt);
    format_set_num_format(totalMoneyFmt, "#,##0.00");

    lxw_row_t row = 0;
    if (!t.title.isEmpty()) {
        worksheet_write_string(ws, row++, 0, t.title.toUtf8().constData(), titleFmt);
    }
    for (const QString &n : t.notes)
        worksheet_write_string(ws, row++, 0, n.toUtf8().constData(), nullptr);
    for (int c = 0; c < t.headings.size(); ++c) {
        worksheet_write_string(ws, row, lxw_col_t(c), t.headings[c].toUtf8().constData(), headFmt);
        // Text columns get a width of 18 characters, money and date columns 12.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), t.kindOf(c) == TableShape::Kind::Text ? 18 : 12,
                             nullptr);
    }
    ++row;
    auto writeRow = [&](const QStringList &cells, bool total) {
        for (int c = 0; c < cells.size(); ++c) {
            const QString &text = cells[c];
            // Empty cells are skipped and stay blank in the sheet.
            if (text.isEmpty())
                continue;
            const TableShape::Kind kind = t.kindOf(c);
            if (kind == TableShape::Kind::Money) {
                if (const auto m = Amounts::parseEntered(text)) {
                    // Amounts go in as numbers so the sheet can add them; total rows use the bold
                    // variant of the money format.
                    worksheet_write_number(ws, row, lxw_col_t(c), m->toDouble(),
                                           total ? totalMoneyFmt : moneyFmt);
                    continue;
                }
            } else if (kind == TableShape::Kind::Date) {
                const QDate d = parseStoredDate(text);
                if (d.isValid()) {
                    // Zeroed so hour, minute and second stay 0 and the cell holds only a date.
                    lxw_datetime dt{};
                    dt.year = d.year();
                    dt.month = d.month();
                    dt.day = d.day();
                    worksheet_write_datetime(ws, row, lxw_col_t(c), &dt, dateFmt);
                    continue;
                }
            }
            // Cells that are text, or did not parse as money or date, go in as strings; total rows
            // are bold.
            worksheet_write_string(ws, row, lxw_col_t(c), text.toUtf8().constData(),
                                   total ? totalFmt : nullptr);
        }
        ++row;
    };
    for (const QStringList &r : t.rows)
        writeRow(r, false);
    for (const QStringList &r : t.totals)
        writeRow(r, true);
    // The workbook is written only here; on failure the partial temporary file is removed.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        QFile::remove(temp);
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the target is removed first.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("无法写入文件");
        return false;
    }
    return true;
}

bool TableExport::write(const TableShape &t, const QString &path, QString *error)
{
    // Case-insensitive: "A.XLSX" gives a workbook, while ".xls" or no extension gives CSV.
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return writeXlsx(t, path, error);
    return writeCsv(t, path, error);
}
