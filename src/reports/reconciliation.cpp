/*
 * Keeps customer_wlz, the per-partner balance table, up to date and reads it back. rebuild must
 * run first, because totals, list, report and table only read what it last wrote. Each balance is
 * worked in whole fen and split into a receivable column or a payable column. SortOrder holds the
 * one order clause that list is given, shared for the whole run through shared().
 */
#include "reports/reconciliation.h"
#include "common/amounts.h"

#include <QSqlQuery>

#include "store/database.h"

namespace {
// These texts serve as the column headings and also as the column names in the order clause, so
// they must match the customer_wlz columns.
const QString Receivable = QStringLiteral("应收款");
const QString Payable = QStringLiteral("应付款");
} // namespace

int Reconciliation::rebuild(Database &db, const Progress &progress)
{
    // Every balance comes from one grouped scan of the ledger's covering
    // index; each row is rounded to the fen before it is summed, exactly as
    // a partner's own balance is taken.
    struct Partner {
        QString id, name;
        qint64 fen;
    };
    QList<Partner> partners;
    // The left join keeps partners that have no ledger rows, and coalesce gives them 0. Only
    // partners with pro = 'det' are listed. wldwid is text, so the id is cast before it is
    // compared. For example, j of 12.34 and d of 20.00 give 1234 - 2000 = -766 fen.
    db.forEach(QStringLiteral("select w.id, w.单位名称, coalesce(b.fen, 0) from customer_wldw w "
                              "left join (select wldwid, sum(cast(round(coalesce(j,0)*100) as integer)) "
                              "- sum(cast(round(coalesce(d,0)*100) as integer)) as fen "
                              "from customer_lsz_wlfx group by wldwid) b on b.wldwid = cast(w.id as text) "
                              "where w.pro = 'det' order by w.id"),
               {}, [&](const QSqlQuery &q) {
                   partners.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()});
               });
    const int total = int(partners.size());
    if (progress)
        progress(0, total);
    // Doing the delete and all the inserts in one transaction means the table is either fully
    // replaced or left as it was.
    db.transaction([&] {
        db.exec(QStringLiteral("delete from customer_wlz"));
        const QString insert =
            QStringLiteral("insert into customer_wlz(单位全名,应收款,应付款,wldwid) values(?,?,?,?)");
        // Progress is reported about every hundredth partner and on the last one. For 250 partners
        // the step is 2. For 50 partners total / 100 is 0, so the step is raised to 1.
        const int step = std::max(1, total / 100);
        for (int i = 0; i < total; ++i) {
            const Partner &p = partners[i];
            const Money b = Money::fromFen(p.fen);
            // A positive balance goes to 应收款 and a negative one, as its absolute value, to 应付款.
            // Zero writes 0 to both. For example, -766 fen gives 应收款 0 and 应付款 7.66.
            const double r = b.isNegative() || b.isZero() ? 0.0 : b.toDouble();
            const double a = b.isNegative() ? b.abs().toDouble() : 0.0;
            db.exec(insert, {p.name, r, a, p.id});
            if (progress && ((i + 1) % step == 0 || i + 1 == total))
                progress(i + 1, total);
        }
    });
    return total;
}

// The columns are summed as whole fen to avoid adding up doubles. On an empty table coalesce
// returns 0 for both.
Reconciliation::Totals Reconciliation::totals(const Database &db)
{
    const Row r =
        db.selectOne(QStringLiteral("select coalesce(sum(cast(round(应收款*100) as integer)),0), "
                                    "coalesce(sum(cast(round(应付款*100) as integer)),0) from customer_wlz"));
    return {Money::fromFen(r.record().value(0).toLongLong()),
            Money::fromFen(r.record().value(1).toLongLong())};
}

QString Reconciliation::baseStatement(bool hideZero)
{
    // rebuild never writes negative values, so hideZero drops exactly the partners whose balance
    // is zero.
    return hideZero ? QStringLiteral("select * from customer_wlz where (应收款>0) or (应付款>0)")
                    : QStringLiteral("select * from customer_wlz");
}

