/*
 * Turns laid-out report pages into painter calls, scaling every millimetre coordinate to device
 * dots by one factor. font gives the face and size for a piece kind, paintPage draws a page's
 * rules and then its texts, and pageLayout gives the paper with its orientation taken from its
 * size. writePdf joins them: it checks the target path, sets up a PDF writer with that paper, and
 * paints the pages in order.
 */
#include "reportengine/reportpaint.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "store/openbooks.h"

QFont ReportPaint::font(ReportFont kind)
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    // The size comes from ReportMeasure, so drawing uses the same size the layout measured with.
    f.setPointSizeF(ReportMeasure::pointSize(kind));
    // Bold and Title are both drawn bold; only Body is regular.
    f.setBold(kind != ReportFont::Body);
    return f;
}

void ReportPaint::paintPage(QPainter &painter, const ReportPage &page, double dotsPerMm)
{
    // Example: at 600 dpi (about 23.6 dots per millimetre) a piece whose left edge is 10 mm lands
    // at about 236 dots.
    auto px = [dotsPerMm](const QRectF &r) {
        return QRectF(r.left() * dotsPerMm, r.top() * dotsPerMm, r.width() * dotsPerMm,
                      r.height() * dotsPerMm);
    };
    painter.save();
    QPen pen(Qt::black);
    // Rules are 0.2 mm wide but never under one dot, so on a 96 dpi screen (about 0.76 dots) they
    // still show.
    pen.setWidthF(std::max(1.0, 0.2 * dotsPerMm));
    painter.setPen(pen);
    for (const QLineF &l : page.rules)
        painter.drawLine(QLineF(l.p1() * dotsPerMm, l.p2() * dotsPerMm));
    for (const ReportPiece &p : page.pieces) {
        // An empty piece only holds its place in the layout.
        if (p.text.isEmpty())
            continue;
        QFont f = font(p.font);
        if (p.pointSize > 0)
            f.setPointSizeF(p.pointSize);
        painter.setFont(f);
        painter.setPen(p.red ? Qt::red : Qt::black);
        const double pad = ReportMeasure::PaddingMm * dotsPerMm;
        // Padding comes off the left and right only; vertical alignment uses the piece's full
        // height.
        const QRectF r = px(p.rect).adjusted(pad, 0, -pad, 0);
        // Never cut: a device whose glyphs run wider than measured gets the
        // text a little smaller.
        const double wide = QFontMetricsF(f, painter.device()).horizontalAdvance(p.text);
        if (wide > r.width() && wide > 0) {
            // Example: 420 dots of text in a 400-dot box at 10 pt gives 10 × 400 / 420 × 0.98,
            // about 9.33 pt, leaving a little slack for rounding in the new size.
            f.setPointSizeF(f.pointSizeF() * r.width() / wide * 0.98);
            painter.setFont(f);
        }
        // A single line keeps the text inside the piece's height instead of wrapping below it.
        painter.drawText(r, int(p.align) | Qt::TextSingleLine, p.text);
    }
    painter.restore();
}

QPageLayout ReportPaint::pageLayout(const ReportDocument &doc)
{
    const bool landscape = doc.pageMm.width() > doc.pageMm.height();
    // QPageSize takes the portrait size and the orientation turns it, so a 297 × 210 document
    // prints on turned 210 × 297 paper.
    const QSizeF portrait = landscape ? doc.pageMm.transposed() : doc.pageMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

bool ReportPaint::writePdf(const ReportDocument &doc, const QString &path, QString *error)
{
    if (OpenBooks::refused(path, error))
        return false;
    // Opening the file first gives the caller the file system's own reason when the path cannot be
    // written, ahead of the generic message below; opening for writing also empties any existing
    // file.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = probe.errorString();
        return false;
    }
    probe.close();
    QPdfWriter writer(path);
    writer.setTitle(doc.title);
    writer.setCreator(QStringLiteral("Dunvell流水帐"));
    writer.setResolution(600);
    writer.setPageLayout(ReportPaint::pageLayout(doc));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入PDF文件");
        return false;
    }
    // Derived from the resolution set above, so page coordinates and the writer's dots agree.
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int i = 0; i < doc.pages.size(); ++i) {
        // The first page exists once the painter has begun, so newPage comes only before the
        // second and later pages.
        if (i > 0)
            writer.newPage();
        paintPage(painter, doc.pages[i], dotsPerMm);
    }
    painter.end();
    return true;
}
