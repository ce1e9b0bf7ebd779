#pragma once

#include <QString>

#include "reportengine/reportlayout.h"
#include "reportengine/tableexport.h"

class Dialogs;
class QWidget;
class Tfmprintview;

// Where printed pages and exported tables go: the printer, file choosers and
// the preview's modal run. Tests install their own answers (no printer here).
class PrintOutput {
public:
    virtual ~PrintOutput() = default;
    // A default printer is installed.
    virtual bool hasPrinter();
    // Prints every page on the default printer; false when it failed.
    virtual bool print(const ReportDocument &doc, QWidget *parent);
    // The file to save into; empty when the user cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                                 const QString &filter);
    // Shows the preview modally.
    virtual void runPreview(Tfmprintview &preview);
};

namespace ReportOutput {
inline const QString NoPrinter = QStringLiteral("抱歉,您还没有安装打印机.");
inline const QString PrintFailed = QStringLiteral("无法打印,请确认打印机是否已经准备好");

PrintOutput &current();
// nullptr restores the real printer and choosers. Not owned.
void set(PrintOutput *output);

// Asks for a file and writes the pages as PDF; false when cancelled or failed
// (the failure is shown).
bool savePdf(const ReportDocument &doc, Dialogs &dialogs, QWidget *parent);
// Prints; with no printer says so and offers the PDF instead. A failing
// printer shows PrintFailed.
bool printOrPdf(const ReportDocument &doc, Dialogs &dialogs, QWidget *parent);
// Asks for a .xlsx or .csv file and writes the table into it.
bool exportTable(const TableShape &table, Dialogs &dialogs, QWidget *parent);
// Lays the pages into the preview window and shows it.
void preview(const ReportDocument &doc, Dialogs &dialogs, QWidget *parent);
} // namespace ReportOutput
