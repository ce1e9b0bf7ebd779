#include "reports/cashjournal.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

#include "reports/daterangesql.h"
#include "store/database.h"

namespace {
const QString OtherIncome = QStringLiteral("其它收入");
const QString PartnerPayment = QStringLiteral("往来支出");
const QString CashExpense = QStringLiteral("现金支出");

// Receipts or payments of customer_lsz_xjrj grouped: rows of the split kinds
// go over their voucher's combined-journal lines on the listed subjects.
QList<CashGroup> groupRows(const Database &db, bool receipts, const QSet<QString> &subjects)
{
    QList<CashGroup> groups;
    QHash<QString, int> index; // "k"+label or "s"+subject id
    QList<QSet<QString>> seen;
    auto add = [&](const QString &key, const QString &label, const QString &subjectId, Money amount,
                   const QString &voucher) {
        int i = index.value(key, -1);
        if (i < 0) {
            i = int(groups.size());
            index.insert(key, i);
            groups.append(CashGroup{label, subjectId, Money(), {}});
            seen.append(QSet<QString>());
        }
        groups[i].amount += amount.abs();
        if (!seen[i].contains(voucher)) {
            seen[i].insert(voucher);
            groups[i].vouchers << voucher;
        }
    };
    const QString split = receipts ? QStringLiteral("x.收支种类 = ?")
                                   : QStringLiteral("x.收支种类 in (?, ?)");
    QVariantList params;
    if (receipts)
        params << OtherIncome;
    else
        params << PartnerPayment << CashExpense;
    const QString sql =
        QStringLiteral("select x.收支种类, x.单据编号, x.金额, t.kmid, t.收支种类, t.金额, t.rowid "
                       "from customer_lsz_xjrj x left join customer_lsz_total t "
                       "on %1 and t.单据编号 = x.单据编号 where x.金额 %2 0 order by x.rowid, t.rowid")
            .arg(split, receipts ? QStringLiteral(">") : QStringLiteral("<"));
    db.forEach(sql, params, [&](const QSqlQuery &q) {
        const QString kind = q.value(0).toString();
        const QString voucher = q.value(1).toString();
        const bool isSplit = receipts ? kind == OtherIncome : (kind == PartnerPayment || kind == CashExpense);
        if (!isSplit) {
            add(QStringLiteral("k") + kind, kind, QString(), Money::fromDouble(q.value(2).toDouble()),
                voucher);
            return;
        }
        if (q.value(6).isNull())
            return;
        const QString kmid = q.value(3).toString();
        if (!subjects.contains(kmid))
            return;
        add(QStringLiteral("s") + kmid, q.value(4).toString(), kmid,
            Money::fromDouble(q.value(5).toDouble()), voucher);
    });
    return groups;
}
}

QStringList CashJournal::handlerChoices(const Database &db)
{
    QStringList out{AllHandlers};
    for (const Row &r : db.select(QStringLiteral("select 职员编号, 职员姓名 from customer_members")))
        out << r.text(QStringLiteral("职员编号")) + u'-' + r.text(QStringLiteral("职员姓名"));
    return out;
}

QSet<QString> CashJournal::subjectsBelow(const Database &db, int rootId)
{
    QSet<QString> tree{QString::number(rootId)};
    QSet<QString> below;
    for (const Row &r : db.select(QStringLiteral(
             "select id, parentid from customer_kjkm where parentid<>'mother' and pro='class' order by id"))) {
        if (tree.contains(r.text(QStringLiteral("parentid")).trimmed())) {
            const QString id = r.text(QStringLiteral("id"));
            tree.insert(id);
            below.insert(id);
        }
    }
    return below;
}

CashDay CashJournal::refresh(Database &db, const QDate &start, const QDate &end,
                             const QString &handlerChoice, const QSet<QString> &incomeIds,
                             const QSet<QString> &expenseIds, const Progress &progress)
{
    const SqlCondition range = dateRangeCondition(QStringLiteral("customer_lsz_xj"),
                                                  QStringLiteral("录入时间"), start, end);
    QString where = range.sql;
    QVariantList params = range.params;
    if (handlerChoice != AllHandlers) {
        where += QStringLiteral(" and 操作员 = ?");
        params << handlerChoice;
    }
    where += QStringLiteral(" and coalesce(hr,0)<>1 and coalesce(hrfix,0)<>1");

    CashDay day;
    if (progress)
        progress(0, 4);
    db.transaction([&] {
        const Row sums = db.selectOne(
            QStringLiteral("select coalesce(sum(case when 金额>0 then cast(round(金额*100) as integer) end),0), "
                           "coalesce(sum(case when 金额<0 then cast(round(金额*100) as integer) end),0) "
                           "from customer_lsz_xj where %1")
                .arg(where),
            params);
        day.receipts = Money::fromFen(sums.record().value(0).toLongLong());
        day.payments = Money::fromFen(sums.record().value(1).toLongLong()).abs();

        db.exec(QStringLiteral("delete from customer_lsz_xjrj"));
        // The running sum is taken in fen over the selection in entry order.
        db.exec(QStringLiteral(
                    "insert into customer_lsz_xjrj(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,"
                    "realje,单据编号,yfys,摘要,softcraft) "
                    "select 录入时间,客户名称,收支种类,金额,"
                    "sum(cast(round(金额*100) as integer)) over (order by 帐款编号 rows unbounded preceding)/100.0,"
                    "类别,操作员,备注,realje,单据编号,yfys,摘要,softcraft from customer_lsz_xj where %1 "
                    "order by 帐款编号")
                    .arg(where),
                params);
        if (progress)
            progress(1, 4);
        day.income = groupRows(db, true, incomeIds);
        if (progress)
            progress(2, 4);
        day.expense = groupRows(db, false, expenseIds);
        if (progress)
            progress(3, 4);
        db.exec(QStringLiteral("delete from customer_tmp_prtxjrj"));
        for (const CashLine &l : lines(day))
            db.exec(QStringLiteral("insert into customer_tmp_prtxjrj(kjkm,je) values(?,?)"),
                    {l.label, l.amount});
    });
    if (progress)
        progress(4, 4);
    return day;
}

