/*
 * Lists the posted vouchers of customer_lc for a date range, then prints or exports them with
 * per-kind totals. range works out each voucher's amount and sets its reversal mark. totals uses
 * that mark to leave reversed vouchers and their reversals out, and report and table share cells
 * so that the printed and exported columns match.
 */
#include "reports/voucherlist.h"

#include "common/amounts.h"
#include "reports/daterangesql.h"
#include "store/database.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/voucherkind.h"

namespace {
QList<ReportBandLine> pageFooter()
{
    ReportBandLine rule = ReportBandLine::rule();
    ReportBandLine page;
    page.right = QStringLiteral("页数：") + ReportPageNumber;
    return {rule, page};
}

// The cell order must match the column lists in report and table.
QStringList cells(const VoucherListRow &v)
{
    return {v.date, v.number, v.kind, v.partner, v.handler, v.summary, Amounts::display(v.amount), v.mark};
}
} // namespace

// There is always one entry for each of the four kinds, in this order, even when a kind has no
// vouchers. Kinds not among the four are not totalled anywhere.
QList<VoucherList::KindTotal> VoucherList::totals(const QList<VoucherListRow> &rows)
{
    QList<KindTotal> out;
    for (VoucherKind k :
         {VoucherKind::Income, VoucherKind::CashExpense, VoucherKind::PartnerPayment, VoucherKind::Transfer})
        out << KindTotal{VoucherKinds::typeText(k), Money(), 0};
    for (const VoucherListRow &r : rows) {
        // Any row with a mark is skipped, which covers both the reversed original and the voucher
        // that reversed it.
        if (r.reversal())
            continue;
        for (KindTotal &t : out) {
            if (t.kind == r.kind.trimmed()) {
                t.amount += r.amount;
                ++t.count;
            }
        }
    }
    return out;
}

QList<VoucherListRow> VoucherList::range(const Database &db, const QDate &start, const QDate &end)
{
    // dateRangeCondition supplies both the where text and its bound parameters for 日期.
    const SqlCondition c =
        dateRangeCondition(QStringLiteral("customer_lc"), QStringLiteral("日期"), start, end);
    QList<VoucherListRow> rows;
    db.forEach(
        QStringLiteral("select 日期, 单据编号, 单据类型, d_ghdw, 经手人, 说明, d_je, d_data, d_id, hr, hrfix"
                       " from customer_lc where %1 order by 编号")
            .arg(c.sql),
        c.params, [&](const QSqlQuery &q) {
            // amount and mark are left empty here and are filled in below.
            VoucherListRow r{q.value(0).toString(),
                             q.value(1).toString(),
                             q.value(2).toString(),
                             q.value(3).toString(),
                             q.value(4).toString(),
                             q.value(5).toString(),
                             {},
                             {}};
            // hrfix set to 1 marks this row as a reversing voucher, while hr set to 1 marks an
            // original that has been reversed.
            const bool reversing = q.value(10).toInt() == 1;
            const auto kind = VoucherKinds::fromTypeText(r.kind.trimmed());
            if (kind && VoucherKinds::hasPartner(*kind)) {
                // The reversal wrote its amount negated already.
                r.amount = Money::fromDouble(q.value(6).toDouble());
            } else {
                // The grid is copied as it was: the reversal's amount is the negative.
                r.amount =
                    kind == VoucherKind::Transfer
                        ? VoucherGrid::transferTotal(VoucherGrid::decodeTransfers(q.value(7).toString()))
                        : VoucherGrid::total(
                              VoucherGrid::decode(q.value(7).toString(), q.value(8).toString()))
                              .total.value_or(Money());
                if (reversing)
                    r.amount = -r.amount;
            }
            // A reversing voucher's mark is its trimmed summary, or 冲销 when that is empty. A
            // reversed original gets 已冲销. Either one makes reversal() true.
            if (reversing)
                r.mark = r.summary.trimmed().isEmpty() ? QStringLiteral("冲销") : r.summary.trimmed();
            else if (q.value(9).toInt() == 1)
                r.mark = QStringLiteral("已冲销");
            rows << r;
        });
    return rows;
}

QString VoucherList::title(const QString &company, const QString &startText, const QString &endText)
{
    return company + startText + QStringLiteral(" 至 ") + endText + QStringLiteral("单据列表");
}

BandedReport VoucherList::report(const QString &title, const QList<VoucherListRow> &rows)
{
    BandedReport r;
    r.title = title;
    // The list prints landscape, with the page given as 297 by 210 mm.
    r.pageMm = QSizeF(297, 210);
    ReportBandLine head;
    head.left = title;
    head.font = ReportFont::Bold;
    head.ruleBelow = true;
    r.pageHeader << head;
    r.columns = {
        {QStringLiteral("日期"), 22, Qt::AlignLeft},   {QStringLiteral("单据编号"), 34, Qt::AlignLeft},
        {QStringLiteral("类型"), 20, Qt::AlignLeft},   {QStringLiteral("往来单位"), 40, Qt::AlignLeft},
        {QStringLiteral("经手人"), 30, Qt::AlignLeft}, {QStringLiteral("摘要"), 100, Qt::AlignLeft},
        {QStringLiteral("金额"), 28, Qt::AlignRight},  {QStringLiteral("冲销"), 34, Qt::AlignLeft}};
    for (const VoucherListRow &v : rows)
        r.rows << ReportRow{cells(v), v.reversal()};
    ReportBandLine count;
    // The count covers every row, including reversed vouchers and reversals, unlike the per-kind
    // totals.
    count.left = QStringLiteral("单据数：") + QString::number(rows.size());
    count.right = QStringLiteral("（冲销的单据与冲销单不计入合计）");
    r.summary << count;
    for (const KindTotal &k : totals(rows)) {
        ReportBandLine total;
        total.right = k.kind + QStringLiteral("合计：") + Amounts::display(k.amount);
        r.summary << total;
    }
    r.pageFooter = pageFooter();
    return r;
}

TableShape VoucherList::table(const QString &title, const QList<VoucherListRow> &rows)
{
    using K = TableShape::Kind;
    TableShape t;
    t.title = title;
    t.headings = {QStringLiteral("日期"),     QStringLiteral("单据编号"), QStringLiteral("类型"),
                  QStringLiteral("往来单位"), QStringLiteral("经手人"),   QStringLiteral("摘要"),
                  QStringLiteral("金额"),     QStringLiteral("冲销")};
    t.kinds = {K::Date, K::Text, K::Text, K::Text, K::Text, K::Text, K::Money, K::Text};
    for (const VoucherListRow &v : rows)
        t.rows << cells(v);
    // Each kind gets one totals row. Its label goes in the first cell, a note in the 摘要 column,
    // and the amount in the 金额 column. The voucher count is not exported.
    for (const KindTotal &k : totals(rows))
        t.totals << QStringList{k.kind + QStringLiteral("合计"),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QStringLiteral("（不含冲销）"),
                                k.amount.toTwoDecimals()};
    return t;
}
