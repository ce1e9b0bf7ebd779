/*
 * Checks a main book against the rules posting keeps, one step at a time: settings that must read
 * as amounts, dates or flags; each voucher against the journal rows its kind needs, and journal
 * rows whose voucher is gone; cash and bank balances against opening settings plus journal sums;
 * partner totals against the partner ledger; the operation log's chain; and each voucher's stored
 * grid against its journal rows. The Steps table holds the step functions, and BookRules::run
 * calls one by index. Each step appends Findings to a shared list and reports the statements it
 * runs through a Source to the optional recorder. A failing statement throws its error text, which
 * run turns into one finding naming the step.
 */
#include "maintenance/bookrules.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <optional>

#include "audit/auditlog.h"
#include "store/dates.h"
#include "store/dialect.h"
#include "store/fensum.h"
#include "store/files.h"
#include "store/money.h"
#include "vouchers/vouchergrid.h"

namespace {
// The book every finding here names, since all the rules read the main book.
const QString Main = Files::MainBook;

// Only the QPSQL driver counts as PostgreSQL; any other driver is treated as SQLite.
Engine engineOf(const QSqlDatabase &db)
{
    return db.driverName() == u"QPSQL" ? Engine::Postgres : Engine::Sqlite;
}

// The sum of an amount column in whole fen. PostgreSQL's round() of a
// double breaks ties to even; its fensum() rounds them away from zero, as
// SQLite's round() does.
QString fenSum(const QSqlDatabase &db, const QString &column)
{
    // Each value is turned into fen before summing, so doubles never add up their errors: 0.1 and
    // 0.2 give 10 + 20 = 30 fen exactly. Over no rows the sum is NULL, which is why callers wrap
    // it in coalesce(…,0).
    return engineOf(db) == Engine::Postgres
               ? FenSum::of(column, true)
               : QStringLiteral("sum(cast(round(%1*100) as integer))").arg(column);
}

// Catalogue names are spliced into SQL, so each is wrapped in double quotes with inner quotes
// doubled: a"b becomes "a""b". This keeps an odd archive name as one identifier.
QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// Where a rule's statements run, and who is told of each.
struct Source {
    QSqlDatabase db;
    // Held by reference: the recorder given to a step must outlive every Query built from this
    // Source.
    const BookRules::Recorder &record;
};

// Building a Query runs its statement, so rows can be read with next() right away; a failed
// prepare or exec throws a QString holding the driver's error, a newline, then the SQL.
struct Query {
    QSqlQuery q;
    Engine engine;
    // This constructor tells the recorder nothing; the catalogue look-ups use it.
    explicit Query(QSqlDatabase db, const QString &sql, const QVariantList &params = {})
        : q(db), engine(engineOf(db))
    {
        run(sql, params);
    }
    Query(const Source &source, const QString &sql, const QVariantList &params = {})
        : q(source.db), engine(engineOf(source.db))
    {
        // The recorder hears of the statement before it runs, so a statement that then fails is
        // still recorded.
        if (source.record)
            source.record(sql, params);
        run(sql, params);
    }
    void run(const QString &sql, const QVariantList &params)
    {
        // Rows are read once, in order, so the driver need not keep them for scrolling back.
        q.setForwardOnly(true);
        if (!q.prepare(Dialect::adapt(engine, sql)))
            throw q.lastError().text() + u'\n' + sql;
        // Parameters bind by position, in the order of the placeholders in the SQL.
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        if (!q.exec())
            throw q.lastError().text() + u'\n' + sql;
    }
    bool next() { return q.next(); }
    QVariant at(int i) const { return q.value(i); }
    QString text(int i) const { return q.value(i).toString(); }
    qint64 integer(int i) const { return q.value(i).toLongLong(); }
};

// Stored amounts are REAL; a text that holds no number reads as nothing.
std::optional<Money> storedMoney(const QVariant &v)
{
    if (v.isNull())
        return Money();
    if (v.typeId() == QMetaType::QString)
        return Money::parse(v.toString().trimmed());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Money::fromDouble(d);
}

// Archive tables a year-end close leaves ("backup_<key>_<table>").
QStringList archivesOf(QSqlDatabase db, const QString &table)
{
    // Matching ignores case: for customer_lc, "backup_k_customer_lc" matches, but
    // "backup_customer_lc" does not, because after the seven-character prefix, "customer_lc" lacks
    // the leading underscore. The names come back with their stored case.
    const QString suffix = u'_' + table.toLower();
    QStringList names;
    Query q(db, Dialect::tablesQuery(engineOf(db)));
    while (q.next()) {
        const QString name = q.text(0);
        const QString lower = name.toLower();
        if (lower.startsWith(QStringLiteral("backup_")) && lower.mid(7).endsWith(suffix))
            names << name;
    }
    return names;
}

bool hasTable(QSqlDatabase db, const QString &table)
{
    // True when the catalogue query returns any row for the name.
    Query q(db, Dialect::hasTableQuery(engineOf(db)), {table});
    return q.next();
}

void checkSettings(QSqlDatabase db, QList<BookAudit::Finding> &out, const BookRules::Recorder &record)
{
    const Source src{db, record};
    QHash<QString, QVariant> values;
    {
        Query q(src, QStringLiteral("select setname, restr from setting"));
        while (q.next())
            values.insert(q.text(0), q.at(1));
    }
    auto where = [](const QString &key) {
        return QStringLiteral("setting 表中 setname='%1' 的 restr").arg(key);
    };
    // Each amount key must have a row and parse as money. A missing row is its own finding and
    // skips the parse.
    for (const char *key : {"initcash", "yecash", "initbankmoney", "bankmoney", "ysksx", "yfksx"}) {
        const QString k = QString::fromLatin1(key);
        if (!values.contains(k)) {
            out.append({Main, QStringLiteral("设置 %1 不存在（应为金额）").arg(k),
                        QStringLiteral("setting 表缺少 setname='%1' 这一行").arg(k)});
            continue;
        }
        const QString v = values.value(k).toString().trimmed();
        if (!Money::parse(v))
            out.append({Main, QStringLiteral("设置 %1 的值“%2”不是金额").arg(k, v), where(k)});
    }
    // After trimming, createion must be exactly "0" or "1"; a value such as "01" or "true" is
    // named.
    if (!values.contains(QStringLiteral("createion")))
        out.append({Main, QStringLiteral("设置 createion 不存在（应为 0 或 1）"),
                    QStringLiteral("setting 表缺少 setname='createion' 这一行")});
    else {
        const QString v = values.value(QStringLiteral("createion")).toString().trimmed();
        if (v != u"0" && v != u"1")
            out.append({Main, QStringLiteral("设置 createion 的值“%1”不是 0 或 1").arg(v),
                        where(QStringLiteral("createion"))});
    }
    // Unlike the amounts, a missing or blank date passes; only a non-empty value that
    // Dates::readStored cannot read is named.
    for (const char *key : {"opendate", "lastjc"}) {
        const QString k = QString::fromLatin1(key);
        const QString v = values.value(k).toString().trimmed();
        if (!v.isEmpty() && !Dates::readStored(v).isValid())
            out.append({Main, QStringLiteral("设置 %1 的值“%2”不是日期").arg(k, v), where(k)});
    }
    const QString count = values.value(QStringLiteral("jccount")).toString().trimmed();
    bool ok = true;
    // Comma operator: toInt runs first to set ok, then !ok decides. An empty count passes.
    if (!count.isEmpty() && (count.toInt(&ok), !ok))
        out.append({Main, QStringLiteral("设置 jccount 的值“%1”不是整数").arg(count),
                    where(QStringLiteral("jccount"))});

    // Here a blank date is a finding. Each month-end close row can give two findings, one for each
    // date.
    Query closes(src, QStringLiteral(
                          "select 编号, monthname, istartdate, ienddate from customer_yjlist order by 编号"));
    while (closes.next()) {
        for (int i : {2, 3}) {
            const QString v = closes.text(i);
            if (!Dates::readStored(v).isValid())
                out.append({Main,
                            QStringLiteral("月结“%1”的%2“%3”不是日期")
                                .arg(closes.text(1),
                                     i == 2 ? QStringLiteral("开始日期") : QStringLiteral("结束日期"), v),
                            QStringLiteral("customer_yjlist 表 编号=%1").arg(closes.integer(0))});
        }
    }
}

// Both queries go through src, so the recorder hears each of them.
void checkVouchers(QSqlDatabase db, QList<BookAudit::Finding> &out, const BookRules::Recorder &record)
{
    const Source src{db, record};
    // Each posted kind leaves these rows behind (transfers between
    // sub-accounts leave none, so transfers are not asked for any). Only the
    // vouchers that lack some come back, and each journal is asked only
    // when the kind needs it.
    Query q(src, QStringLiteral(
                     "select 编号, 单据编号, 单据类型, zh, has_total, has_wlfx, has_xj, has_bank from ("
                     " select 编号, 单据编号, 单据类型, trim(coalesce(d_zh,'')) as zh, 单据类型<>'现金支出' "
                     "as partner,"
                     " exists(select 1 from customer_lsz_total t where t.单据编号=c.单据编号) as has_total,"
                     " exists(select 1 from customer_lsz_wlfx w where w.djno=c.单据编号) as has_wlfx,"
                     " exists(select 1 from customer_lsz_xj x where x.单据编号=c.单据编号) as has_xj,"
                     " exists(select 1 from customer_lsz_bank b where b.单据编号=c.单据编号) as has_bank"
                     " from customer_lc c where 单据类型 in ('收入单','现金支出','往来支出'))"
                     " where not has_total or (partner and not has_wlfx) or ((not partner or zh='现金') and "
                     "not has_xj)"
                     " or (partner and zh='银行存款' and not has_bank) order by 编号"));
    // The SQL returns only vouchers that lack something; the loop works out again which rows are
    // missing. Every kind needs a combined-journal row. Kinds other than 现金支出 need a
    // partner-ledger row. 现金支出, or any voucher with zh 现金, needs a cash row. A partner kind with
    // zh 银行存款 needs a bank row. So a 收入单 with zh 银行存款 needs total, wlfx and bank rows but no cash
    // row. The partner test here must stay the same as the one in the SQL.
    while (q.next()) {
        const QString number = q.text(1);
        const QString kind = q.text(2);
        const QString zh = q.text(3);
        const bool partner = kind != u"现金支出";
        QStringList missing;
        if (!q.integer(4))
            missing << QStringLiteral("流水帐 customer_lsz_total");
        if (partner && !q.integer(5))
            missing << QStringLiteral("往来帐 customer_lsz_wlfx");
        if ((!partner || zh == u"现金") && !q.integer(6))
            missing << QStringLiteral("现金日记帐 customer_lsz_xj");
        if (partner && zh == u"银行存款" && !q.integer(7))
            missing << QStringLiteral("银行日记帐 customer_lsz_bank");
        if (!missing.isEmpty())
            out.append({Main,
                        QStringLiteral("单据 %1（%2）缺少%3中的记录").arg(number, kind, missing.join(u'、')),
                        QStringLiteral("customer_lc 表 编号=%1，以及上述表中 单据编号='%2' 的行")
                            .arg(q.integer(0))
                            .arg(number)});
    }

    // Journal rows whose voucher is neither posted nor archived by a year-end close.
    QStringList vouchers{QStringLiteral("customer_lc")};
    // Archived voucher tables count as known, so journal rows of vouchers archived by a year-end
    // close are not named.
    vouchers << archivesOf(db, QStringLiteral("customer_lc"));
    QStringList known;
    for (const QString &t : vouchers)
        known << QStringLiteral("select 单据编号 from %1").arg(quoted(t));
    // Every voucher table's numbers joined into one subquery, used below as the NOT IN list.
    const QString knownSql = known.join(QStringLiteral(" union all "));
    const struct {
        const char *table;
        const char *column;
        const char *label;
    } journals[] = {{"customer_lsz_total", "单据编号", "流水帐"},
                    {"customer_lsz_xj", "单据编号", "现金日记帐"},
                    {"customer_lsz_bank", "单据编号", "银行日记帐"},
                    {"customer_lsz_wlfx", "djno", "往来帐"}};
    // Each journal is checked on its own; the partner ledger keys its voucher by djno, the others
    // by 单据编号.
    for (const auto &j : journals) {
        const QString table = QString::fromUtf8(j.table);
        const QString column = QString::fromUtf8(j.column);
        // Grouped first: one look-up a voucher number, not one a row.
        Query o(src, QStringLiteral("select %2, n from (select %2, count(*) as n from %1 group by %2)"
                                    " where %2 not in (%3) or %2 is null order by %2")
                         .arg(table, column, knownSql));
        // One finding per missing voucher number, with how many rows name it; rows with a NULL
        // number show as （空）.
        while (o.next())
            out.append({Main,
                        QStringLiteral("%1有 %2 行记录的单据 %3 不存在")
                            .arg(QString::fromUtf8(j.label))
                            .arg(o.integer(1))
                            .arg(o.at(0).isNull() ? QStringLiteral("（空）") : o.text(0)),
                        QStringLiteral("%1 表中 %2='%3' 的行，customer_lc 中没有这张单据")
                            .arg(table, column, o.text(0))});
    }
}

// A voucher's stored grid against the rows its posting wrote: the combined
// journal holds one row per line with the line's amount, the cash journal
// one per cash-bank move of a transfer; a reversing voucher keeps the grid
// of the one it reverses and the amounts negated. Nothing is escaped in the
// grid text, so a mark inside a cell shows as a line too many or a line of
// too many fields.
void checkGrids(QSqlDatabase db, QList<BookAudit::Finding> &out, const BookRules::Recorder &record)
{
    const Source src{db, record};
    const QString transfer = QStringLiteral("提现转帐");
    // Rows come ordered by number, then id, so duplicates of one number arrive together. For
    // transfers the row count and fen sum come from the cash journal, for other kinds from the
    // combined journal. The subqueries give the same values on every row that shares a number.
    Query q(src, QStringLiteral(
                     "select 编号, 单据编号, 单据类型, d_data, coalesce(hrfix,0)=1,"
                     " case when 单据类型='提现转帐' then (select count(*) from customer_lsz_xj x where "
                     "x.单据编号=c.单据编号)"
                     " else (select count(*) from customer_lsz_total t where t.单据编号=c.单据编号) end,"
                     " case when 单据类型='提现转帐' then (select coalesce(%1,0)"
                     " from customer_lsz_xj x where x.单据编号=c.单据编号)"
                     " else (select coalesce(%1,0)"
                     " from customer_lsz_total t where t.单据编号=c.单据编号) end"
                     " from customer_lc c where 单据类型 in ('收入单','现金支出','往来支出','提现转帐')"
                     " order by 单据编号, 编号")
                     .arg(fenSum(db, QStringLiteral("金额"))));

    // Numbers posted twice in an old book share their journal rows: the
    // lines of all of them are counted together. A line too many tells most
    // about a mark in a cell; then a line of the wrong shape, then amounts.
    struct Group {
        // lines and fen come from the grids, rows and rowsFen from the journal; badLine keeps only
        // the first bad line found.
        QString number, kind;
        qint64 lines = 0, fen = 0, rows = 0, rowsFen = 0;
        std::optional<BookAudit::Finding> badLine;
    };
    std::optional<Group> group;
    // Reports at most one finding per number, in a fixed order: a line-count mismatch first, then
    // a bad line, then a fen mismatch. A grid of 3 lines against 2 journal rows gives only the
    // count finding.
    auto finish = [&] {
        if (!group)
            return;
        const Group &g = *group;
        const bool isTransfer = g.kind == transfer;
        const QString journal = isTransfer ? QStringLiteral("现金日记帐") : QStringLiteral("流水帐");
        const QString where =
            QStringLiteral("customer_lc 表 单据编号='%1' 的 d_data，以及 %2 表中 单据编号='%1' 的行")
                .arg(g.number,
                     isTransfer ? QStringLiteral("customer_lsz_xj") : QStringLiteral("customer_lsz_total"));
        // A voucher without any combined-journal row is named by the voucher check.
        const bool counted = isTransfer || g.rows > 0;
        if (counted && g.lines != g.rows)
            out.append({Main,
                        QStringLiteral("单据 %1（%2）的明细解析出 %3 行%4，但%5中有 %6 行记录")
                            .arg(g.number, g.kind)
                            .arg(g.lines)
                            .arg(isTransfer ? QStringLiteral("现金与银行存款间的转帐") : QString(), journal)
                            .arg(g.rows),
                        where});
        else if (g.badLine)
            out.append(*g.badLine);
        else if (counted && g.fen != g.rowsFen)
            out.append({Main,
                        QStringLiteral("单据 %1（%2）的明细金额合计 %3 与%4中的合计 %5 不符")
                            .arg(g.number, g.kind, Money::fromFen(g.fen).toTwoDecimals(), journal,
                                 Money::fromFen(g.rowsFen).toTwoDecimals()),
                        where});
    };
    while (q.next()) {
        const QString number = q.text(1);
        // A new number flushes the finished group. The journal count and sum are taken from the
        // first row of the new group.
        if (!group || group->number != number) {
            finish();
            group = Group{number, q.text(2), 0, 0, q.integer(5), q.integer(6), std::nullopt};
        }
        Group &g = *group;
        const bool isTransfer = q.text(2) == transfer;
        // A non-transfer line is three fields with the amount at index 1; a transfer line is four
        // fields (from, to, amount, …) with the amount at index 2.
        const int fields = isTransfer ? 4 : 3;
        // When hrfix is 1, the grid keeps positive amounts while the journal holds negated ones,
        // so each line is negated: 100.00 adds −10000 fen.
        const qint64 sign = q.integer(4) ? -1 : 1;
        const QString where = QStringLiteral("customer_lc 表 编号=%1 的 d_data").arg(q.integer(0));
        const QList<QStringList> lines = VoucherGrid::split(q.text(3));
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList &f = lines[i];
            // A non-transfer line of the wrong shape still counts as a line, because posting wrote
            // a row for it. A transfer line does not count, since its from and to cannot be
            // trusted.
            if (f.size() != fields) {
                if (!g.badLine)
                    g.badLine = BookAudit::Finding{
                        Main,
                        QStringLiteral(
                            "单据 %1（%2）的明细第 %3 行有 %4 个栏目，应为 %5 个：内容中混入了分隔符“↑”或“↓”")
                            .arg(number, q.text(2))
                            .arg(i + 1)
                            .arg(f.size())
                            .arg(fields),
                        where};
                if (!isTransfer)
                    ++g.lines;
                continue;
            }
            const QString amountText = f[isTransfer ? 2 : 1];
            const auto amount = Money::parse(amountText.trimmed());
            // An amount that does not parse counts as 0 fen, but the line is still counted.
            if (!amount && !g.badLine)
                g.badLine = BookAudit::Finding{Main,
                                               QStringLiteral("单据 %1（%2）的明细第 %3 行的金额“%4”不是数字")
                                                   .arg(number, q.text(2))
                                                   .arg(i + 1)
                                                   .arg(amountText),
                                               where};
            const qint64 fen = amount ? amount->fen() : 0;
            if (!isTransfer) {
                ++g.lines;
                g.fen += sign * fen;
                continue;
            }
            // Only a move between cash and the bank leaves journal rows.
            const QString &from = f[0], &to = f[1];
            const QString cash = QStringLiteral("现金"), bank = QStringLiteral("银行存款");
            // Only moves between cash and the bank count, signed as the cash journal holds them:
            // 现金→银行存款 of 50.00 adds −5000 fen, and the reverse adds +5000.
            if ((from == cash && to == bank) || (from == bank && to == cash)) {
                ++g.lines;
                g.fen += sign * (from == cash ? -fen : fen);
            }
        }
    }
    // Flushes the last group, which no later number would close.
    finish();
}

