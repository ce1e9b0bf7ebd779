/*
 * Builds the two statement grids that a month-end close stores. buildProfitLoss sums the combined
 * journal by subject in fen for the period and reads carried amounts from customer_sybsum. It then
 * walks the CloseTree below the income root and the expense root. Each part's total row is
 * reserved before its children and filled in after them, and a profit row follows. buildAssets
 * lists the asset subjects, refills customer_wlz with partner balances, and sums fixed-asset
 * movements. It then writes the asset rows between a 资产合计 row placed first and the liability and
 * net-asset rows placed last, reporting progress through step.
 */
#include "closing/snapshots.h"

#include <QHash>

#include "closing/closetree.h"
#include "reports/moneyledger.h"
#include "store/database.h"
#include "store/datevalue.h"
#include "store/money.h"
#include "store/settings.h"

namespace {

const QString Income = QStringLiteral("收入类");
const QString Expense = QStringLiteral("支出类");
const QString Profit = QStringLiteral("利润");
// These tree ids are also stored in profitLossIds for their total rows.
constexpr int IncomeRoot = 3;
constexpr int ExpenseRoot = 4;

// Carried amounts by selfid; the first row of a key counts.
QHash<QString, Money> carriedAmounts(const Database &db)
{
    QHash<QString, Money> carried;
    db.forEach(QStringLiteral("select selfid, je from customer_sybsum"), {}, [&](const QSqlQuery &q) {
        const QString key = q.value(0).toString();
        // When customer_sybsum repeats a selfid, the first value read wins and later ones are
        // ignored.
        if (!carried.contains(key))
            carried.insert(key, Money::fromDouble(q.value(1).toDouble()));
    });
    return carried;
}

// Period sums in fen of the combined journal by subject id.
QHash<QString, Money> periodSums(const Database &db, const QDate &start, const QDate &end)
{
    QHash<QString, Money> sums;
    // Lines with hr=1 or hrfix=1 are excluded. Each amount is rounded to fen before summing.
    db.forEach(QStringLiteral(
                   "select kmid, sum(cast(round(金额*100) as integer)) from customer_lsz_total not indexed "
                   "where (hr<>1 and hrfix<>1) and (datevalue(录入时间) between ? and ?) "
                   "group by kmid"),
               {dateSerial(start), dateSerial(end)}, [&](const QSqlQuery &q) {
                   sums.insert(q.value(0).toString(), Money::fromFen(q.value(1).toLongLong()));
               });
    return sums;
}

// One part of the statement (income or expense): a row per subject below the
// root; returns the part's total.
Money subjectRows(const QList<CloseTreeNode> &nodes, const QHash<QString, Money> &sums,
                  const QHash<QString, Money> &carried, bool expense, const QString &keptApart,
                  MonthSnapshots &out)
{
    Money total;
    // Each row holds label, period amount and cumulative amount. A parent subject shows only its
    // carried amount and adds nothing to the total. A leaf expense is shown as its absolute value,
    // except keptApart, which keeps its sign. Example: an expense leaf summing to -50.00 with
    // carry 20.00 shows 50.00 and cumulative 70.00.
    for (const CloseTreeNode &n : nodes) {
        const QString id = QString::number(n.id);
        const Money carry = carried.value(id);
        const bool hasCarry = !carry.isZero();
        // A carried amount of zero is treated as no carry and leaves the cell empty.
        QStringList row{CloseTree::label(n), QString(), hasCarry ? carry.toTwoDecimals() : QString()};
        out.profitLossIds.append(n.id);
        if (!n.hasChildren) {
            const Money sum = sums.value(id);
            const Money shown = expense && id != keptApart ? sum.abs() : sum;
            // A zero period sum leaves the period cell empty, but the cumulative cell of a leaf is
            // always filled.
            if (!sum.isZero())
                row[1] = shown.toTwoDecimals();
            const Money cumulative = expense ? sum.abs() : sum;
            row[2] = (hasCarry ? carry + cumulative : cumulative).toTwoDecimals();
            total += shown;
        }
        out.profitLoss.append(row);
    }
    return total;
}

// Cash or bank at the end of the period, by date; the opening amount as
// stored while the book is not opened.
struct MoneyRow {
    QString text;
    Money amount;
};
MoneyRow accountBalance(const Database &db, LedgerAccount account, const QString &openingKey, bool booksOpen,
                        const QDate &end)
{
    // Before the book is opened, the stored opening text is shown as it stands. If it does not
    // parse, the amount counts as zero.
    if (!booksOpen) {
        const QString text = Settings(const_cast<Database &>(db)).text(openingKey).trimmed();
        return {text, Money::parse(text).value_or(Money())};
    }
    const Money balance = MoneyLedger::balanceAt(db, account, end);
    return {balance.toShortText(), balance};
}

} // namespace

