/*
 * Performs the year-end close. After checking the input, one transaction moves the year's business
 * tables into archive tables named after a fresh ten-digit key, keeps the partner-ledger rows of
 * partners whose balance is not zero, resets the close settings, records the year in
 * customer_backupyearlist and drops leftover restore tables and unrecorded backup tables. run is
 * the entry point: check, onBegin, close, then onStep for each of the seven steps and a timed
 * compaction after the commit. archiveStatements produces one table's SQL for either engine, and
 * afterTable lets a caller follow progress table by table.
 */
#include "closing/yearclose.h"

#include "audit/audit.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include "closing/closestash.h"
#include "closing/monthclose.h"
#include "closing/salesstats.h"
#include "store/dates.h"
#include "common/dialogs.h"
#include "common/randomdigits.h"
#include "maintenance/compaction.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/settings.h"

namespace {
// The partner ledger, the one table archived with a row filter instead of whole.
const QString Ledger = QStringLiteral("customer_lsz_wlfx");

// Example: key 1234567801 and table customer_lc give backup_1234567801_customer_lc; close relies
// on the 7-character "backup_" prefix when it reads a key back from a table name.
QString archiveName(const QString &key, const QString &table)
{
    return QStringLiteral("backup_") + key + u'_' + table;
}

// Zero balances over the whole ledger, all partners in one pass, summed in
// fen (PostgreSQL's fensum() rounds a tie away from zero as SQLite's round()).
QString zeroBalances(const Database &db)
{
    // Each row's j and d are rounded to whole fen before summing, so float error cannot make a
    // settled partner look open: d rows of 60.05 and 40.05 against a j row of 100.10 give 6005 +
    // 4005 = 10010 fen on both sides. Only customer_wldw partners with pro 'det' can be listed,
    // and a missing sum counts as 0.
    const auto fen = [&](const char *c) {
        return db.isPostgres() ? QStringLiteral("fensum(%1)").arg(QLatin1String(c))
                               : QStringLiteral("sum(cast(round(%1*100) as integer))").arg(QLatin1String(c));
    };
    return QStringLiteral("create temp table year_zero as select g.wldwid as wldwid from (select wldwid,"
                          " %1 as sj, %2 as sd"
                          " from customer_lsz_wlfx group by wldwid) g join customer_wldw w on "
                          "cast(w.id as text)=g.wldwid"
                          " and w.pro='det' where coalesce(g.sj,0)=coalesce(g.sd,0)")
        .arg(fen("j"), fen("d"));
}

// The session's own tables, as each engine names their schema.
QString zeroTable(const Database &db)
{
    return db.isPostgres() ? QStringLiteral("pg_temp.year_zero") : QStringLiteral("temp.year_zero");
}
} // namespace

const QStringList &YearClose::archivedTables()
{
    // Fourteen tables, in the same order close archives them; statements walks this list.
    static const QStringList tables{
        QStringLiteral("customer_lc"),        QStringLiteral("customer_lsz_wlfx"),
        QStringLiteral("customer_lsz_bs"),    QStringLiteral("customer_lsz_by"),
        QStringLiteral("customer_lsz_jh"),    QStringLiteral("customer_lsz_jhth"),
        QStringLiteral("customer_lsz_total"), QStringLiteral("customer_lsz_xs"),
        QStringLiteral("customer_lsz_xsth"),  QStringLiteral("customer_lsz_combo"),
        QStringLiteral("customer_lsz_xj"),    QStringLiteral("customer_lsz_bank"),
        QStringLiteral("customer_yjbackup"),  QStringLiteral("customer_yjlist")};
    return tables;
}

const QStringList &YearClose::stepLines()
{
    // Seven lines: Tfmnj shows one label for each, and run reports steps 1 to 7 against them.
    static const QStringList lines{QStringLiteral("·清空本年经营历程."),
                                   QStringLiteral("·清空无应收应付款余额的客户往来记录."),
                                   QStringLiteral("·清空所有单据的记录流水帐."),
                                   QStringLiteral("·清空钱流明细帐."),
                                   QStringLiteral("·清空的数据都将备份到档案中,以备查询."),
                                   QStringLiteral("现在的结存值将做为新一年的初始值.对数据库进行一次优化"),
                                   QStringLiteral("提高软件运行速度和数据库使用效率.")};
    return lines;
}

QString YearClose::suggestedName(const Database &db, const QDate &today)
{
    // The newest stored date in customer_lc decides the year; with no rows or an unreadable date,
    // today's year is used. A newest date in year Y gives "Y年".
    const Row last = db.selectOne(QStringLiteral("select 日期 from customer_lc order by 日期 desc limit 1"));
    int year = today.year();
    if (!last.isNull()) {
        const QDate d = Dates::readStored(last.text(QStringLiteral("日期")));
        if (d.isValid())
            year = d.year();
    }
    return QString::number(year) + QStringLiteral("年");
}

