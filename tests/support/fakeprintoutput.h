#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "uikit/reportoutput.h"
#include "uikit/tfmprintview.h"

// Stands in for the printer and the file choosers while installed: no
// printer unless told, a scripted file name, previews recorded not shown.
class FakePrintOutput : public PrintOutput {
public:
    FakePrintOutput() { ReportOutput::set(this); }
    ~FakePrintOutput() override { ReportOutput::set(nullptr); }

    bool hasPrinter() override { return printerInstalled; }
    bool print(const ReportDocument &doc, QWidget *) override
    {
        printed << doc;
        return printWorks;
    }
    QString saveFileName(QWidget *, const QString &, const QString &suggested, const QString &) override
    {
        suggestedNames << suggested;
        return fileName;
    }
    void runPreview(Tfmprintview &preview) override
    {
        previews << preview.document();
        if (onPreview)
            onPreview(preview);
    }

    bool printerInstalled = false;
    bool printWorks = true;
    QString fileName; // empty: the chooser is cancelled
    QStringList suggestedNames;
    QList<ReportDocument> printed;
    QList<ReportDocument> previews;
    std::function<void(Tfmprintview &)> onPreview;
};

// The text pdftotext reads from a PDF; empty when it cannot run.
QString pdfText(const QString &path);
