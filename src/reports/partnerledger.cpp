/*
 * Loads one partner's rows from customer_lsz_wlfx and turns them into a printable banded report or
 * an exportable table. The rows are read once through all or range, and amounts are formatted for
 * display as they are read. report and table both take those same rows and also take a title,
 * usually built by title. Both show the last row's balance as the closing receivable balance, and
 * table adds debit and credit totals that leave reversed rows out.
 */
#include "reports/partnerledger.h"
#include "common/amounts.h"

#include <QSqlQuery>

#include "store/database.h"
#include "store/money.h"

namespace {
// read picks the fields by position, so this order must stay in step with the indexes 0 to 8 used
// there.
const QString Columns = QStringLiteral("编号, showdate, idate, djno, zy, j, d, ye, hr");

// Runs the query and builds one row per record in the order the statement returns. j, d and ye go
// through Money and Amounts::display, so they are stored as display text. A row counts as reversed
// only when hr is exactly 1.
QList<PartnerLedgerRow> read(const Database &db, const QString &sql, const QVariantList &params)
{
    QList<PartnerLedgerRow> rows;
    db.forEach(sql, params, [&](const QSqlQuery &q) {
        PartnerLedgerRow r;
        r.key = q.value(0).toLongLong();
        r.showDate = q.value(1).toString();
        r.date = q.value(2).toString();
        r.number = q.value(3).toString();
        r.text = q.value(4).toString();
        r.debit = Amounts::display(Money::fromDouble(q.value(5).toDouble()));
        r.credit = Amounts::display(Money::fromDouble(q.value(6).toDouble()));
        r.balance = Amounts::display(Money::fromDouble(q.value(7).toDouble()));
        r.reversed = q.value(8).toInt() == 1;
        rows.append(r);
    });
    return rows;
}
} // namespace

// Ordering by 编号 keeps entry order, so the last row carries the latest running balance that report
// and table show as the total.
QList<PartnerLedgerRow> PartnerLedger::all(const Database &db, const QString &partnerId)
{
    return read(db,
                QStringLiteral("select %1 from customer_lsz_wlfx where wldwid=? order by 编号").arg(Columns),
                {partnerId});
}

// Both bounds are formatted yyyy-M-d, and both sides go through datevalue, so the comparison is
// made on dates rather than on text. For example, 2023-9-5 and 2023-09-05 compare equal.
QList<PartnerLedgerRow> PartnerLedger::range(const Database &db, const QString &partnerId, const QDate &start,
                                             const QDate &end)
{
    // The partner's few rows come from its index; only they are dated.
    return read(
        db,
        QStringLiteral("select %1 from customer_lsz_wlfx where wldwid=? and "
                       "datevalue(idate) between datevalue(?) and datevalue(?) order by 编号")
            .arg(Columns),
        {partnerId, start.toString(QStringLiteral("yyyy-M-d")), end.toString(QStringLiteral("yyyy-M-d"))});
}

QString PartnerLedger::title(const QString &name, const QString &startText, const QString &endText)
{
    return name + u' ' + startText + QStringLiteral(" 至 ") + endText + QStringLiteral(" 往来明细帐");
}

// With no rows the heading still reads the 应收余额合计 label with nothing between the parentheses.
BandedReport PartnerLedger::report(const QString &title, const QString &company,
                                   const QList<PartnerLedgerRow> &rows)
{
    BandedReport r;
    r.title = title;
    ReportBandLine head;
    head.left = title;
    head.font = ReportFont::Bold;
    head.right =
        QStringLiteral("(应收余额合计：") + (rows.isEmpty() ? QString() : rows.last().balance) + u')';
    r.pageHeader << head;
    r.columns = {
        {QStringLiteral("日期"), 22, Qt::AlignLeft}, {QStringLiteral("单据编号"), 32, Qt::AlignLeft},
        {QStringLiteral("摘要"), 60, Qt::AlignLeft}, {QStringLiteral("借"), 25, Qt::AlignRight},
        {QStringLiteral("贷"), 25, Qt::AlignRight},  {QStringLiteral("应收余额"), 26, Qt::AlignRight}};
    for (const PartnerLedgerRow &l : rows)
        r.rows << ReportRow{{l.showDate, l.number, l.text, l.debit, l.credit, l.balance}, l.reversed};
    ReportBandLine foot;
    foot.left = company;
    foot.right = QStringLiteral("页数：") + ReportPageNumber;
    r.pageFooter << ReportBandLine::rule() << foot;
    return r;
}

// The exported column headings are 增加 and 减少, while the printed report uses 借 and 贷 over the same
// two values.
TableShape PartnerLedger::table(const QString &title, const QList<PartnerLedgerRow> &rows)
{
    using K = TableShape::Kind;
    TableShape t;
    t.title = title;
    t.headings = {QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("摘要"),
                  QStringLiteral("增加"), QStringLiteral("减少"),     QStringLiteral("应收余额")};
    t.kinds = {K::Date, K::Text, K::Text, K::Money, K::Money, K::Money};
    // The totals are rebuilt by parsing the display text back into Money. Text that does not parse
    // counts as zero.
    Money j, d;
    for (const PartnerLedgerRow &l : rows) {
        t.rows << QStringList{l.showDate, l.number, l.text, l.debit, l.credit, l.balance};
        // Reversed rows are listed but left out of the sums. For example, debits of 100.00 and
        // 50.00 with the second row reversed give a j total of 100.00.
        if (!l.reversed) {
            j += Money::parse(l.debit).value_or(Money());
            d += Money::parse(l.credit).value_or(Money());
        }
    }
    // The count includes reversed rows, and the last cell repeats the final row's balance, or is
    // empty when there are no rows.
    t.totals << QStringList{QStringLiteral("记录总数：") + QString::number(rows.size()),
                            QString(),
                            QStringLiteral("合计"),
                            j.toTwoDecimals(),
                            d.toTwoDecimals(),
                            rows.isEmpty() ? QString() : rows.last().balance};
    return t;
}
