#pragma once

#include <QString>

#include "reportengine/reportlayout.h"

class QFont;
class QPageLayout;
class QPainter;

// Draws laid-out pages; the same drawing serves the printer, the preview and
// PDF files. Needs a QGuiApplication.
namespace ReportPaint {
// 宋体 where the system has it, else a CJK font that has the glyphs.
QFont font(ReportFont kind);
// Draws one page; the painter's origin is the paper's top left corner and
// dotsPerMm the device resolution.
void paintPage(QPainter &painter, const ReportPage &page, double dotsPerMm);
// The paper of the document, turned when it is wider than high; no margins
// (the pieces carry their own).
QPageLayout pageLayout(const ReportDocument &doc);
// Writes every page into a PDF (text selectable, fonts embedded). False with
// error filled when the file cannot be written.
bool writePdf(const ReportDocument &doc, const QString &path, QString *error = nullptr);
} // namespace ReportPaint
