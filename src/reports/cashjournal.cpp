/*
 * Builds the cash or bank journal summary for a date range. refresh copies the selected journal
 * rows into customer_lsz_xjrj with a running balance, totals receipts and payments from that
 * table, groups them into income and expense lines with groupRows, and stores those lines in
 * customer_tmp_prtxjrj. lines, summaryTexts, title, report and table turn the resulting CashDay
 * into display lines, a banded report and an export table. vouchers and fillDetail serve the
 * drill-down from one group; vouchers and groupRows both read customer_lsz_xjrj, so they rely on
 * refresh having filled it.
 */
#include "reports/cashjournal.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

#include "common/amounts.h"
#include "reports/daterangesql.h"
#include "reports/moneyledger.h"
#include "store/database.h"

namespace {
// Only these kinds are spread over their voucher's subject lines: 其它收入 among receipts, 往来支出 and
// 现金支出 among payments; every other kind is grouped by the kind itself.
QString splitCondition(bool receipts)
{
    return receipts ? QStringLiteral("x.收支种类 = '其它收入'")
                    : QStringLiteral("x.收支种类 in ('往来支出', '现金支出')");
}

// Receipts are the positive amounts and payments the negative ones.
QString sign(bool receipts)
{
    return receipts ? QStringLiteral(">") : QStringLiteral("<");
}

// Receipts or payments of customer_lsz_xjrj grouped: rows of the split
// kinds go over their voucher's combined-journal lines on the listed
// subjects. What moved through the money row is shared over those lines in
// proportion (in fen, the remainder to the largest shares), so that a voucher
// paid in part adds only what was paid and the groups add up to the totals.
// Groups come in the order they are first met.
QList<CashGroup> groupRows(const Database &db, bool receipts, const QSet<QString> &subjects)
{
    struct Found {
        CashGroup group;
        qint64 firstRow, firstLine;
    };
    QList<Found> found;
    // One group per kind outside the split kinds, holding the sum of absolute fen and the smallest
    // rowid of that kind.
    db.forEach(QStringLiteral("select x.收支种类, sum(abs(cast(round(x.金额*100) as integer))), min(x.rowid) "
                              "from customer_lsz_xjrj x where x.金额 %1 0 and not (%2) group by x.收支种类")
                   .arg(sign(receipts), splitCondition(receipts)),
               {}, [&](const QSqlQuery &q) {
                   // An empty subject id marks a group keyed by kind, which is how vouchers tells
                   // the two sorts apart.
                   found.append({CashGroup{q.value(0).toString(), QString(),
                                           Money::fromFen(q.value(1).toLongLong()), receipts},
                                 q.value(2).toLongLong(), 0});
               });

    struct Line {
        qint64 row, line, fen;
        QString kmid, label;
    };
    QHash<QString, int> groupOf; // kmid -> index in found
    QList<Line> lines;
    // Spreads the fen moved by the current money row over its collected lines in proportion to
    // their fen. Example: three lines of 100 fen and 100 moved give 33 each, 99 in all, with equal
    // remainders of 100; the stable sort leaves them in line order, so the first line gets the
    // extra fen, giving 34, 33, 33.
    auto share = [&](qint64 moved) {
        qint64 total = 0;
        for (const Line &l : lines)
            total += l.fen;
        QList<qint64> parts;
        QList<std::pair<qint64, int>> remainders;
        qint64 given = 0;
        for (int i = 0; i < lines.size(); ++i) {
            // 128 bits: the largest amounts multiplied overflow 64.
            const __int128 product = static_cast<__int128>(lines[i].fen) * moved;
            // When the lines already add up to what moved, each keeps its own fen; when they add
            // up to 0 every share is 0.
            const qint64 part = total == moved || total == 0 ? lines[i].fen : qint64(product / total);
            parts << part;
            given += part;
            if (total != moved && total != 0)
                remainders.append({qint64(product % total), i});
        }
        std::stable_sort(remainders.begin(), remainders.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        // Each missing fen goes to the next largest remainder; since the floors fall short by less
        // than one fen per line, no line gets more than one extra.
        for (int k = 0; given < moved && k < remainders.size(); ++k, ++given)
            ++parts[remainders[k].second];
        for (int i = 0; i < lines.size(); ++i) {
            const Line &l = lines[i];
            // A subject's group is created when one of its lines first receives a share, taking
            // that line's label and position.
            auto it = groupOf.find(l.kmid);
            if (it == groupOf.end()) {
                it = groupOf.insert(l.kmid, int(found.size()));
                found.append({CashGroup{l.label, l.kmid, Money(), receipts}, l.row, l.line});
            }
            found[*it].group.amount = found[*it].group.amount + Money::fromFen(parts[i]);
        }
        // Cleared so the next money row starts with no lines; calling share with no lines changes
        // nothing.
        lines.clear();
    };
    // Starting at -1 makes the first row look new; its share call then finds no lines.
    qint64 currentRow = -1, moved = 0;
    // Each split row is joined to every line of its voucher in the combined journal, ordered so
    // the lines of one money row arrive together.
    db.forEach(QStringLiteral("select x.rowid, abs(cast(round(x.金额*100) as integer)), t.rowid, t.kmid, "
                              "abs(cast(round(t.金额*100) as integer)), t.收支种类 "
                              "from customer_lsz_xjrj x join customer_lsz_total t on t.单据编号 = x.单据编号 "
                              "where x.金额 %1 0 and %2 order by x.rowid, t.rowid")
                   .arg(sign(receipts), splitCondition(receipts)),
               {}, [&](const QSqlQuery &q) {
                   const qint64 row = q.value(0).toLongLong();
                   // A new money row first settles the lines gathered for the previous one.
                   if (row != currentRow) {
                       share(moved);
                       currentRow = row;
                       moved = q.value(1).toLongLong();
                   }
                   const QString kmid = q.value(3).toString();
                   // Only lines on the listed subjects take a share; a money row with none of them
                   // adds nothing to any group.
                   if (subjects.contains(kmid))
                       lines.append({row, q.value(2).toLongLong(), q.value(4).toLongLong(), kmid,
                                     q.value(5).toString()});
               });
    // Settles the lines of the last money row, which no later row triggers.
    share(moved);
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.firstRow != b.firstRow ? a.firstRow < b.firstRow : a.firstLine < b.firstLine;
    });
    QList<CashGroup> groups;
    for (Found &f : found)
        groups.append(std::move(f.group));
    return groups;
}
} // namespace

