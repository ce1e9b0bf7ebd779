// Month-end and year-end close on a book of 100,000 vouchers, 10,000
// partners and 1,000,000 partner-ledger rows, each beside the same
// statements run by SQLite alone (sqlite3 C API, no Qt, no program logic).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

#include "benchsupport.h"
#include "closing/monthclose.h"
#include "closing/yearclose.h"
#include "common/dialogs.h"
#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "store/datevalue.h"
#include "store/settings.h"

namespace {
constexpr int Vouchers = 100000;
constexpr int Partners = 10000;
constexpr int LedgerRows = 1000000;

// Answers every prompt of the close without a user, so the timed runs never block. Messages go to
// stderr, so they stay out of the printed results.
class QuietDialogs : public Dialogs {
public:
    void message(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool confirm(const QStringList &) override { return true; }
    int threeAsk(const ThreeAskPrompt &) override { return First; }
    bool nameAndRemark(QString &, QString &, const QString &) override { return false; }
};

// "yyyy-M-d" of day n of 2007 in SQL.
const char *const DayText =
    "cast(strftime('%Y',d) as int)||'-'||cast(strftime('%m',d) as int)||'-'||cast(strftime('%d',d) as int)";

// Wraps dayExpr in a scalar subquery that adds that many days to 2007-01-01 and formats the result
// through DayText without leading zeros. For example, day 40 gives '2007-2-10'. The expression is
// pasted in unevaluated, so it can refer to the row number i of the surrounding select.
QString daySql(const char *dayExpr)
{
    return QStringLiteral("(select %1 from (select date('2007-01-01','+'||(%2)||' days') as d))")
        .arg(QLatin1String(DayText), QLatin1String(dayExpr));
}

// Everything runs inside one transaction, so the rows are committed together rather than row by
// row.
void fill(Database &db)
{
    // {N} the row count, {P} the partners, {DAY} the date text of a row.
    auto script = [&](QString sql, int count, const char *day = "0") {
        // The placeholders are replaced before the counter is prepended. With the default day "0",
        // every row gets 2007-1-1.
        sql.replace(QStringLiteral("{DAY}"), daySql(day));
        sql.replace(QStringLiteral("{P}"), QString::number(Partners));
        // The counter i runs from 0 to count-1, so count rows are inserted. For example, Partners
        // gives i = 0..9999.
        sql.prepend(
            QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<%1) ")
                .arg(count - 1));
        db.execScript(sql);
    };
    db.transaction([&] {
        // Vouchers refer to partners as text, 25 plus i modulo the partner count.
        script(QStringLiteral(
                   "insert into customer_wldw(单位名称,简称,联系电话,税号,联系人,银行帐号,联系地址,备注,"
                   "parentid,sys,pro) select '单位'||i,'C'||i,'','','','','','','22','0','det' from n"),
               Partners);
        // Vouchers spread over the year; a line or two each in the combined
        // journal, one cash or bank row each.
        script(QStringLiteral(
                   "insert into customer_lc(日期,单据编号,单据类型,说明,经手人,pro,d_wldwid,d_je,d_zh) "
                   "select {DAY},'QT'||(1000000+i),'收入单','摘要','qorvu','zs',"
                   "cast(25+i%{P} as text),(i%9000)/100.0+1,'现金' from n"),
               Vouchers, "i*365/100000");
        // Each voucher gets one combined-journal row, and vouchers with an even 编号 get a second
        // row at half the amount. By 编号 modulo 4, three vouchers in four get a cash row and the
        // fourth a bank row.
        db.execScript(QStringLiteral(
            "insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,单据编号,kmid) "
            "select 日期,'单位','科目',d_je,0,'现金',单据编号,cast(40+编号%21 as text) from customer_lc;"
            "insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,单据编号,kmid) "
            "select 日期,'单位','科目',d_je/2,0,'现金',单据编号,cast(48+编号%13 as text) from customer_lc "
            "where 编号%2=0;"
            "insert into customer_lsz_xj(录入时间,收支种类,金额,余额,类别,单据编号) "
            "select 日期,'其它收入',d_je,编号/10.0,'现金',单据编号 from customer_lc where 编号%4<>0;"
            "insert into customer_lsz_bank(录入时间,收支种类,金额,余额,类别,单据编号) "
            "select 日期,'其它收入',d_je,编号/10.0,'银行存款',单据编号 from customer_lc where 编号%4=0;"));
        // Ledger rows: round i/{P}, partner i%{P}. Every third partner's
        // rounds pair up into a zero balance.
        script(
            QStringLiteral(
                "insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,wldwid) "
                "select {DAY},'QT'||i,'收入：科目',"
                "case when (i%{P})%3=0 then (case when (i/{P})%2=0 then a else 0 end) else a end,"
                "case when (i%{P})%3=0 then (case when (i/{P})%2=1 then a else 0 end) else (i%700)/100.0 end,"
                "0,cast(25+i%{P} as text) "
                "from (select i, (((i%{P})*31+((i/{P})/2)*17)%50000)/100.0+1 as a from n)"),
            LedgerRows, "(i/10000)*365/100");
        // One sales row for each hundredth voucher, then the settings the closes read.
        // monthBySqlite later writes lastjc and jccount itself.
        db.execScript(QStringLiteral(
            "insert into customer_lsz_xs(selfid,spname,parentid,cs,idate,icount,dj,zj,lrsum,hr) "
            "select 'P'||(编号%50),'商品','C','server',日期,1,10,10,2,0 from customer_lc where 编号%100=0;"
            "update setting set restr='1' where setname='createion';"
            "update setting set restr='2007-1-1' where setname='opendate';"
            "update setting set restr='2007-12-1' where setname='lastjc';"
            "update setting set restr='10' where setname='jccount';"));
    });
}

// The month-end statements as SQL alone: the grouped sums, the partner
// balances into customer_wlz, the balances, the sales table and its copy,
// the snapshot row, the settings and the list row, in one transaction.
double monthBySqlite(const QString &path, qint64 start, qint64 end)
{
    // Plain SQLite, with no Qt wrapper and no program logic.
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // datevalue() is called by most of the statements below. Without it, they fail to prepare and
    // the error is printed.
    registerDateValue(db);
    const QByteArray s = QByteArray::number(start), e = QByteArray::number(end);
    // The bounds are day serials pasted in as text rather than bound, because the script is later
    // split and prepared piece by piece with no parameters.
    const QByteArray between = " between " + s + " and " + e;
    // NOT INDEXED makes SQLite scan these two tables instead of using an index on them.
    const QByteArray sql =
        "begin immediate;"
        "select kmid, sum(cast(round(金额*100) as integer)) from customer_lsz_total not indexed where (hr<>1 "
        "and hrfix<>1) "
        "and (datevalue(录入时间)"
        + between
        + ") group by kmid;"
          "select selfid, je from customer_sybsum;"
          "select id,科目全名,parentid from customer_kjkm where parentid<>'mother' and pro='class' order by "
          "id;"
          "delete from customer_wlz;"
          "insert into customer_wlz(单位全名,应收款,应付款,wldwid) select w.单位名称, case when "
          "ifnull(g.b,0)>0 then g.b/100.0 else 0.0 end,"
          " case when ifnull(g.b,0)<0 then -g.b/100.0 else 0.0 end, cast(w.id as text) from customer_wldw w "
          "left join ("
          " select wldwid, sum(cast(round(j*100) as integer))-sum(cast(round(d*100) as integer)) as b from "
          "customer_lsz_wlfx not indexed"
          " where (datevalue(idate)"
        + between
        + ") group by wldwid) g on g.wldwid=cast(w.id as text) where w.pro='det' order by w.id;"
          "select sum(cast(round(应收款*100) as integer)), sum(cast(round(应付款*100) as integer)) from "
          "customer_wlz;"
          "select 余额 from customer_lsz_xj where (datevalue(录入时间)"
        + between
        + ") order by 帐款编号 desc limit 1;"
          "select 余额 from customer_lsz_bank where (datevalue(录入时间)"
        + between
        + ") order by 帐款编号 desc limit 1;"
          "select gdzc_id, sum(j)-sum(d) from customer_lsz_gdzc where (datevalue(idate)"
        + between
        + ") group by gdzc_id;"
          "select sum(期初总价) from customer_kucun where ckid='30' and delsy='+';"
          "delete from customer_stats_xsybb;"
          "insert into "
          "customer_stats_xsybb(spname,selfid,parentid,xscount,xsjj,xsje,lr,cs,xscounthj,xsjjhj,xsjehj,lrhj)"
          " select "
          "'商品',selfid,'C',sum(icount),0,sum(zj),sum(lrsum),'server',sum(icount),0,sum(zj),sum(lrsum)"
          " from customer_lsz_xs where cs='server' and (datevalue(idate)"
        + between
        + ") and hr<>1 group by selfid;"
          "insert into customer_stats_xsybb(spname,selfid,parentid,cs) values('合计','-','-','hj');"
          "drop table if exists \"customer_yjxsybb_bare\";"
          "create table \"customer_yjxsybb_bare\" as select * from customer_stats_xsybb;"
          "insert into "
          "customer_yjbackup(idatestart,idatename,syb_backup,zcb_backup,idateend,syb_kmidlist,zc_gdzclist)"
          " values('2007-12-1','bare','x','x','2007-12-31','x','x');"
          "update setting set restr='2008-1-1' where setname='lastjc';"
          "update setting set restr='11' where setname='jccount';"
          "insert into customer_yjlist(monthname,istartdate,ienddate,xsybbtablename) "
          "values('bare','2007-12-1','2007-12-31','x');"
          "commit;";
    QElapsedTimer t;
    t.start();
    // Statement by statement, to name the costly ones.
    double total = 0;
    // Splitting on ';' relies on no statement text containing a semicolon. begin immediate and
    // commit become pieces of their own, so the one transaction spans every piece in between.
    for (const QByteArray &statement : sql.split(';')) {
        if (statement.trimmed().isEmpty())
            continue;
        QElapsedTimer one;
        one.start();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, statement.constData(), -1, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        // Each piece is stepped until it yields no more rows, so selects are read in full the way
        // the close reads them.
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
        const double ms = one.nsecsElapsed() / 1e6;
        total += ms;
        // Only statements over 100 ms are named, by their first 60 characters.
        if (ms > 100)
            std::printf("    %.0f ms: %.60s...\n", ms, statement.simplified().constData());
    }
    sqlite3_close(db);
    // The returned total is the sum of the per-statement times, so opening the file is not
    // counted.
    return total;
}

// The year-end statements as SQL alone, then VACUUM INTO and the rename.
double yearBySqlite(const QString &path, const QStringList &archive)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The archive statements are wrapped in one immediate transaction together with the settings
    // and the year-list row. sqlite3_exec runs each string whole.
    QStringList sql{QStringLiteral("begin immediate")};
    sql << archive;
    sql << QStringLiteral("update setting set restr='2008-1-2' where setname='lastjc'")
        << QStringLiteral("update setting set restr='0' where setname='jccount'")
        << QStringLiteral("insert into customer_backupyearlist(yearname,yearstart,yearend,tableahead) "
                          "values('bare','2008-01-01','2008-12-31','1234567890')")
        << QStringLiteral("commit");
    QElapsedTimer t;
    t.start();
    for (const QString &s : sql) {
        QElapsedTimer one;
        one.start();
        char *err = nullptr;
        if (sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
            std::fprintf(stderr, "sqlite: %s\n", err);
        const double ms = one.nsecsElapsed() / 1e6;
        // Here the threshold for naming a statement is 200 ms.
        if (ms > 200)
            std::printf("    %.0f ms: %.60s...\n", ms, s.simplified().toUtf8().constData());
    }
    // Taken before VACUUM INTO, so the printed line can split the total into the close and the
    // compaction.
    const double closeMs = t.nsecsElapsed() / 1e6;
    const QByteArray into = "VACUUM INTO '" + path.toUtf8() + ".compact'";
    sqlite3_exec(db, into.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The compacted file is renamed over the original, so the returned ms covers close, VACUUM and
    // rename.
    std::rename((path + QStringLiteral(".compact")).toUtf8().constData(), path.toUtf8().constData());
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("  SQLite alone: close %.0f ms, VACUUM %.0f ms\n", closeMs, ms - closeMs);
    return ms;
}

qint64 rows(Database &db, const char *table)
{
    // Helper used for the printed counts and the ledger rows kept.
    return db.selectOne(QStringLiteral("select count(*) as n from ") + QLatin1String(table))
        .integer(QStringLiteral("n"));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchBook book;
    QTemporaryDir &dir = book.dir;
    DataModule &dm = book.dm;
    QElapsedTimer t;
    t.start();
    fill(dm.db());
    std::printf(
        "book built in %.1f s: %lld vouchers, %lld partners, %lld ledger rows, %lld combined-journal rows\n",
        t.elapsed() / 1000.0, rows(dm.db(), "customer_lc"), rows(dm.db(), "customer_wldw") - 2,
        rows(dm.db(), "customer_lsz_wlfx"), rows(dm.db(), "customer_lsz_total"));
    // Disconnecting first leaves the book complete on disk before it is copied. SQLite alone then
    // works on the copy, and the program's own book stays untouched for its run.
    dm.disconnect();
    const QString copy = dir.filePath(QStringLiteral("copy.dat"));
    QFile::copy(dm.mainPath(), copy);
    std::printf("book file %.0f MB\n", QFileInfo(dm.mainPath()).size() / 1048576.0);

    // Month-end: December, by SQLite alone on the copy, then by the program.
    const QDate start(2007, 12, 1), end(2007, 12, 31);
    // Day serials, the values datevalue() yields, so the between bounds compare like with like.
    const double monthBare = monthBySqlite(copy, dateSerial(start), dateSerial(end));
    dm.connect();
    QuietDialogs dialogs;
    MonthClose month(dm.db(), dialogs);
    t.restart();
    const auto result = month.run({QStringLiteral("十二月"), QStringLiteral("2007-12-31"), start});
    const double monthOurs = t.nsecsElapsed() / 1e6;
    // A close that was not done ends the bench with exit code 1 before anything is compared.
    if (!result.done)
        return 1;
    std::printf("month-end close: %.0f ms (target < 2000); SQLite alone %.0f ms; ratio %.2f\n", monthOurs,
                monthBare, monthOurs / monthBare);

    // Year-end on both books (the copy carries its own December close).
    dm.disconnect();
    // QFile::copy does not overwrite an existing file, so the old copy is removed first. The new
    // copy is taken after the program's December close, so both books start year-end from the same
    // state.
    QFile::remove(copy);
    QFile::copy(dm.mainPath(), copy);
    dm.connect();
    // The statements come from the program's own book, with the same string that yearBySqlite
    // writes into tableahead.
    const double yearBare = yearBySqlite(copy, YearClose::statements(dm.db(), QStringLiteral("1234567890")));
    YearClose year(dm, dialogs);
    t.restart();
    const auto y = year.run(
        {QStringLiteral("2007年"), QStringLiteral("2008-1-1"), QDate(2008, 1, 1), QDate(2008, 1, 5)});
    const double yearOurs = t.nsecsElapsed() / 1e6;
    // Both done and compacted are required, so the timed figure always includes the VACUUM.
    if (!y.done || !y.compacted)
        return 1;
    std::printf("  of which compaction (VACUUM) %.0f ms\n", year.compactionMs());
    std::printf(
        "year-end close with compaction: %.0f ms (target < 10000); SQLite alone %.0f ms; ratio %.2f\n",
        yearOurs, yearBare, yearOurs / yearBare);
    // Compares the partner-ledger rows left after year-end with the number that fill wrote.
    std::printf("  ledger rows kept: %lld of %d\n", rows(dm.db(), "customer_lsz_wlfx"), LedgerRows);
    return 0;
}