// An entry edited or deleted outside the program breaks the log's chain.
void checkLog(QSqlDatabase db, QList<BookAudit::Finding> &out, const BookRules::Recorder &record)
{
    // Audit::check runs its own reads, so nothing from this step reaches the recorder.
    Q_UNUSED(record);
    const Audit::ChainCheck c = Audit::check(db);
    // The finding points at the first entry where the chain breaks.
    if (!c.whole())
        out.append({Main, AuditLog::checkText(c),
                    QStringLiteral("customer_czrz 表（操作日志）第 %1 号记录").arg(c.firstBroken)});
}

void checkBalances(QSqlDatabase db, QList<BookAudit::Finding> &out, const BookRules::Recorder &record)
{
    const Source src{db, record};
    const struct {
        const char *journal;
        const char *opening;
        const char *current;
        const char *label;
    } accounts[] = {{"customer_lsz_xj", "initcash", "yecash", "现金"},
                    {"customer_lsz_bank", "initbankmoney", "bankmoney", "银行存款"}};
    // Expected balance = opening setting + the fen sum of the live and archived journal tables.
    // With initcash 1000.00 and journals summing 125050 fen, the expected balance is 2250.50; a
    // yecash of 2250.00 is named with a difference of −0.50.
    for (const auto &a : accounts) {
        const QString journal = QString::fromLatin1(a.journal);
        QStringList tables{journal};
        tables << archivesOf(db, journal);
        qint64 fen = 0;
        for (const QString &t : tables) {
            Query s(src, QStringLiteral("select coalesce(%1,0) from %2")
                             .arg(fenSum(db, QStringLiteral("金额")), quoted(t)));
            // An aggregate always returns one row, and coalesce turns an empty table into 0.
            if (s.next())
                fen += s.integer(0);
        }
        auto setting = [&](const char *key) -> std::optional<Money> {
            Query s(src, QStringLiteral("select restr from setting where setname=?"),
                    {QString::fromLatin1(key)});
            if (!s.next())
                return std::nullopt;
            return Money::parse(s.text(0).trimmed());
        };
        const auto opening = setting(a.opening);
        const auto current = setting(a.current);
        // A missing or unreadable setting stops only this comparison.
        if (!opening || !current)
            continue; // the settings check names them
        const Money expected = *opening + Money::fromFen(fen);
        if (*current != expected)
            out.append({Main,
                        QStringLiteral("%1余额 %2=%3，但期初 %4=%5 加日记帐合计 %6 应为 %7（相差 %8）")
                            .arg(QString::fromUtf8(a.label), QString::fromLatin1(a.current),
                                 current->toTwoDecimals(), QString::fromLatin1(a.opening),
                                 opening->toTwoDecimals(), Money::fromFen(fen).toTwoDecimals(),
                                 expected.toTwoDecimals(), (*current - expected).toTwoDecimals()),
                        QStringLiteral("setting 表 %1 和 %2，以及 %3 表的 金额 与 余额 列")
                            .arg(QString::fromLatin1(a.current), QString::fromLatin1(a.opening), journal)});
    }
}

