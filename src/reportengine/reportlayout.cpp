/*
 * Measures report text in millimetres and turns a BandedReport into pages of positioned pieces and
 * rules. ReportMeasure gives point sizes and text widths, from real font metrics when a GUI
 * application exists and from an estimate otherwise. Pager first fits the columns to the page,
 * turning it to landscape or scaling the table type if needed. It then walks the report header,
 * the table rows and the summary. When a line would run into the footer, it starts a new page with
 * the page header and, for rows, repeated headings. The lines() methods flatten the result into
 * text lines.
 */
#include "reportengine/reportlayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <map>

#include "reportengine/reportpaint.h"

double ReportMeasure::pointSize(ReportFont kind)
{
    return kind == ReportFont::Title ? 12 : 9;
}

double ReportMeasure::textWidthMm(const QString &text, ReportFont kind, double pointSize)
{
    // A positive pointSize overrides the kind's size; 0 means the default size.
    const double pt = pointSize > 0 ? pointSize : ReportMeasure::pointSize(kind);
    // One em in millimetres: at 9 pt, 9 * 25.4 / 72 = 3.175 mm.
    const double emMm = pt * 25.4 / 72;
    // Only a QGuiApplication has fonts; a plain QCoreApplication, or none at all, uses the
    // estimate.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Without fonts to ask: wide characters one em, the rest a generous
        // two thirds of one.
        double ems = 0;
        for (QChar c : text)
            ems += c.unicode() >= 0x1100 ? 1.0 : 0.66;
        return ems * emMm * (kind == ReportFont::Body ? 1.0 : 1.05);
    }
    // Measured large and scaled, so that hinting at small sizes does not count.
    constexpr int Pixels = 200;
    QFont f = ReportPaint::font(kind);
    f.setPixelSize(Pixels);
    // The advance in pixels divided by the pixel size gives ems, which are then multiplied by the
    // em in millimetres.
    return QFontMetricsF(f).horizontalAdvance(text) / Pixels * emMm;
}

bool ReportMeasure::fits(const ReportPiece &piece)
{
    // The usable width loses padding on both sides, and 1e-6 lets an exact fit pass despite
    // rounding.
    return textWidthMm(piece.text, piece.font, piece.pointSize) <= piece.rect.width() - 2 * PaddingMm + 1e-6;
}

ReportBandLine ReportBandLine::rule()
{
    ReportBandLine line;
    line.ruleOnly = true;
    return line;
}

QStringList ReportPage::lines() const
{
    // Pieces of one line share their top edge (rounded to 0.01 mm).
    std::map<long, QList<const ReportPiece *>> byTop;
    for (const ReportPiece &p : pieces) {
        // Empty texts are left out, so an empty cell adds no separator.
        if (!p.text.isEmpty())
            byTop[std::lround(p.rect.top() * 100)].append(&p);
    }
    QStringList out;
    for (auto &[top, list] : byTop) {
        // Sorted left to right. The sort is stable, so pieces with the same left edge, such as a
        // band's left, centre and right texts, keep the order they were added in.
        std::stable_sort(list.begin(), list.end(), [](const ReportPiece *a, const ReportPiece *b) {
            return a->rect.left() < b->rect.left();
        });
        QStringList texts;
        for (const ReportPiece *p : list)
            texts << p->text;
        out << texts.join(QStringLiteral(" | "));
    }
    return out;
}

QStringList ReportDocument::lines() const
{
    QStringList out;
    for (const ReportPage &p : pages)
        out += p.lines();
    return out;
}

namespace {

class Pager {
public:
    explicit Pager(const BandedReport &r) : r_(r)
    {
        // fitColumns() may transpose pageMm_, so the bottom is taken from it afterwards.
        pageMm_ = r.pageMm;
        fitColumns();
        left_ = r.marginsMm.left();
        top_ = r.marginsMm.top();
        bottom_ = pageMm_.height() - r.marginsMm.bottom();
    }

    ReportDocument run()
    {
        doc_.title = r_.title;
        doc_.fileName = r_.fileName;
        doc_.pageMm = pageMm_;
        // The report header goes on the first page only; headings are repeated after each row
        // break.
        newPage();
        for (const ReportBandLine &l : r_.reportHeader)
            placeBand(l);
        if (!r_.columns.isEmpty())
            placeHeadings();
        for (const ReportRow &row : r_.rows) {
            // A row moves to a new page only if something has already been placed below the page
            // header. On a fresh page it is placed even if it overflows, rather than starting page
            // after page.
            if (y_ + r_.lineMm > contentBottom() + 1e-6 && !pageIsFresh()) {
                finishPage();
                newPage();
                placeHeadings();
            }
            placeRow(row);
        }
        for (const ReportBandLine &l : r_.summary) {
            // Summary lines break the same way, but without repeating the headings.
            if (y_ + heightOf(l) > contentBottom() + 1e-6 && !pageIsFresh()) {
                finishPage();
                newPage();
            }
            placeBand(l);
        }
        finishPage();
        return doc_;
    }

private:
    double printable(const QSizeF &page) const
    {
        // At least 1 mm, so margins wider than the page still give a positive width.
        return std::max(1.0, page.width() - r_.marginsMm.left() - r_.marginsMm.right());
    }