QList<BalanceRow> Reconciliation::list(const Database &db, bool hideZero, const QString &orderClause)
{
    // The clause is one of our own four texts, never typed.
    QList<BalanceRow> rows;
    // The fields are taken by position from select *, so this relies on the column order 单位全名,
    // 应收款, 应付款, wldwid.
    db.forEach(baseStatement(hideZero) + orderClause, {}, [&](const QSqlQuery &q) {
        BalanceRow r;
        r.name = q.value(0).toString();
        r.receivable = Money::fromDouble(q.value(1).toDouble());
        r.payable = Money::fromDouble(q.value(2).toDouble());
        r.partnerId = q.value(3).toString();
        rows.append(r);
    });
    return rows;
}

// The direction flips on every call, even when the column changes. Any column other than 应付款 sorts
// by 应收款. For example, an empty clause gives " order by 应收款 desc", and the next call gives asc.
QString Reconciliation::SortOrder::next(const QString &column)
{
    const QString dir =
        clause_.endsWith(QStringLiteral("desc")) ? QStringLiteral("asc") : QStringLiteral("desc");
    const QString col = column == Payable ? Payable : Receivable;
    clause_ = QStringLiteral(" order by ") + col + u' ' + dir;
    return clause_;
}

// A function-local static, so every caller in the process shares one clause until reset.
Reconciliation::SortOrder &Reconciliation::SortOrder::shared()
{
    static SortOrder order;
    return order;
}

// A limit of zero or below turns that side off. For example, with a receivable limit of 1000.00, a
// row at exactly 1000.00 is bold.
bool Reconciliation::isBold(const BalanceRow &row, Money receivableLimit, Money payableLimit)
{
    return (receivableLimit.fen() > 0 && row.receivable.fen() >= receivableLimit.fen())
           || (payableLimit.fen() > 0 && row.payable.fen() >= payableLimit.fen());
}

QString Reconciliation::title(const QString &company, const QString &startText, const QString &endText)
{
    return company + u' ' + startText + QStringLiteral(" 至 ") + endText + QStringLiteral(" 往来对帐");
}

BandedReport Reconciliation::report(const QString &title, const QString &receivableText,
                                    const QString &payableText, const QList<BalanceRow> &rows)
{
    BandedReport r;
    r.title = title;
    ReportBandLine head;
    head.center = title;
    head.font = ReportFont::Title;
    r.pageHeader << head;
    r.columns = {{QStringLiteral("单位全名"), 100, Qt::AlignLeft},
                 {Receivable, 45, Qt::AlignRight},
                 {Payable, 45, Qt::AlignRight}};
    for (const BalanceRow &b : rows) {
        ReportRow row{{b.name, Amounts::display(b.receivable), Amounts::display(b.payable)}};
        // Every row, the last one included, gets a rule under it.
        row.ruleBelow = true;
        r.rows << row;
    }
    ReportBandLine foot;
    foot.left = receivableText + QStringLiteral("    ") + payableText;
    foot.right = QStringLiteral("页数：") + ReportPageNumber;
    r.pageFooter << ReportBandLine::rule() << foot;
    return r;
}

// The totals come from the Totals passed in, not from the listed rows. The record count is a
// separate row holding only the count.
TableShape Reconciliation::table(const QString &title, const Totals &totals, const QList<BalanceRow> &rows)
{
    using K = TableShape::Kind;
    TableShape t;
    t.title = title;
    t.headings = {QStringLiteral("单位全名"), Receivable, Payable};
    t.kinds = {K::Text, K::Money, K::Money};
    for (const BalanceRow &b : rows)
        t.rows << QStringList{b.name, b.receivable.toTwoDecimals(), b.payable.toTwoDecimals()};
    t.totals << QStringList{QStringLiteral("合计"), totals.receivable.toTwoDecimals(),
                            totals.payable.toTwoDecimals()}
             << QStringList{QStringLiteral("记录总数：") + QString::number(rows.size())};
    return t;
}
