#pragma once

#include <QList>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The pages of a report as data, in millimetres from the paper's top left
// corner. Painting (screen, printer, PDF) only draws what is here, so tests
// read the lines, pieces and columns without pixels.
enum class ReportFont { Body, Bold, Title };

struct ReportPiece {
    QRectF rect;
    QString text;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    ReportFont font = ReportFont::Body;
    bool red = false;
    double pointSize = 0; // 0: the font's own size
};

// What a printout never does is hide part of a date, a number or an amount:
// the layout measures every text, fits the columns to their content, turns
// the page to landscape or takes smaller type when it must.
namespace ReportMeasure {
// Padding inside a piece, each side, in millimetres.
inline constexpr double PaddingMm = 1.0;
double pointSize(ReportFont kind);
// Width of the text in millimetres at that size (0: the font's own).
double textWidthMm(const QString &text, ReportFont kind, double pointSize = 0);
// Whether the text fits its piece at the piece's size.
bool fits(const ReportPiece &piece);
} // namespace ReportMeasure

struct ReportPage {
    int number = 1;
    QList<ReportPiece> pieces;
    QList<QLineF> rules;
    // One text per printed line, top to bottom; the pieces of a line in
    // left-to-right order joined by " | ". Empty pieces are left out.
    QStringList lines() const;
};

struct ReportDocument {
    QString title;    // also the PDF's title
    QString fileName; // the name a saved file is offered under; the title when empty
    QSizeF pageMm{210, 297};
    QList<ReportPage> pages;
    // Every line of every page, as ReportPage::lines().
    QStringList lines() const;
};

// A line of a band: texts at the left, centre and right of the printable width.
struct ReportBandLine {
    QString left;
    QString center;
    QString right;
    ReportFont font = ReportFont::Body;
    bool ruleBelow = false;
    static ReportBandLine rule(); // an empty line that is only a rule
    bool isRuleOnly() const { return ruleOnly; }
    bool ruleOnly = false;
};

// A table column; widths are relative and share the printable width.
struct ReportColumn {
    QString heading;
    double width = 1;
    Qt::Alignment align = Qt::AlignLeft;
};

struct ReportRow {
    QStringList cells;
    bool red = false;
    bool bold = false;
    bool ruleBelow = false;
};

// Replaced by the page number in page headers and footers.
inline const QString ReportPageNumber = QStringLiteral("\u0001page\u0001");

// A banded report: a report header on the first page, a page header and the
// column headings on every page, the detail lines, a summary after the last
// line and a page footer at the bottom of every page.
struct BandedReport {
    QString title;
    QString fileName; // see ReportDocument
    QSizeF pageMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10};
    double lineMm = 5.5;
    double titleLineMm = 8;
    QList<ReportBandLine> reportHeader;
    QList<ReportBandLine> pageHeader;
    QList<ReportColumn> columns;
    bool headingRuleBelow = true;
    QList<ReportRow> rows;
    QList<ReportBandLine> summary;
    QList<ReportBandLine> pageFooter;
};

ReportDocument layoutReport(const BandedReport &report);