    // Each column at least as wide as its widest text, the rest shared by the
    // relative widths. Too wide for the page: landscape, then smaller type.
    void fitColumns()
    {
        const int n = int(r_.columns.size());
        QList<double> need(n, 0.0);
        for (int i = 0; i < n; ++i) {
            // Each need starts from the bold heading and grows to the widest non-empty cell,
            // measured in bold for bold rows; both paddings are then added.
            need[i] = ReportMeasure::textWidthMm(r_.columns[i].heading, ReportFont::Bold);
            for (const ReportRow &row : r_.rows) {
                if (i < row.cells.size() && !row.cells[i].isEmpty())
                    need[i] =
                        std::max(need[i], ReportMeasure::textWidthMm(
                                              row.cells[i], row.bold ? ReportFont::Bold : ReportFont::Body));
            }
            need[i] += 2 * ReportMeasure::PaddingMm;
        }
        double needed = 0;
        for (double w : need)
            needed += w;
        width_ = printable(pageMm_);
        // Landscape is tried only for a portrait page that gains room by it. For example, 210×297
        // with 15 mm margins gives 180 mm across, and 267 mm once turned.
        if (needed > width_ + 1e-6 && pageMm_.width() < pageMm_.height()
            && printable(pageMm_.transposed()) > width_) {
            pageMm_.transpose();
            width_ = printable(pageMm_);
        }
        double scale = 1;
        if (needed > width_ + 1e-6) {
            // Padding does not shrink with the type.
            const double pad = 2 * ReportMeasure::PaddingMm * n;
            // Only the text part shrinks. With a width of 180, padding of 12 in all and needs
            // summing to 252, the text total of 240 must fit into 168, so the scale is 0.7. The
            // scale never drops below 0.05.
            scale = std::max(0.05, (width_ - pad) / std::max(1e-6, needed - pad));
            for (double &w : need)
                w = (w - 2 * ReportMeasure::PaddingMm) * scale + 2 * ReportMeasure::PaddingMm;
            // The scaled needs add up to the width unless the 0.05 floor was hit, so the spare
            // below becomes zero.
            needed = width_;
        }
        tableScale_ = scale;
        double total = 0;
        for (const ReportColumn &c : r_.columns)
            total += std::max(0.0, c.width);
        // The proportional widths where they hold their texts; otherwise the
        // needs, with what is left shared by the relative widths.
        QList<double> widths(n, 0.0);
        // Any scaling rules out the proportional layout from the start.
        bool proportionalFits = scale == 1;
        for (int i = 0; i < n; ++i) {
            // Negative relative widths count as zero. With no positive width, every proportional
            // width is 0.
            widths[i] = total > 0 ? width_ * std::max(0.0, r_.columns[i].width) / total : 0;
            proportionalFits = proportionalFits && widths[i] + 1e-6 >= need[i];
        }
        // Example with a width of 180 and relative widths 1 and 3: the proportional widths are 45
        // and 135. Needs of 40 and 60 fit, so those widths stand. Needs of 50 and 20 do not, so
        // the spare is 110 and the widths become 50 + 27.5 and 20 + 82.5.
        if (!proportionalFits) {
            const double spare = std::max(0.0, width_ - needed);
            for (int i = 0; i < n; ++i)
                widths[i] =
                    need[i] + (total > 0 ? spare * std::max(0.0, r_.columns[i].width) / total : spare / n);
        }
        double x = r_.marginsMm.left();
        for (int i = 0; i < n; ++i) {
            columnX_ << x;
            columnW_ << widths[i];
            x += widths[i];
        }
    }

    double tableSize(ReportFont kind) const
    {
        // 0 tells the painter to use the kind's own size. Otherwise the default size is scaled, so
        // 9 pt at 0.7 gives 6.3 pt.
        return tableScale_ == 1 ? 0 : ReportMeasure::pointSize(kind) * tableScale_;
    }

    // A band text wider than the page takes smaller type rather than be cut.
    double bandSize(const QString &text, ReportFont kind) const
    {
        const double room = width_ - 2 * ReportMeasure::PaddingMm;
        const double w = ReportMeasure::textWidthMm(text, kind);
        // The size is reduced by the room over the width, times a little under 1 so that the
        // result passes fits() despite rounding. A 200 mm text with 176 mm of room at 9 pt becomes
        // about 7.91 pt.
        return w <= room ? 0 : ReportMeasure::pointSize(kind) * room / w * 0.999;
    }

