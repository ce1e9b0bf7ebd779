#include "reportengine/reportpaint.h"

#include <QFile>
#include <QFont>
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
    f.setPointSizeF(kind == ReportFont::Title ? 12 : 9);
    f.setBold(kind != ReportFont::Body);
    return f;
}

void ReportPaint::paintPage(QPainter &painter, const ReportPage &page, double dotsPerMm)
{
    auto px = [dotsPerMm](const QRectF &r) {
        return QRectF(r.left() * dotsPerMm, r.top() * dotsPerMm, r.width() * dotsPerMm,
                      r.height() * dotsPerMm);
    };
    painter.save();
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, 0.2 * dotsPerMm));
    painter.setPen(pen);
    for (const QLineF &l : page.rules)
        painter.drawLine(QLineF(l.p1() * dotsPerMm, l.p2() * dotsPerMm));
    for (const ReportPiece &p : page.pieces) {
        if (p.text.isEmpty())
            continue;
        QFont f = font(p.font);
        painter.setFont(f);
        painter.setPen(p.red ? Qt::red : Qt::black);
        const QRectF r = px(p.rect).adjusted(1.0 * dotsPerMm, 0, -1.0 * dotsPerMm, 0);
        const QString text = painter.fontMetrics().elidedText(p.text, Qt::ElideRight, int(r.width()));
        painter.drawText(r, int(p.align) | Qt::TextSingleLine, text);
    }
    painter.restore();
}

bool ReportPaint::writePdf(const ReportDocument &doc, const QString &path, QString *error)
{
    if (OpenBooks::refused(path, error))
        return false;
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
    writer.setPageLayout(QPageLayout(QPageSize(doc.pageMm, QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入PDF文件");
        return false;
    }
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, doc.pages[i], dotsPerMm);
    }
    painter.end();
    return true;
}
