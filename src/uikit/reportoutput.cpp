/*
 * Sends report documents to the default printer, to PDF or to a table file, and runs the print
 * preview. ReportOutput routes all of this through current(), a PrintOutput that is either the one
 * installed with set() or a built-in static one, so the printer check, the file dialog and the
 * preview can be replaced together. Results and errors reach the user as Dialogs messages, and
 * file names are built from the document's title and cleaned of unusable characters first.
 */
#include "uikit/reportoutput.h"

#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "common/dialogs.h"
#include "reportengine/reportpaint.h"
#include "uikit/tfmprintview.h"

bool PrintOutput::hasPrinter()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool PrintOutput::print(const ReportDocument &doc, QWidget *)
{
    // With full page set, ReportPaint's page layout, not the printer's margins, places the
    // content.
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setDocName(doc.title);
    printer.setFullPage(true);
    printer.setPageLayout(ReportPaint::pageLayout(doc));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Painting is scaled from millimetres: at 600 dpi, 600 / 25.4 ≈ 23.6 dots per mm.
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int i = 0; i < doc.pages.size(); ++i) {
        // newPage is called only between pages, so a one-page report prints one sheet. A document
        // with no pages only begins and ends the painter.
        if (i > 0 && !printer.newPage())
            return false;
        ReportPaint::paintPage(painter, doc.pages[i], dotsPerMm);
    }
    return painter.end();
}

QString PrintOutput::saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                                  const QString &filter)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileDialog::getSaveFileName(parent, caption, QDir(folder).filePath(suggested), filter);
}

void PrintOutput::runPreview(Tfmprintview &preview)
{
    // The preview is modal; this returns when it closes.
    preview.exec();
}

namespace {
PrintOutput *installed = nullptr;

QString safeFileName(QString name)
{
    // Characters Windows forbids in file names, and control characters, become underscores, so
    // "a/b:c" becomes "a_b_c". An empty result falls back to a default name, and a long one is cut
    // to 80 characters.
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (bad.contains(c) || c.unicode() < 32)
            c = u'_';
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("报表") : name.left(80);
}
} // namespace

PrintOutput &ReportOutput::current()
{
    static PrintOutput real;
    // Calling set(nullptr) returns to the built-in output.
    return installed ? *installed : real;
}

void ReportOutput::set(PrintOutput *output)
{
    installed = output;
}

bool ReportOutput::savePdf(const ReportDocument &doc, Dialogs &dialogs, QWidget *parent)
{
    QString path = current().saveFileName(parent, QStringLiteral("保存为PDF"),
                                          safeFileName(doc.fileName.isEmpty() ? doc.title : doc.fileName)
                                              + QStringLiteral(".pdf"),
                                          QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return false;
    // Adds the extension when the user typed a name without it.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    if (!ReportPaint::writePdf(doc, path, &error)) {
        dialogs.message(QStringLiteral("无法保存PDF文件：") + error);
        return false;
    }
    dialogs.message(QStringLiteral("已保存为PDF文件：") + QDir::toNativeSeparators(path));
    return true;
}

bool ReportOutput::printOrPdf(const ReportDocument &doc, Dialogs &dialogs, QWidget *parent)
{
    PrintOutput &out = current();
    if (!out.hasPrinter()) {
        dialogs.message(NoPrinter);
        // Without a default printer, the user is told so and offered the PDF route instead.
        return savePdf(doc, dialogs, parent);
    }
    if (!out.print(doc, parent)) {
        dialogs.message(PrintFailed);
        return false;
    }
    return true;
}

bool ReportOutput::exportTable(const TableShape &table, Dialogs &dialogs, QWidget *parent)
{
    const QString xlsx = QStringLiteral("Excel 工作簿 (*.xlsx)");
    const QString csv = QStringLiteral("CSV 文件 (*.csv)");
    QString path = current().saveFileName(parent, QStringLiteral("导出"),
                                          safeFileName(table.title) + QStringLiteral(".xlsx"),
                                          xlsx + QStringLiteral(";;") + csv);
    if (path.isEmpty())
        return false;
    // Any name that ends in neither .xlsx nor .csv gets .xlsx.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
        && !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    QString error;
    if (!TableExport::write(table, path, &error)) {
        dialogs.message(QStringLiteral("无法导出：") + error);
        return false;
    }
    dialogs.message(QStringLiteral("已导出到：") + QDir::toNativeSeparators(path));
    return true;
}

void ReportOutput::preview(const ReportDocument &doc, Dialogs &dialogs, QWidget *parent)
{
    // The view lives on this stack frame for as long as runPreview runs.
    Tfmprintview view(doc, dialogs, parent);
    current().runPreview(view);
}