QList<CashLine> CashJournal::lines(const CashDay &day)
{
    QList<CashLine> out;
    out << CashLine{CashLine::IncomeHeading, QStringLiteral("收入"), QString(), -1};
    for (int i = 0; i < day.income.size(); ++i)
        out << CashLine{CashLine::Income, day.income[i].label, day.income[i].amount.toShortText(), i};
    out << CashLine{CashLine::ExpenseHeading, QStringLiteral("支出"), QString(), -1};
    for (int i = 0; i < day.expense.size(); ++i)
        out << CashLine{CashLine::Expense, day.expense[i].label, day.expense[i].amount.toShortText(), i};
    return out;
}

int CashJournal::fillDetail(Database &db, const QStringList &vouchers)
{
    // The numbers go in as one bound JSON array, however many there are.
    QJsonArray list;
    for (const QString &v : vouchers)
        list.append(v);
    const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    int n = 0;
    db.transaction([&] {
        db.exec(QStringLiteral("delete from customer_syb_mx"));
        n = db.exec(QStringLiteral("insert into customer_syb_mx(idate,djno,zy,je,hr,hrfix) "
                                   "select 录入时间,单据编号,摘要,金额,coalesce(hr,0),coalesce(hrfix,0) "
                                   "from customer_lsz_xj where 单据编号 in (select value from json_each(?)) "
                                   "order by 帐款编号"),
                    {json});
    });
    return n;
}

QString CashJournal::title(const QString &company, const QString &startText, const QString &endText,
                           const QString &handlerChoice)
{
    const QString range = startText == endText ? startText : startText + QStringLiteral(" 至 ") + endText;
    return company + range + QStringLiteral("现金日记       经手人：") + handlerChoice;
}

QString CashJournal::detailTitle(const QString &company, const QString &startText,
                                 const QString &endText, const QString &label,
                                 const QString &handlerChoice)
{
    const QString range = startText == endText ? startText : startText + QStringLiteral(" 至 ") + endText;
    return company + range + QStringLiteral("现金日记     ") + label + QStringLiteral(" 明细帐")
        + QStringLiteral("    经手人：") + handlerChoice;
}

BandedReport CashJournal::report(const QString &title, const CashDay &day, const QList<CashLine> &lines)
{
    BandedReport r;
    r.title = title;
    ReportBandLine head;
    head.center = title;
    head.font = ReportFont::Title;
    ReportBandLine sums;
    sums.left = QStringLiteral("现金收入:") + day.receipts.toShortText() + QStringLiteral("    现金支出:")
        + day.payments.toShortText() + QStringLiteral("    余额:") + day.difference().toShortText();
    r.pageHeader << head << sums;
    r.columns = {{QStringLiteral("收支科目"), 120, Qt::AlignLeft}, {QStringLiteral("金额"), 70, Qt::AlignRight}};
    for (const CashLine &l : lines) {
        ReportRow row{{l.label, l.amount}};
        row.bold = l.kind == CashLine::IncomeHeading || l.kind == CashLine::ExpenseHeading;
        r.rows << row;
    }
    ReportBandLine foot;
    foot.right = QStringLiteral("页数：") + ReportPageNumber;
    r.pageFooter << ReportBandLine::rule() << foot;
    return r;
}

TableShape CashJournal::table(const QString &title, const CashDay &day, const QList<CashLine> &lines)
{
    using K = TableShape::Kind;
    TableShape t;
    t.title = title;
    t.headings = {QStringLiteral("收支科目"), QStringLiteral("金额")};
    t.kinds = {K::Text, K::Money};
    for (const CashLine &l : lines)
        t.rows << QStringList{l.label, l.amount};
    t.totals << QStringList{QStringLiteral("收入合计"), day.receipts.toTwoDecimals()}
             << QStringList{QStringLiteral("支出合计"), day.payments.toTwoDecimals()}
             << QStringList{QStringLiteral("现金"), day.difference().toTwoDecimals()};
    return t;
}