QString YearClose::newKey(const Database &db)
{
    QRandomGenerator *random = QRandomGenerator::global();
    // Draws keys until one is not already recorded in customer_backupyearlist, so archive names of
    // different years do not collide; the loop ends only when a free key is found.
    for (;;) {
        const QString key = randomDigitsWithoutNine(*random, 10);
        if (db.selectOne(QStringLiteral("select tableahead from customer_backupyearlist where tableahead=?"),
                         {key})
                .isNull())
            return key;
    }
}

bool YearClose::check(const Input &input, QDate &end)
{
    // end is set even when a check fails. The checks run in order and stop at the first failure,
    // with its message: unreadable date, end before the period start, empty name, name already
    // used.
    end = MonthClose::readDate(input.endText);
    if (!end.isValid()) {
        dialogs_.message(QStringLiteral("日期输入错误，请检查。"));
        return false;
    }
    if (end < input.periodStart) {
        dialogs_.message(QStringLiteral("您设置的结束日期小于上次结算的日期，请检查"));
        return false;
    }
    const QString name = input.yearName.trimmed();
    if (name.isEmpty()) {
        dialogs_.message(QStringLiteral("本年名称不能为空"));
        return false;
    }
    if (!dm_.db()
             .selectOne(QStringLiteral("select yearname from customer_backupyearlist where yearname=?"),
                        {name})
             .isNull()) {
        dialogs_.message(QStringLiteral("本年名称已存在"));
        return false;
    }
    // A declined confirmation counts as a failed check.
    return dialogs_.confirm(QStringLiteral("年结算前请确定您已经做好了本年所有的月结算工作，继续吗？"));
}

YearClose::Result YearClose::run(const Input &input)
{
    Result result;
    QDate end;
    if (!check(input, end))
        return result;
    // onBegin fires only after every check and the confirmation have passed.
    if (onBegin)
        onBegin();
    result.key = close(input.yearName.trimmed(), end, input.today);
    result.done = true;
    // The next period begins on the day after the year's end date.
    result.newPeriodStart = end.addDays(1);
    // Steps are reported after the commit, for display only; in Tfmnj they light each line in
    // turn.
    for (int n = 1; n <= 7; ++n)
        step(n);
    // After the commit: a failed compaction leaves a whole, closed book.
    QElapsedTimer timer;
    timer.start();
    result.compacted = Compaction::compact(dm_);
    // Dividing nanoseconds by 1e6 keeps fractions of a millisecond.
    compactionMs_ = timer.nsecsElapsed() / 1e6;
    return result;
}

// Returns the statements, without running them, that move table into archiveName(key, table).
// Without dropWhere all rows leave; with it the archive holds a full copy and only matching rows
// leave the live table. The SQLite lookups below read the database as it is at the call, so close
// calls this just before running each table's list.
QStringList YearClose::archiveStatements(const Database &db, const QString &key, const QString &table,
                                         const QString &dropWhere)
{
    const QString archive = archiveName(key, table);
    if (db.isPostgres()) {
        // The rows are copied: a table renamed on PostgreSQL takes its
        // indexes and the sequence of its key along. The table stays, and its
        // keys go on from where they were.
        return {QStringLiteral("drop table if exists ") + archive,
                QStringLiteral("create table %1 as select * from %2").arg(archive, table),
                dropWhere.isEmpty() ? QStringLiteral("delete from ") + table
                                    : QStringLiteral("delete from %1 where %2").arg(table, dropWhere)};
    }
    if (!dropWhere.isEmpty()) {
        // Most rows stay: copying the table and deleting the few that go
        // (found through the partner index) writes less than moving the rest.
        return {QStringLiteral("drop table if exists ") + archive,
                QStringLiteral("create table %1 as select * from %2").arg(archive, table),
                QStringLiteral("delete from %1 where %2").arg(table, dropWhere)};
    }
    // The table itself becomes the archive and an empty one of the same
    // definition takes its place: no row is copied.
    QStringList sql{QStringLiteral("drop table if exists ") + archive,
                    QStringLiteral("alter table %1 rename to %2").arg(table, archive)};
    // On SQLite a renamed table keeps its indexes under their names. So each index is dropped from
    // the archive, the new empty table is created from the stored definition, and each stored
    // index statement is re-run on it.
    const Row def =
        db.selectOne(QStringLiteral("select sql from sqlite_master where type='table' and name=?"), {table});
    QStringList indexes;
    db.forEach(QStringLiteral("select name, sql from sqlite_master where type='index' and tbl_name=? "
                              "and sql is not null order by name"),
               {table}, [&](const QSqlQuery &q) {
                   sql << QStringLiteral("drop index ") + q.value(0).toString();
                   indexes << q.value(1).toString();
               });
    sql << def.text(QStringLiteral("sql"));
    sql << indexes;
    // Auto keys go on from where they were.
    const Row seq = db.selectOne(QStringLiteral("select seq from sqlite_sequence where name=?"), {table});
    // The counter is read before the rename runs and written back under the original name,
    // replacing any row already there.
    if (!seq.isNull()) {
        const QString n = QString::number(seq.integer(QStringLiteral("seq")));
        sql << QStringLiteral("delete from sqlite_sequence where name='%1'").arg(table)
            << QStringLiteral("insert into sqlite_sequence(name,seq) values('%1',%2)").arg(table, n);
    }
    return sql;
}

