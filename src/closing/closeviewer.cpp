/*
 * Lists the closes of the current year or of an archived year, and turns each close's stored 损益表
 * and 资产表 texts into StatementTables for display and into TableShapes for export. The current year
 * has an empty key and reads customer_yjlist and customer_yjbackup. An archived year from
 * customer_backupyearlist reads the tables of the same names prefixed with backup_ and its key.
 */
#include "closing/closeviewer.h"

#include "closing/closetree.h"
#include "common/amounts.h"
#include "closing/snapshots.h"
#include "store/database.h"
#include "store/money.h"

namespace {
// The archives' table names are made of a ten-digit key and fixed names.
bool validKey(const QString &key)
{
    // The key is spliced straight into table names, so only a key of exactly ten digits is
    // accepted.
    if (key.size() != 10)
        return false;
    for (QChar c : key)
        if (!c.isDigit())
            return false;
    return true;
}

QList<CloseViewer::Close> readCloses(const Database &db, const QString &list, const QString &backup)
{
    QList<CloseViewer::Close> out;
    // With the left join, a close that has no matching backup row still appears, with empty
    // statement texts.
    db.forEach(
        QStringLiteral("select l.monthname, l.istartdate, l.ienddate, b.syb_backup, b.zcb_backup "
                       "from %1 l left join %2 b on b.idatestart=l.istartdate and b.idateend=l.ienddate "
                       "order by l.编号")
            .arg(list, backup),
        {}, [&](const QSqlQuery &q) {
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString()});
        });
    return out;
}

QString period(const CloseViewer::Close &c)
{
    return QStringLiteral("%1（%2 至 %3）").arg(c.name, c.startText, c.endText);
}

QString titled(const QString &company, const QString &what)
{
    return company.trimmed().isEmpty() ? what : company.trimmed() + QStringLiteral("  ") + what;
}

// Rows of the stored text padded to the statement's width.
QList<QStringList> rowsOf(const QString &text, int width)
{
    // Every row ends with exactly width cells, padded with empty cells or cut short.
    QList<QStringList> rows = SnapshotText::toGrid(text);
    for (QStringList &r : rows) {
        while (r.size() < width)
            r << QString();
        while (r.size() > width)
            r.removeLast();
    }
    return rows;
}

// The stored texts keep their form; amounts are shown the usual way.
void shown(QList<QStringList> &rows)
{
    // Column 0 is the label and keeps its text; every other cell goes through
    // Amounts::displayText.
    for (QStringList &r : rows) {
        for (qsizetype c = 1; c < r.size(); ++c)
            r[c] = Amounts::displayText(r[c]);
    }
}
} // namespace

QString CloseViewer::currentYearName()
{
    return QStringLiteral("本年度");
}

QList<CloseViewer::Year> CloseViewer::years(const Database &db)
{
    // The current year always comes first, with an empty key; archived years follow in rowid
    // order, and those with an invalid key are left out.
    QList<Year> out{{currentYearName(), QString()}};
    db.forEach(QStringLiteral("select yearname, tableahead from customer_backupyearlist order by rowid"), {},
               [&](const QSqlQuery &q) {
                   if (validKey(q.value(1).toString()))
                       out.append({q.value(0).toString(), q.value(1).toString()});
               });
    return out;
}

QList<CloseViewer::Close> CloseViewer::closes(const Database &db, const Year &year)
{
    if (year.key.isEmpty())
        return readCloses(db, QStringLiteral("customer_yjlist"), QStringLiteral("customer_yjbackup"));
    const QString list = QStringLiteral("backup_%1_customer_yjlist").arg(year.key);
    const QString backup = QStringLiteral("backup_%1_customer_yjbackup").arg(year.key);
    const QStringList tables = db.tables();
    // An archived year whose tables are missing simply has no closes.
    if (!tables.contains(list) || !tables.contains(backup))
        return {};
    return readCloses(db, list, backup);
}

StatementTable CloseViewer::profitLoss(const Close &close, const QString &company)
{
    StatementTable t;
    t.title = titled(company, QStringLiteral("损益表  ") + period(close));
    t.headings = {QStringLiteral("项目"), QStringLiteral("本期金额"), QStringLiteral("累计金额")};
    t.rows = rowsOf(close.profitLoss, 3);
    shown(t.rows);
    // The last row is treated as the totals row only when its label starts with 【 利润.
    if (!t.rows.isEmpty() && t.rows.last().value(0).startsWith(QStringLiteral("【 利润")))
        t.totals = t.rows.takeLast();
    return t;
}

namespace {
// A close stored before the statement named its totals kept the net figure
// under 资产合计 and left 负债合计 empty: shown in today's form, the stored
// text itself untouched.
void namedTotals(QList<QStringList> &rows)
{
    const QString net = CloseTree::topLabel(Snapshots::NetAssets);
    const QString liabilities = CloseTree::topLabel(QStringLiteral("负债合计"));
    // A last row already labelled as net assets means the stored text is in today's form, and
    // nothing is changed.
    if (rows.isEmpty() || rows.last().value(0) == net)
        return;
    qsizetype liabilityRow = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].value(0) == liabilities)
            liabilityRow = i;
    }
    // The rewrite applies only when a 负债合计 row exists and its amount is empty.
    if (liabilityRow < 0 || !rows[liabilityRow].value(1).isEmpty())
        return;
    Money payable;
    // Every row after 负债合计 counts as a liability; an amount that does not parse counts as zero.
    for (qsizetype i = liabilityRow + 1; i < rows.size(); ++i)
        payable += Money::parse(rows[i].value(1)).value_or(Money());
    const QString storedNet = rows.first().value(1);
    const Money netAmount = Money::parse(storedNet).value_or(Money());
    // The first row is taken as 资产合计. For example, a stored 1000 with liabilities of 300 and 200
    // becomes 1500, 负债合计 becomes 500, and a net-assets row of 1000 is appended.
    rows.first()[1] = (netAmount + payable).toShortText();
    rows[liabilityRow][1] = payable.toShortText();
    rows.append({net, storedNet});
}
} // namespace

StatementTable CloseViewer::assets(const Close &close, const QString &company)
{
    StatementTable t;
    t.title = titled(company, QStringLiteral("资产表  ") + period(close));
    t.headings = {QStringLiteral("项目"), QStringLiteral("金额")};
    t.rows = rowsOf(close.assets, 2);
    // Runs before shown(), because it parses the stored amount texts rather than the displayed
    // ones.
    namedTotals(t.rows);
    shown(t.rows);
    if (!t.rows.isEmpty() && t.rows.last().value(0) == CloseTree::topLabel(Snapshots::NetAssets))
        t.totals = t.rows.takeLast();
    return t;
}

// The first column is typed as text and every further column as money; the totals row, when
// present, becomes the single totals row.
TableShape CloseViewer::shapeOf(const StatementTable &table)
{
    TableShape t;
    t.title = table.title;
    t.headings = table.headings;
    t.kinds << TableShape::Kind::Text;
    for (int c = 1; c < table.headings.size(); ++c)
        t.kinds << TableShape::Kind::Money;
    t.rows = table.rows;
    if (!table.totals.isEmpty())
        t.totals << table.totals;
    return t;
}
