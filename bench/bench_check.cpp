// `dunvell-cli check` on 100,000 vouchers and 1,000,000 partner-ledger rows
// over 10,000 partners, against the same integrity check and rule queries
// run through SQLite alone.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

#include "maintenance/bookaudit.h"
#include "store/bookfactory.h"
#include "store/database.h"
#include "store/files.h"

namespace {
constexpr int Vouchers = 100000; // the fill script writes these numbers too
constexpr int LinesPerVoucher = 9; // plus the receipt: ten ledger rows a voucher
constexpr int Partners = 10000;

void fill(const QString &folder)
{
    BookFactory::createDataFolder(folder);
    Database db(QStringLiteral("bench_fill"));
    db.open(QDir(folder).filePath(Files::MainBook));
    db.execScript(QStringLiteral(R"(
PRAGMA synchronous=OFF;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10000)
INSERT INTO customer_wldw(单位名称,简称,parentid,sys,pro) SELECT '单位'||i, 'C'||i, '22', '0', 'det' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000)
INSERT INTO customer_lc(日期,单据编号,单据类型,说明,经手人,d_ghdw,pro,d_wldwid,d_je,d_zh)
SELECT '2024-'||(1+i%12)||'-'||(1+i%28), 'QT'||printf('%08d',i), '收入单', '摘要', 'qorvu-超级管理员',
       '单位'||(1+i%10000), 'zs', (SELECT id FROM customer_wldw WHERE 简称='C'||(1+i%10000)), 90, '现金' FROM n;
)"));
    // Nine lines and the receipt per voucher; the running balance and the
    // partners' totals follow from the rows.
    db.execScript(QStringLiteral(R"(
WITH RECURSIVE k(l) AS (SELECT 1 UNION ALL SELECT l+1 FROM k WHERE l<9)
INSERT INTO customer_lsz_wlfx(idate,djno,zy,j,d,wldwid)
SELECT c.日期, c.单据编号, '收入：销售收入', 11, 0, c.d_wldwid FROM customer_lc c, k ORDER BY c.编号, k.l;
INSERT INTO customer_lsz_wlfx(idate,djno,zy,j,d,wldwid)
SELECT 日期, 单据编号, '收款：现金', 0, 90, d_wldwid FROM customer_lc ORDER BY 编号;
UPDATE customer_lsz_wlfx SET ye=r.ye FROM (SELECT 编号 AS k, sum(j-d) OVER (PARTITION BY wldwid ORDER BY 编号) AS ye FROM customer_lsz_wlfx) r WHERE 编号=r.k;
UPDATE customer_wldw SET jsum=s.sj, dsum=s.sd FROM (SELECT wldwid, sum(j) sj, sum(d) sd FROM customer_lsz_wlfx GROUP BY wldwid) s WHERE s.wldwid=cast(customer_wldw.id as text);
INSERT INTO customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,操作员,单据编号,realje,yfys,摘要,softcraft,kmid)
SELECT 日期, d_ghdw, '销售收入', 99, 0, '现金', 经手人, 单据编号, 99, 'ys', 说明, 'no', '40' FROM customer_lc ORDER BY 编号;
INSERT INTO customer_lsz_xj(录入时间,客户名称,收支种类,金额,余额,类别,操作员,单据编号,realje,yfys,摘要,softcraft)
SELECT 日期, d_ghdw, '其它收入', 90, 编号*90, '现金', 经手人, 单据编号, 99, 'yf', 说明, 'no' FROM customer_lc ORDER BY 编号;
UPDATE setting SET restr=(SELECT printf('%.2f', sum(金额)) FROM customer_lsz_xj) WHERE setname='yecash';
UPDATE setting SET restr='1' WHERE setname='createion';
COMMIT;
)"));
    db.close();
}