// Builds the whole archiving SQL in archivedTables order; the ledger's temporary zero-balance
// table is created just before its statements and dropped just after. Settings, the year record
// and the cleanup that close performs are not included.
QStringList YearClose::statements(const Database &db, const QString &key)
{
    QStringList sql;
    for (const QString &t : archivedTables()) {
        if (t == Ledger) {
            sql << zeroBalances(db);
            sql << archiveStatements(db, key, t,
                                     QStringLiteral("wldwid in (select wldwid from %1)").arg(zeroTable(db)));
            sql << QStringLiteral("drop table ") + zeroTable(db);
        } else {
            sql << archiveStatements(db, key, t);
        }
    }
    return sql;
}

QString YearClose::close(const QString &name, const QDate &end, const QDate &today)
{
    Database &db = dm_.db();
    QString key;
    // Key generation, archiving, settings and the year record share one transaction, so the key
    // found to be free is the key that gets recorded.
    db.transaction([&] {
        key = newKey(db);
        auto archiveTable = [&](const QString &table, const QString &dropWhere = QString()) {
            for (const QString &statement : archiveStatements(db, key, table, dropWhere))
                db.execScript(statement);
            if (afterTable)
                afterTable(table);
        };

        archiveTable(QStringLiteral("customer_lc"));
        // The zero-balance table must exist when the ledger's delete runs, and it is dropped right
        // after because its temporary name is fixed.
        db.execScript(zeroBalances(db));
        archiveTable(Ledger, QStringLiteral("wldwid in (select wldwid from %1)").arg(zeroTable(db)));
        db.execScript(QStringLiteral("drop table ") + zeroTable(db));
        for (const char *t : {"customer_lsz_bs", "customer_lsz_by", "customer_lsz_jh", "customer_lsz_jhth",
                              "customer_lsz_total", "customer_lsz_xs", "customer_lsz_xsth"})
            archiveTable(QLatin1String(t));
        for (const char *t : {"customer_lsz_combo", "customer_lsz_xj", "customer_lsz_bank"})
            archiveTable(QLatin1String(t));
        for (const char *t : {"customer_yjbackup", "customer_yjlist"})
            archiveTable(QLatin1String(t));
        CloseStash::clear(db);

        Settings settings(db);
        // The next close period starts on the day after the end date, and jccount restarts at 0.
        settings.setDate(QStringLiteral("lastjc"), end.addDays(1));
        settings.set(QStringLiteral("jccount"), QStringLiteral("0"));
        const QString sep = QStringLiteral("-");
        // yearstart and yearend are the first and last days of today's year, written as year-01-01
        // and year-12-31; tableahead stores the key that names this year's archives.
        db.exec(
            QStringLiteral("insert into customer_backupyearlist(yearname,yearstart,yearend,tableahead) "
                           "values(?,?,?,?)"),
            {name, QString::number(today.year()) + sep + QStringLiteral("01") + sep + QStringLiteral("01"),
             QString::number(today.year()) + sep + QStringLiteral("12") + sep + QStringLiteral("31"), key});

        // Restore copies and archives of closes that never completed.
        for (const QString &table : db.tables()) {
            // This runs after the insert above, so this close's own backup_ tables carry a
            // recorded key and survive. A backup table whose characters 7 to 16 (the key after
            // "backup_") match no recorded key is dropped, as is every table whose name starts
            // with restore.
            if (table.startsWith(QStringLiteral("restore"))) {
                db.execScript(QStringLiteral("drop table ") + SalesStats::quoted(table));
            } else if (table.startsWith(QStringLiteral("backup"))) {
                const QString tableKey = table.mid(7, 10);
                if (db.selectOne(
                          QStringLiteral("select tableahead from customer_backupyearlist where tableahead=?"),
                          {tableKey})
                        .isNull())
                    db.execScript(QStringLiteral("drop table ") + SalesStats::quoted(table));
            }
        }
        Audit::record(db, Audit::Kind::YearClose, name,
                      QStringLiteral("截至 ") + Dates::toText(end) + QStringLiteral("，本年数据存入 backup_")
                          + key);
        // afterTable is told of customer_backupyearlist last, after every archived table.
        if (afterTable)
            afterTable(QStringLiteral("customer_backupyearlist"));
    });
    return key;
}