QString MonthSnapshots::profitLossText() const
{
    return SnapshotText::fromGrid(profitLoss);
}
QString MonthSnapshots::profitLossIdText() const
{
    return SnapshotText::idList(profitLossIds);
}
QString MonthSnapshots::assetText() const
{
    return SnapshotText::fromGrid(assets);
}
QString MonthSnapshots::fixedAssetIdText() const
{
    return SnapshotText::idList(fixedAssetIds);
}

void Snapshots::buildProfitLoss(const Database &db, const QDate &start, const QDate &end,
                                const QString &keptApartExpenseId, MonthSnapshots &out)
{
    const CloseTree tree(db);
    const QHash<QString, Money> sums = periodSums(db, start, end);
    const QHash<QString, Money> carried = carriedAmounts(db);
    auto totalRow = [&](const QString &name, Money amount, Money cumulative, const QString &key) {
        const Money carry = carried.value(key);
        // The carry is added whenever the key exists in customer_sybsum, even when it is zero.
        const Money shown = carried.contains(key) ? cumulative + carry : cumulative;
        return QStringList{CloseTree::topLabel(name), amount.toTwoDecimals(), shown.toTwoDecimals()};
    };

    out.profitLoss.clear();
    out.profitLossIds.clear();
    // This is a placeholder for the income total row; it is filled once the children's total is
    // known.
    out.profitLoss.append(QStringList());
    out.profitLossIds.append(IncomeRoot);
    const Money income = subjectRows(tree.below(IncomeRoot), sums, carried, false, keptApartExpenseId, out);
    out.profitLoss[0] = totalRow(Income, income, income, QStringLiteral("maxsr"));

    // The index is saved because the expense rows are appended after the placeholder.
    const qsizetype expenseRow = out.profitLoss.size();
    out.profitLoss.append(QStringList());
    out.profitLossIds.append(ExpenseRoot);
    const Money expense = subjectRows(tree.below(ExpenseRoot), sums, carried, true, keptApartExpenseId, out);
    // The expense total keeps its sign in the period column but is made absolute in the cumulative
    // column.
    out.profitLoss[expenseRow] = totalRow(Expense, expense, expense.abs(), QStringLiteral("maxzc"));

    // For example, income 300.00 and expense 80.00 give a profit of 220.00.
    const Money profit = income - expense;
    // No id is appended for the profit row, so profitLossIds ends up one entry shorter than
    // profitLoss.
    out.profitLoss.append(totalRow(Profit, profit, profit, QStringLiteral("maxlr")));
}