    double heightOf(const ReportBandLine &l) const
    {
        // A rule-only line is 1.5 mm high and drawn across its middle.
        if (l.ruleOnly)
            return 1.5;
        return l.font == ReportFont::Title ? r_.titleLineMm : r_.lineMm;
    }
    double footerHeight() const
    {
        double h = 0;
        for (const ReportBandLine &l : r_.pageFooter)
            h += heightOf(l);
        return h;
    }
    // Footer bands end at the bottom margin, so content stops above their total height.
    double contentBottom() const { return bottom_ - footerHeight(); }
    // True while nothing has been placed below the page header.
    bool pageIsFresh() const { return y_ <= freshY_ + 1e-6; }

    void newPage()
    {
        page_ = ReportPage();
        // Numbered from 1 by the pages already finished, since finishPage() appends the page only
        // at its end.
        page_.number = int(doc_.pages.size()) + 1;
        y_ = top_;
        for (const ReportBandLine &l : r_.pageHeader)
            placeBand(l);
        // Taken after the header is placed, so a page holding only its header still counts as
        // fresh.
        freshY_ = y_;
    }

    void finishPage()
    {
        // Footer lines are stacked downward from the content bottom and end at the bottom margin.
        double y = contentBottom();
        for (const ReportBandLine &l : r_.pageFooter) {
            placeBandAt(l, y);
            y += heightOf(l);
        }
        doc_.pages << page_;
    }

    QString withPage(QString text) const
    {
        // page_ is the page being built, so each header and footer shows its own page's number.
        return text.replace(ReportPageNumber, QString::number(page_.number));
    }

    void placeBand(const ReportBandLine &l)
    {
        placeBandAt(l, y_);
        y_ += heightOf(l);
    }

    void placeBandAt(const ReportBandLine &l, double y)
    {
        const double h = heightOf(l);
        if (l.ruleOnly) {
            page_.rules << QLineF(left_, y + h / 2, left_ + width_, y + h / 2);
            return;
        }
        const QRectF rect(left_, y, width_, h);
        // The left, centre and right texts share the full-width rectangle and differ only in
        // alignment. Each gets its own smaller size when it is wider than the page, and empty ones
        // add no piece.
        auto add = [&](const QString &text, Qt::Alignment a) {
            if (text.isEmpty())
                return;
            const QString shown = withPage(text);
            page_.pieces << ReportPiece{rect,   shown, a | Qt::AlignVCenter,
                                        l.font, false, bandSize(shown, l.font)};
        };
        add(l.left, Qt::AlignLeft);
        add(l.center, Qt::AlignHCenter);
        add(l.right, Qt::AlignRight);
        // The rule runs along the bottom edge of the band line.
        if (l.ruleBelow)
            page_.rules << QLineF(left_, y + h, left_ + width_, y + h);
    }

    void placeHeadings()
    {
        for (int i = 0; i < r_.columns.size(); ++i) {
            const ReportColumn &c = r_.columns[i];
            // Headings use the column rectangles from fitColumns(), in bold at the table's scaled
            // size.
            page_.pieces << ReportPiece{QRectF(columnX_[i], y_, columnW_[i], r_.lineMm),
                                        c.heading,
                                        c.align | Qt::AlignVCenter,
                                        ReportFont::Bold,
                                        false,
                                        tableSize(ReportFont::Bold)};
        }
        y_ += r_.lineMm;
        if (r_.headingRuleBelow)
            page_.rules << QLineF(left_, y_, left_ + width_, y_);
    }

    void placeRow(const ReportRow &row)
    {
        for (int i = 0; i < r_.columns.size(); ++i) {
            // A row with fewer cells than columns gets empty cells, which still add pieces at the
            // column positions.
            const QString text = i < row.cells.size() ? row.cells[i] : QString();
            const ReportFont font = row.bold ? ReportFont::Bold : ReportFont::Body;
            page_.pieces << ReportPiece{QRectF(columnX_[i], y_, columnW_[i], r_.lineMm),
                                        text,
                                        r_.columns[i].align | Qt::AlignVCenter,
                                        font,
                                        row.red,
                                        tableSize(font)};
        }
        y_ += r_.lineMm;
        if (row.ruleBelow)
            page_.rules << QLineF(left_, y_, left_ + width_, y_);
    }

    // Held by reference, so the report must outlive the Pager; layoutReport() uses the Pager only
    // within its own call.
    const BandedReport &r_;
    ReportDocument doc_;
    ReportPage page_;
    QSizeF pageMm_;
    QList<double> columnX_, columnW_;
    // 1 means the table keeps its default type sizes.
    double tableScale_ = 1;
    double left_ = 0, width_ = 0, top_ = 0, bottom_ = 0, y_ = 0, freshY_ = 0;
};

} // namespace

ReportDocument layoutReport(const BandedReport &report)
{
    // A new Pager for each call, since run() builds the pager's own document.
    return Pager(report).run();
}
