/*
 * Turns any TableShape into an A4 portrait banded report. The title is centred over the notes, the
 * columns follow the table's kinds, the body rows come next, and the totals rows sit under a rule.
 */
#include "reports/plainreports.h"

BandedReport PlainReports::banded(const TableShape &t, const QList<double> &widths)
{
    BandedReport r;
    r.title = t.title;
    r.pageMm = QSizeF(210, 297);
    ReportBandLine title;
    title.center = t.title;
    title.font = ReportFont::Title;
    r.reportHeader << title;
    for (const QString &n : t.notes) {
        ReportBandLine l;
        l.left = n;
        r.reportHeader << l;
    }
    for (int c = 0; c < t.headings.size(); ++c) {
        const bool money = t.kindOf(c) == TableShape::Kind::Money;
        // Widths are relative, and a column with no width gets 1.0. For example, widths {2} for
        // three columns give 2, 1 and 1, so the first column takes half the line.
        r.columns << ReportColumn{t.headings[c], c < widths.size() ? widths[c] : 1.0,
                                  money ? Qt::AlignRight : Qt::AlignLeft};
    }
    for (const QStringList &cells : t.rows)
        r.rows << ReportRow{cells};
    // The rule goes under the last body row only when there are totals to separate it from.
    if (!t.totals.isEmpty() && !r.rows.isEmpty())
        r.rows.last().ruleBelow = true;
    for (const QStringList &cells : t.totals)
        r.rows << ReportRow{cells, false, true};
    ReportBandLine footer;
    footer.right = QStringLiteral("页数：") + ReportPageNumber;
    r.pageFooter << ReportBandLine::rule() << footer;
    return r;
}