void Snapshots::buildAssets(Database &db, const QDate &start, const QDate &end, MonthSnapshots &out,
                            const std::function<void(int done, int total)> &step)
{
    const CloseTree tree(db);
    const QList<CloseTreeNode> assets = tree.below(1,
                                                   {{22, QStringLiteral("库存商品总值")},
                                                    {24, QStringLiteral("现金")},
                                                    {25, QStringLiteral("银行存款")},
                                                    {27, QStringLiteral("应收款")},
                                                    {23, QStringLiteral("固定资产")}},
                                                   {22, 24, 25, 27, 23});

    // Fixed-asset subjects: every node below 固定资产.
    out.fixedAssetIds.clear();
    QSet<int> fixedAssets;
    for (int i = 0; i < assets.size(); ++i) {
        // Walks up the parent chain to a depth-1 node with id 23. Only its descendants are
        // collected, not 23 itself.
        for (int p = assets[i].parentIndex; p >= 0; p = assets[p].parentIndex) {
            if (assets[p].id == 23 && assets[p].depth == 1) {
                out.fixedAssetIds.append(assets[i].id);
                fixedAssets.insert(assets[i].id);
                break;
            }
        }
    }

    // The book counts as opened only when the createion setting is exactly "1".
    const bool booksOpen = Settings(db).text(QStringLiteral("createion")).trimmed() == u"1";
    const QVariantList period{dateSerial(start), dateSerial(end)};

    // Partner balances of the period, all partners in one pass.
    db.exec(QStringLiteral("delete from customer_wlz"));
    // Each partner with pro='det' gets j minus d in fen. A positive balance goes to 应收款 and a
    // negative one to 应付款 as a positive amount. Partners with no lines in the period get zeros.
    db.exec(
        QStringLiteral(
            "insert into customer_wlz(单位全名,应收款,应付款,wldwid) "
            "select w.单位名称, case when coalesce(g.b,0)>0 then g.b/100.0 else 0.0 end, "
            "case when coalesce(g.b,0)<0 then -g.b/100.0 else 0.0 end, cast(w.id as text) "
            "from customer_wldw w left join ("
            "  select wldwid, sum(cast(round(j*100) as integer))-sum(cast(round(d*100) as integer)) as b "
            "  from customer_lsz_wlfx not indexed where (datevalue(idate) between ? and ?) group by wldwid"
            ") g on g.wldwid=cast(w.id as text) where w.pro='det' order by w.id"),
        period);
    const Row owed = db.selectOne(QStringLiteral(
        "select sum(cast(round(应收款*100) as integer)) as r, sum(cast(round(应付款*100) as integer)) as p "
        "from customer_wlz"));
    const Money receivable = Money::fromFen(owed.integer(QStringLiteral("r")));
    const Money payable = Money::fromFen(owed.integer(QStringLiteral("p")));

    // Fixed-asset movements of the period by subject.
    QHash<QString, Money> fixedMoves;
    db.forEach(QStringLiteral(
                   "select gdzc_id, sum(cast(round(j*100) as integer))-sum(cast(round(d*100) as integer)) "
                   "from customer_lsz_gdzc where (datevalue(idate) between ? and ?) group by gdzc_id"),
               period, [&](const QSqlQuery &q) {
                   fixedMoves.insert(q.value(0).toString(), Money::fromFen(q.value(1).toLongLong()));
               });

    // The asset total, the subject rows, the two liability rows, the net assets.
    const int total = int(assets.size()) + 4;
    int done = 0;
    auto advance = [&] {
        if (step)
            step(++done, total);
    };
    out.assets.clear();
    out.assets.append({CloseTree::topLabel(QStringLiteral("资产合计")), QString()});
    advance();
    Money sum;
    for (const CloseTreeNode &n : assets) {
        QStringList row{CloseTree::label(n), QString()};
        if (n.id == 22) {
            const Row stock = db.selectOne(
                QStringLiteral("select sum(cast(round(期初总价*100) as integer)) as s from customer_kucun "
                               "where ckid='30' and delsy='+'"));
            // A null sum (no matching stock rows) leaves the cell empty and adds nothing.
            if (!stock.value(QStringLiteral("s")).isNull()) {
                const Money value = Money::fromFen(stock.integer(QStringLiteral("s")));
                row[1] = value.toShortText();
                sum += value;
            }
        } else if (n.id == 24 || n.id == 25) {
            const MoneyRow b = n.id == 24 ? accountBalance(db, LedgerAccount::Cash,
                                                           QStringLiteral("initcash"), booksOpen, end)
                                          : accountBalance(db, LedgerAccount::Bank,
                                                           QStringLiteral("initbankmoney"), booksOpen, end);
            row[1] = b.text;
            sum += b.amount;
        } else if (n.id == 27) {
            row[1] = receivable.toShortText();
            sum += receivable;
        } else if (fixedAssets.contains(n.id)) {
            const Money value = fixedMoves.value(QString::number(n.id));
            // A negative movement leaves the cell empty and is kept out of the sum. A zero
            // movement is shown.
            if (!value.isNegative()) {
                row[1] = value.toShortText();
                sum += value;
            }
        }
        out.assets.append(row);
        advance();
    }
    // Fills the placeholder row with the sum of all asset rows.
    out.assets[0][1] = sum.toShortText();
    out.assets.append({CloseTree::topLabel(QStringLiteral("负债合计")), payable.toShortText()});
    advance();
    // The payables appear twice: under 负债合计 and as the 应付款 row.
    out.assets.append(
        {CloseTree::label({29, QStringLiteral("应付款"), 1, false, -1}), payable.toShortText()});
    advance();
    // For example, assets of 1000.00 and payables of 300.00 give net assets of 700.00.
    out.assets.append({CloseTree::topLabel(Snapshots::NetAssets), (sum - payable).toShortText()});
    advance();
}