// The same work with SQLite's own interface: the integrity check of both
// books and the rule queries, each result stepped through.
double sqliteAlone(const QString &folder, int only = -1)
{
    const char *queries[] = {
        "pragma integrity_check",
        "select 编号, 单据编号, 单据类型, trim(coalesce(d_zh,'')),"
        " exists(select 1 from customer_lsz_total t where t.单据编号=c.单据编号),"
        " exists(select 1 from customer_lsz_wlfx w where w.djno=c.单据编号),"
        " exists(select 1 from customer_lsz_xj x where x.单据编号=c.单据编号),"
        " exists(select 1 from customer_lsz_bank b where b.单据编号=c.单据编号)"
        " from customer_lc c where 单据类型 in ('收入单','现金支出','往来支出')",
        "select 单据编号, count(*) from customer_lsz_total where 单据编号 not in (select 单据编号 from customer_lc) or 单据编号 is null group by 单据编号",
        "select 单据编号, count(*) from customer_lsz_xj where 单据编号 not in (select 单据编号 from customer_lc) or 单据编号 is null group by 单据编号",
        "select 单据编号, count(*) from customer_lsz_bank where 单据编号 not in (select 单据编号 from customer_lc) or 单据编号 is null group by 单据编号",
        "select djno, count(*) from customer_lsz_wlfx where djno not in (select 单据编号 from customer_lc) or djno is null group by djno",
        "select coalesce(sum(cast(round(金额*100) as integer)),0) from customer_lsz_xj",
        "select coalesce(sum(cast(round(金额*100) as integer)),0) from customer_lsz_bank",
        "select w.id, w.单位名称, w.jsum, w.dsum, s.sj, s.sd, s.n,"
        " (select ye from customer_lsz_wlfx l where l.编号=s.last), s.last"
        " from customer_wldw w left join ("
        "  select wldwid, sum(cast(round(j*100) as integer)) as sj,"
        "  sum(cast(round(d*100) as integer)) as sd, count(*) as n, max(编号) as last"
        "  from customer_lsz_wlfx group by wldwid) s on s.wldwid=cast(w.id as text)"
        " where coalesce(w.pro,'')<>'class' order by w.id",
        "select wldwid, count(*) from customer_lsz_wlfx where coalesce(wldwid,'') not in"
        " (select cast(id as text) from customer_wldw where coalesce(pro,'')<>'class') group by wldwid",
    };
    QElapsedTimer t;
    t.start();
    for (const QString &book : {Files::MainBook, Files::ServerBook}) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(book)).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const int count = book == Files::MainBook ? int(std::size(queries)) : 1;
        for (int i = 0; i < count; ++i) {
            if (only >= 0 && i != only)
                continue;
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, queries[i], -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    return t.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    QElapsedTimer t;
    t.start();
    fill(folder);
    std::printf("book: %d vouchers, %d partner-ledger rows, %d partners, %.0f MB (filled in %.1f s)\n", Vouchers,
                Vouchers * (LinesPerVoucher + 1), Partners,
                QFileInfo(QDir(folder).filePath(Files::MainBook)).size() / 1e6, t.nsecsElapsed() / 1e9);

    // Warm the page cache once, as a second run would find it.
    sqliteAlone(folder);
    // The machine may be shared: processor time says what the work costs.
    double best = 1e9, bestAlone = 1e9, cpu = 1e9, cpuAlone = 1e9;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        std::clock_t c = std::clock();
        const BookAudit::Report r = BookAudit::run(folder);
        cpu = std::min(cpu, double(std::clock() - c) / CLOCKS_PER_SEC);
        best = std::min(best, t.nsecsElapsed() / 1e9);
        if (!r.ok()) {
            std::printf("check found %lld problems, first: %s\n", static_cast<long long>(r.findings.size()),
                        r.findings.isEmpty() ? qPrintable(r.error) : qPrintable(r.findings.first().line()));
            return 1;
        }
        c = std::clock();
        bestAlone = std::min(bestAlone, sqliteAlone(folder));
        cpuAlone = std::min(cpuAlone, double(std::clock() - c) / CLOCKS_PER_SEC);
    }
    std::clock_t c = std::clock();
    sqliteAlone(folder, 0);
    const double integrityCpu = double(std::clock() - c) / CLOCKS_PER_SEC;
    std::printf("check (integrity_check on both books + rules): %.3f s wall, %.3f s processor\n", best, cpu);
    std::printf("SQLite alone, same statements:                  %.3f s wall, %.3f s processor\n", bestAlone, cpuAlone);
    std::printf("  of which integrity_check of data.dat:                     %.3f s processor\n", integrityCpu);
    std::printf("ratio: %.2f wall, %.2f processor\n", best / bestAlone, cpu / cpuAlone);
    return 0;
}