void checkPartners(QSqlDatabase db, QList<BookAudit::Finding> &out, const BookRules::Recorder &record)
{
    const Source src{db, record};
    // A year-end close drops the rows of partners that are square, but not
    // their totals: after one, only the balance can be compared.
    bool yearClosed = false;
    // A year counts as closed when the year list table exists and holds at least one row.
    if (hasTable(db, QStringLiteral("customer_backupyearlist"))) {
        Query y(src, QStringLiteral("select 1 from customer_backupyearlist limit 1"));
        yearClosed = y.next();
    }
    // One grouped pass over the ledger's partner index serves both the
    // partners' totals and the rows whose partner is gone; the last row's
    // running balance comes by its key.
    struct Group {
        // Debit and credit sums in fen, the row count, the highest 编号, that row's ye, and whether
        // any partner claimed the group.
        qint64 sj = 0, sd = 0, n = 0, last = 0;
        QVariant lastye;
        bool matched = false;
    };
    QList<std::pair<QVariant, Group>> groups;
    QHash<QString, qsizetype> byPartner;
    {
        // The NULL-partner group stays in the list but is not indexed, so it is always reported
        // below as unmatched.
        Query g(src, QStringLiteral("select s.wldwid, s.sj, s.sd, s.n, s.last,"
                                    " (select ye from customer_lsz_wlfx l where l.编号=s.last) from ("
                                    "  select wldwid, %1 as sj,"
                                    "  %2 as sd, count(*) as n, max(编号) as last"
                                    "  from customer_lsz_wlfx group by wldwid) s order by s.wldwid")
                         .arg(fenSum(db, QStringLiteral("j")), fenSum(db, QStringLiteral("d"))));
        while (g.next()) {
            // Keyed by the text of wldwid, so it meets customer_wldw.id, which is also read as
            // text.
            if (!g.at(0).isNull())
                byPartner.insert(g.text(0), groups.size());
            groups.append({g.at(0), Group{g.integer(1), g.integer(2), g.integer(3), g.integer(4), g.at(5)}});
        }
    }
    Query q(src, QStringLiteral("select id, 单位名称, jsum, dsum from customer_wldw"
                                " where coalesce(pro,'')<>'class' order by id"));
    while (q.next()) {
        const qint64 id = q.integer(0);
        const QString name = q.text(1);
        const auto jsum = storedMoney(q.at(2));
        const auto dsum = storedMoney(q.at(3));
        // A partner with no ledger rows is compared against zero sums.
        Group none;
        Group *s = &none;
        if (const auto found = byPartner.constFind(q.text(0)); found != byPartner.cend()) {
            s = &groups[*found].second;
            s->matched = true;
        }
        const Money sj = Money::fromFen(s->sj);
        const Money sd = Money::fromFen(s->sd);
        const QString where =
            QStringLiteral("customer_wldw 表 id=%1 的 jsum、dsum，customer_lsz_wlfx 表 wldwid='%1' 的行")
                .arg(id);
        // Unreadable totals skip the remaining checks for that partner.
        if (!jsum || !dsum) {
            out.append({Main, QStringLiteral("往来单位“%1”的 jsum/dsum 不是金额").arg(name), where});
            continue;
        }
        // After a close only the net is compared: jsum 500, dsum 300 against ledger sums 200 and 0
        // passes (200 both ways), but fails before any close.
        const bool totalsDiffer = yearClosed ? (*jsum - *dsum) != (sj - sd) : (*jsum != sj || *dsum != sd);
        if (totalsDiffer)
            out.append(
                {Main,
                 QStringLiteral("往来单位“%1”的合计 jsum=%2、dsum=%3 与往来帐合计 借 %4、贷 %5 不符")
                     .arg(name, jsum->toShortText(), dsum->toShortText(), sj.toShortText(), sd.toShortText()),
                 where});
        // The ye of the row with the highest 编号 must equal the debit sum minus the credit sum.
        if (s->n > 0) {
            const auto last = storedMoney(s->lastye);
            if (!last || *last != sj - sd)
                out.append({Main,
                            QStringLiteral("往来单位“%1”最后一行的余额 ye=%2，但往来帐合计为 %3")
                                .arg(name, last ? last->toShortText() : s->lastye.toString(),
                                     (sj - sd).toShortText()),
                            QStringLiteral("customer_lsz_wlfx 表 编号=%1").arg(s->last)});
        }
    }
    // Unclaimed groups are ledger rows whose wldwid matches no customer_wldw row outside
    // pro='class', or is NULL.
    for (const auto &[wldwid, s] : groups) {
        if (s.matched)
            continue;
        out.append(
            {Main,
             QStringLiteral("往来帐有 %1 行记录的往来单位 id=%2 不存在").arg(s.n).arg(wldwid.toString()),
             QStringLiteral("customer_lsz_wlfx 表 wldwid='%1' 的行").arg(wldwid.toString())});
    }
}

