#include "reports/voucherlist.h"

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

Money sum(const QList<VoucherListRow> &rows)
{
    Money m;
    for (const VoucherListRow &r : rows)
        m += r.amount;
    return m;
}
} // namespace

QList<VoucherListRow> VoucherList::range(const Database &db, const QDate &start, const QDate &end)
{
    const SqlCondition c = dateRangeCondition(QStringLiteral("customer_lc"), QStringLiteral("日期"), start, end);
    QList<VoucherListRow> rows;
    db.forEach(QStringLiteral("select 日期, 单据编号, 单据类型, d_ghdw, 经手人, 说明, d_je, d_data, d_id"
                              " from customer_lc where %1 order by 编号")
                   .arg(c.sql),
               c.params, [&](const QSqlQuery &q) {
                   VoucherListRow r{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), {}};
                   const auto kind = VoucherKinds::fromTypeText(r.kind.trimmed());
                   if (kind && VoucherKinds::hasPartner(*kind))
                       r.amount = Money::fromDouble(q.value(6).toDouble());
                   else if (kind == VoucherKind::Transfer)
                       r.amount = VoucherGrid::transferTotal(VoucherGrid::decodeTransfers(q.value(7).toString()));
                   else
                       r.amount = VoucherGrid::total(VoucherGrid::decode(q.value(7).toString(), q.value(8).toString()))
                                      .total.value_or(Money());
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
    r.pageMm = QSizeF(297, 210);
    ReportBandLine head;
    head.left = title;
    head.font = ReportFont::Bold;
    head.ruleBelow = true;
    r.pageHeader << head;
    r.columns = {{QStringLiteral("日期"), 22, Qt::AlignLeft},      {QStringLiteral("单据编号"), 34, Qt::AlignLeft},
                 {QStringLiteral("类型"), 20, Qt::AlignLeft},      {QStringLiteral("往来单位"), 40, Qt::AlignLeft},
                 {QStringLiteral("经手人"), 30, Qt::AlignLeft},    {QStringLiteral("摘要"), 100, Qt::AlignLeft},
                 {QStringLiteral("金额"), 28, Qt::AlignRight}};
    for (const VoucherListRow &v : rows)
        r.rows << ReportRow{{v.date, v.number, v.kind, v.partner, v.handler, v.summary, v.amount.toTwoDecimals()}};
    ReportBandLine total;
    total.left = QStringLiteral("单据数：") + QString::number(rows.size());
    total.right = QStringLiteral("金额合计：") + sum(rows).toTwoDecimals();
    r.summary << total;
    r.pageFooter = pageFooter();
    return r;
}

TableShape VoucherList::table(const QString &title, const QList<VoucherListRow> &rows)
{
    using K = TableShape::Kind;
    TableShape t;
    t.title = title;
    t.headings = {QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("类型"), QStringLiteral("往来单位"),
                  QStringLiteral("经手人"), QStringLiteral("摘要"), QStringLiteral("金额")};
    t.kinds = {K::Date, K::Text, K::Text, K::Text, K::Text, K::Text, K::Money};
    for (const VoucherListRow &v : rows)
        t.rows << QStringList{v.date, v.number, v.kind, v.partner, v.handler, v.summary, v.amount.toTwoDecimals()};
    t.totals << QStringList{QStringLiteral("合计"), QString(), QString(), QString(), QString(), QString(),
                            sum(rows).toTwoDecimals()};
    return t;
}
