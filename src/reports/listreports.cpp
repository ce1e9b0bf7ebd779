/*
 * Builds the printed (banded) and exported (table) forms of the money-flow ledger and of the
 * voucher detail list from rows whose texts are already formatted. Each printed form uses an A4
 * portrait page, a bold title line with a rule below it, fixed column widths and a footer carrying
 * the page number. Each table form gives headings, a kind per column for export, and one totals
 * row. Reversed rows are kept in every form; in the printed forms they carry their flag into
 * ReportRow, and the detail table leaves them out of its sum.
 */
#include "reports/listreports.h"
#include "common/amounts.h"

namespace {
// Puts the caller's text at the left and "页数：" followed by the report engine's page-number
// placeholder at the right.
ReportBandLine pageNumberFooter(const QString &left)
{
    ReportBandLine l;
    l.left = left;
    l.right = QStringLiteral("页数：") + ReportPageNumber;
    return l;
}
} // namespace

BandedReport ListReports::ledger(const QString &company, const QString &startText, const QString &endText,
                                 const QString &balanceText, const QList<LedgerRow> &rows,
                                 const QString &accountText)
{
    BandedReport r;
    r.title = company + accountText + QStringLiteral("流水帐");
    // With startText "A" and endText "B", the file name is the title followed by "_A至B".
    r.fileName = r.title + u'_' + startText + QStringLiteral("至") + endText;
    r.pageMm = QSizeF(210, 297);
    ReportBandLine head;
    head.left = r.title;
    head.right = QStringLiteral("日期：") + startText + QStringLiteral(" 至 ") + endText;
    head.font = ReportFont::Bold;
    head.ruleBelow = true;
    r.pageHeader << head;
    // The eight widths add up to 190, against the page width of 210.
    r.columns = {
        {QStringLiteral("单据编号"), 27, Qt::AlignLeft}, {QStringLiteral("日期"), 18, Qt::AlignLeft},
        {QStringLiteral("摘要"), 38, Qt::AlignLeft},     {QStringLiteral("项目"), 16, Qt::AlignLeft},
        {QStringLiteral("经手人"), 20, Qt::AlignLeft},   {QStringLiteral("金额"), 19, Qt::AlignRight},
        {QStringLiteral("余额"), 20, Qt::AlignRight},    {QStringLiteral("备注"), 32, Qt::AlignLeft}};
    for (const LedgerRow &l : rows)
        r.rows << ReportRow{{l.number, l.date, l.summary, l.kind, l.handler, l.amount, l.balance, l.remark},
                            l.reversed};
    r.pageFooter << ReportBandLine::rule()
                 << pageNumberFooter(accountText + QStringLiteral("余额：") + balanceText);
    return r;
}

TableShape ListReports::ledgerTable(const QString &title, const QString &accountText,
                                    const QString &balanceText, const QList<LedgerRow> &rows)
{
    using K = TableShape::Kind;
    TableShape t;
    t.title = title;
    t.headings = {QStringLiteral("单据编号"), QStringLiteral("日期"),   QStringLiteral("摘要"),
                  QStringLiteral("项目"),     QStringLiteral("经手人"), QStringLiteral("金额"),
                  QStringLiteral("余额"),     QStringLiteral("说明")};
    t.kinds = {K::Text, K::Date, K::Text, K::Text, K::Text, K::Money, K::Money, K::Text};
    for (const LedgerRow &l : rows)
        t.rows << QStringList{l.number, l.date, l.summary, l.kind, l.handler, l.amount, l.balance, l.remark};
    // Seven cells against eight headings: the count sits under 单据编号, the balance label under 金额,
    // the balance under 余额, and 说明 stays empty.
    t.totals << QStringList{QStringLiteral("记录总数：") + QString::number(rows.size()),
                            QString(),
                            QString(),
                            QString(),
                            QString(),
                            accountText + QStringLiteral("余额："),
                            balanceText};
    return t;
}

BandedReport ListReports::voucherDetail(const QString &title, const QList<DetailRow> &rows)
{
    BandedReport r;
    r.title = title;
    r.pageMm = QSizeF(210, 297);
    ReportBandLine head;
    head.left = title;
    head.font = ReportFont::Bold;
    head.ruleBelow = true;
    r.pageHeader << head;
    // The four widths add up to 170, against the page width of 210.
    r.columns = {{QStringLiteral("日期"), 22, Qt::AlignLeft},
                 {QStringLiteral("单据编号"), 32, Qt::AlignLeft},
                 {QStringLiteral("摘要"), 90, Qt::AlignLeft},
                 {QStringLiteral("金额"), 26, Qt::AlignRight}};
    for (const DetailRow &d : rows)
        r.rows << ReportRow{{d.date, d.number, d.summary, d.amount}, d.reversed};
    r.pageFooter << pageNumberFooter(QString());
    return r;
}

TableShape ListReports::voucherDetailTable(const QString &title, const QList<DetailRow> &rows)
{
    using K = TableShape::Kind;
    TableShape t;
    t.title = title;
    t.headings = {QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("摘要"),
                  QStringLiteral("金额")};
    t.kinds = {K::Date, K::Text, K::Text, K::Money};
    Money sum;
    for (const DetailRow &d : rows) {
        t.rows << QStringList{d.date, d.number, d.summary, d.amount};
        // A reversed row is listed but not summed; an amount Amounts::parseEntered cannot read
        // adds zero.
        if (!d.reversed)
            sum += Amounts::parseEntered(d.amount).value_or(Money());
    }
    // The count sits under 日期, "合计" under 摘要, and the sum in two decimals under 金额.
    t.totals << QStringList{QStringLiteral("记录总数：") + QString::number(rows.size()), QString(),
                            QStringLiteral("合计"), sum.toTwoDecimals()};
    return t;
}