// Step numbers given to count, name and run index this table, so reordering it renumbers the steps
// for every caller.
const struct {
    void (*fn)(QSqlDatabase, QList<BookAudit::Finding> &, const BookRules::Recorder &);
    const char *what;
} Steps[] = {{checkSettings, "设置"},     {checkVouchers, "单据与日记帐"}, {checkBalances, "现金和银行余额"},
             {checkPartners, "往来单位"}, {checkLog, "操作日志"},          {checkGrids, "单据明细"}};
} // namespace

int BookRules::count()
{
    // Valid step numbers run from 0 to count()−1.
    return int(std::size(Steps));
}

QString BookRules::name(int step)
{
    // The step number is not range-checked.
    return QString::fromUtf8(Steps[step].what);
}

// Findings appended before a throw are kept. A thrown QString adds one finding holding only its
// first line, the driver's error without the SQL. Other exceptions are not caught here.
QList<BookAudit::Finding> BookRules::run(QSqlDatabase db, int step, const Recorder &record)
{
    QList<BookAudit::Finding> out;
    try {
        Steps[step].fn(db, out, record);
    } catch (const QString &why) {
        out.append({Files::MainBook,
                    QStringLiteral("无法检查%1：").arg(name(step)) + why.section(u'\n', 0, 0),
                    QStringLiteral("数据库的表结构（缺少本程序的表或列）")});
    }
    return out;
}