// For a group keyed by kind, the vouchers of rows of that kind; for a subject group, the
// split-kind vouchers that have a line on that subject; both in order of first appearance.
QStringList CashJournal::vouchers(const Database &db, const CashGroup &g)
{
    QStringList out;
    const QString sql =
        g.subjectId.isEmpty()
            ? QStringLiteral(
                  "select x.单据编号 from customer_lsz_xjrj x where x.金额 %1 0 and x.收支种类 = ? "
                  "and not (%2) group by x.单据编号 order by min(x.rowid)")
                  .arg(sign(g.receipt), splitCondition(g.receipt))
            : QStringLiteral("select x.单据编号 from customer_lsz_xjrj x join customer_lsz_total t "
                             "on t.单据编号 = x.单据编号 where x.金额 %1 0 and %2 and t.kmid = ? "
                             "group by x.单据编号 order by min(x.rowid)")
                  .arg(sign(g.receipt), splitCondition(g.receipt));
    db.forEach(sql, {g.subjectId.isEmpty() ? g.label : g.subjectId},
               [&](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

QStringList CashJournal::handlerChoices(const Database &db)
{
    // The AllHandlers choice comes first, then one "id-name" entry per member in table order.
    QStringList out{AllHandlers};
    for (const Row &r :
         db.select(QStringLiteral("select 职员编号, 职员姓名 from customer_members order by rowid")))
        out << r.text(QStringLiteral("职员编号")) + u'-' + r.text(QStringLiteral("职员姓名"));
    return out;
}

QSet<QString> CashJournal::subjectsBelow(const Database &db, int rootId)
{
    // One pass in id order: a row is taken when its trimmed parentid is the root or an id already
    // taken, so a subject is found once its parent came before it in that order; the root itself
    // is not returned.
    QSet<QString> tree{QString::number(rootId)};
    QSet<QString> below;
    for (const Row &r : db.select(QStringLiteral("select id, parentid from customer_kjkm where "
                                                 "parentid<>'mother' and pro='class' order by id"))) {
        if (tree.contains(r.text(QStringLiteral("parentid")).trimmed())) {
            const QString id = r.text(QStringLiteral("id"));
            tree.insert(id);
            below.insert(id);
        }
    }
    return below;
}

QString CashSource::caption() const
{
    if (isCash())
        return QStringLiteral("现金日记");
    // A bank source names its account in brackets only when a bank account is chosen.
    return bankAccount ? QStringLiteral("银行日记（%1）").arg(name) : QStringLiteral("银行日记");
}

CashDay CashJournal::refresh(Database &db, const QDate &start, const QDate &end, const QString &handlerChoice,
                             const QSet<QString> &incomeIds, const QSet<QString> &expenseIds,
                             const Progress &progress, const CashSource &source)
{
    const QString journal = MoneyLedger::journal(source.account);
    const SqlCondition range = dateRangeCondition(journal, QStringLiteral("录入时间"), start, end);
    QString where = range.sql;
    QVariantList params = range.params;
    // The operator filter applies only when a single handler is chosen.
    if (handlerChoice != AllHandlers) {
        where += QStringLiteral(" and 操作员 = ?");
        params << handlerChoice;
    }
    if (!source.isCash() && source.bankAccount) {
        where += QStringLiteral(" and coalesce(zhid,25) = ?");
        params << *source.bankAccount;
    }
    where += QStringLiteral(" and coalesce(hr,0)<>1 and coalesce(hrfix,0)<>1");

    CashDay day;
    // Progress runs in four steps, 0 of 4 through 4 of 4.
    if (progress)
        progress(0, 4);
    db.transaction([&] {
        // The work table holds only the current selection, so earlier results are cleared first.
        db.exec(QStringLiteral("delete from customer_lsz_xjrj"));
        // The running sum is taken in fen over the selection in entry order.
        db.exec(QStringLiteral(
                    "insert into customer_lsz_xjrj(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,"
                    "realje,单据编号,yfys,摘要,softcraft) "
                    "select 录入时间,客户名称,收支种类,金额,"
                    "sum(cast(round(金额*100) as integer)) over (order by 帐款编号 rows unbounded "
                    "preceding)/100.0,"
                    "类别,操作员,备注,realje,单据编号,yfys,摘要,softcraft from %1 where %2 "
                    "order by 帐款编号")
                    .arg(journal, where),
                params);
        // The work table holds exactly the selection, so the totals come from it.
        const Row sums = db.selectOne(QStringLiteral(
            "select coalesce(sum(case when 金额>0 then cast(round(金额*100) as integer) end),0), "
            "coalesce(sum(case when 金额<0 then cast(round(金额*100) as integer) end),0) "
            "from customer_lsz_xjrj"));
        // Amounts are summed in fen; payments come out negative and are turned positive.
        day.receipts = Money::fromFen(sums.record().value(0).toLongLong());
        day.payments = Money::fromFen(sums.record().value(1).toLongLong()).abs();
        if (progress)
            progress(1, 4);
        // groupRows reads the work table filled just above, so it must come after the insert.
        day.income = groupRows(db, true, incomeIds);
        if (progress)
            progress(2, 4);
        day.expense = groupRows(db, false, expenseIds);
        if (progress)
            progress(3, 4);
        // The print table gets every line from lines(day), the two heading lines with empty
        // amounts included.
        db.exec(QStringLiteral("delete from customer_tmp_prtxjrj"));
        for (const CashLine &l : lines(day))
            db.exec(QStringLiteral("insert into customer_tmp_prtxjrj(kjkm,je) values(?,?)"),
                    {l.label, l.amount});
    });
    // The balance is taken at the end date, after the work tables are rebuilt.
    day.onHand = MoneyLedger::balanceAt(db, source.account, end, source.bankAccount);
    day.onHandLabel = source.name + QStringLiteral("余额");
    if (progress)
        progress(4, 4);
    return day;
}

QStringList CashJournal::summaryTexts(const CashDay &day)
{
    return {QStringLiteral("收入合计:") + Amounts::display(day.receipts),
            QStringLiteral("支出合计:") + Amounts::display(day.payments),
            QStringLiteral("收支差额:") + Amounts::display(day.difference()),
            day.onHandLabel + u':' + Amounts::display(day.onHand)};
}

QList<CashLine> CashJournal::lines(const CashDay &day)
{
    QList<CashLine> out;
    // Heading lines carry index -1 and no amount; group lines carry their index into income or
    // expense.
    out << CashLine{CashLine::IncomeHeading, QStringLiteral("收入"), QString(), -1};
    for (int i = 0; i < day.income.size(); ++i)
        out << CashLine{CashLine::Income, day.income[i].label, day.income[i].amount.toShortText(), i};
    out << CashLine{CashLine::ExpenseHeading, QStringLiteral("支出"), QString(), -1};
    for (int i = 0; i < day.expense.size(); ++i)
        out << CashLine{CashLine::Expense, day.expense[i].label, day.expense[i].amount.toShortText(), i};
    return out;
}

int CashJournal::fillDetail(Database &db, const QStringList &vouchers, const CashSource &source)
{
    QVariantList params;
    QString account;
    if (!source.isCash() && source.bankAccount) {
        // The trailing space keeps this condition apart from the "order by" that follows it in the
        // statement.
        account = QStringLiteral("and coalesce(zhid,25) = ? ");
        params << *source.bankAccount;
    }
    // The numbers go in as one bound JSON array, however many there are.
    QJsonArray list;
    for (const QString &v : vouchers)
        list.append(v);
    const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    int n = 0;
    db.transaction([&] {
        db.exec(QStringLiteral("delete from customer_syb_mx"));
        // The result is what db.exec reports for the insert, returned as it stands.
        n = db.exec(QStringLiteral("insert into customer_syb_mx(idate,djno,zy,je,hr,hrfix) "
                                   "select 录入时间,单据编号,摘要,金额,coalesce(hr,0),coalesce(hrfix,0) "
                                   "from %1 where 单据编号 in (%2) %3"
                                   "order by 帐款编号")
                        .arg(MoneyLedger::journal(source.account), Dialect::boundTexts(db.engine()), account),
                    QVariantList{json} + params);
    });
    return n;
}

QString CashJournal::title(const QString &company, const QString &startText, const QString &endText,
                           const QString &handlerChoice, const QString &caption)
{
    // Equal start and end texts show as one date, otherwise "start 至 end".
    const QString range = startText == endText ? startText : startText + QStringLiteral(" 至 ") + endText;
    return company + range + caption + QStringLiteral("       经手人：") + handlerChoice;
}

QString CashJournal::detailTitle(const QString &company, const QString &startText, const QString &endText,
                                 const QString &label, const QString &handlerChoice, const QString &caption)
{
    const QString range = startText == endText ? startText : startText + QStringLiteral(" 至 ") + endText;
    return company + range + caption + QStringLiteral("     ") + label + QStringLiteral(" 明细帐")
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
    sums.left = summaryTexts(day).join(QStringLiteral("    "));
    r.pageHeader << head << sums;
    // Widths are relative, so the subject column takes 120/190 of the printable width.
    r.columns = {{QStringLiteral("收支科目"), 120, Qt::AlignLeft},
                 {QStringLiteral("金额"), 70, Qt::AlignRight}};
    for (const CashLine &l : lines) {
        ReportRow row{{l.label, Amounts::displayText(l.amount)}};
        // The income and expense heading lines print bold.
        row.bold = l.kind == CashLine::IncomeHeading || l.kind == CashLine::ExpenseHeading;
        r.rows << row;
    }
    ReportBandLine foot;
    foot.right = QStringLiteral("页数：") + ReportPageNumber;
    // A rule, then the page number at the right of every page's foot.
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
    // Totals are written in two-decimal form, so the money column reads them as numbers.
    t.totals << QStringList{QStringLiteral("收入合计"), day.receipts.toTwoDecimals()}
             << QStringList{QStringLiteral("支出合计"), day.payments.toTwoDecimals()}
             << QStringList{QStringLiteral("收支差额"), day.difference().toTwoDecimals()}
             << QStringList{day.onHandLabel, day.onHand.toTwoDecimals()};
    return t;
}
