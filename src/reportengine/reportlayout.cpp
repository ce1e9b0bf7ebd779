#include "reportengine/reportlayout.h"

#include <algorithm>
#include <cmath>
#include <map>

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
        if (!p.text.isEmpty())
            byTop[std::lround(p.rect.top() * 100)].append(&p);
    }
    QStringList out;
    for (auto &[top, list] : byTop) {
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
        left_ = r.marginsMm.left();
        width_ = std::max(1.0, r.pageMm.width() - r.marginsMm.left() - r.marginsMm.right());
        top_ = r.marginsMm.top();
        bottom_ = r.pageMm.height() - r.marginsMm.bottom();
        double total = 0;
        for (const ReportColumn &c : r.columns)
            total += std::max(0.0, c.width);
        double x = left_;
        for (const ReportColumn &c : r.columns) {
            const double w = total > 0 ? width_ * std::max(0.0, c.width) / total : 0;
            columnX_ << x;
            columnW_ << w;
            x += w;
        }
    }

    ReportDocument run()
    {
        doc_.title = r_.title;
        doc_.pageMm = r_.pageMm;
        newPage();
        for (const ReportBandLine &l : r_.reportHeader)
            placeBand(l);
        if (!r_.columns.isEmpty())
            placeHeadings();
        for (const ReportRow &row : r_.rows) {
            if (y_ + r_.lineMm > contentBottom() + 1e-6 && !pageIsFresh()) {
                finishPage();
                newPage();
                placeHeadings();
            }
            placeRow(row);
        }
        for (const ReportBandLine &l : r_.summary) {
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
    double heightOf(const ReportBandLine &l) const
    {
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
    double contentBottom() const { return bottom_ - footerHeight(); }
    bool pageIsFresh() const { return y_ <= freshY_ + 1e-6; }

    void newPage()
    {
        page_ = ReportPage();
        page_.number = int(doc_.pages.size()) + 1;
        y_ = top_;
        for (const ReportBandLine &l : r_.pageHeader)
            placeBand(l);
        freshY_ = y_;
    }

    void finishPage()
    {
        double y = contentBottom();
        for (const ReportBandLine &l : r_.pageFooter) {
            placeBandAt(l, y);
            y += heightOf(l);
        }
        doc_.pages << page_;
    }

    QString withPage(QString text) const
    {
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
        auto add = [&](const QString &text, Qt::Alignment a) {
            if (text.isEmpty())
                return;
            page_.pieces << ReportPiece{rect, withPage(text), a | Qt::AlignVCenter, l.font, false};
        };
        add(l.left, Qt::AlignLeft);
        add(l.center, Qt::AlignHCenter);
        add(l.right, Qt::AlignRight);
        if (l.ruleBelow)
            page_.rules << QLineF(left_, y + h, left_ + width_, y + h);
    }

    void placeHeadings()
    {
        for (int i = 0; i < r_.columns.size(); ++i) {
            const ReportColumn &c = r_.columns[i];
            page_.pieces << ReportPiece{QRectF(columnX_[i], y_, columnW_[i], r_.lineMm), c.heading,
                                        c.align | Qt::AlignVCenter, ReportFont::Bold, false};
        }
        y_ += r_.lineMm;
        if (r_.headingRuleBelow)
            page_.rules << QLineF(left_, y_, left_ + width_, y_);
    }

    void placeRow(const ReportRow &row)
    {
        for (int i = 0; i < r_.columns.size(); ++i) {
            const QString text = i < row.cells.size() ? row.cells[i] : QString();
            page_.pieces << ReportPiece{QRectF(columnX_[i], y_, columnW_[i], r_.lineMm), text,
                                        r_.columns[i].align | Qt::AlignVCenter,
                                        row.bold ? ReportFont::Bold : ReportFont::Body, row.red};
        }
        y_ += r_.lineMm;
        if (row.ruleBelow)
            page_.rules << QLineF(left_, y_, left_ + width_, y_);
    }

    const BandedReport &r_;
    ReportDocument doc_;
    ReportPage page_;
    QList<double> columnX_, columnW_;
    double left_ = 0, width_ = 0, top_ = 0, bottom_ = 0, y_ = 0, freshY_ = 0;
};

} // namespace

ReportDocument layoutReport(const BandedReport &report)
{
    return Pager(report).run();
}
