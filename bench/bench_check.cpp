// `dunvell-cli check` on 100,000 vouchers and 1,000,000 partner-ledger rows
// over 10,000 partners, against the same integrity check and rule queries
// run through SQLite alone: one after the other, and split as the check
// splits them. An argument names a folder that keeps the filled book.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QVariant>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <vector>

#include "benchsupport.h"
#include "maintenance/bookaudit.h"
#include "maintenance/bookrules.h"
#include "maintenance/integritypieces.h"
#include "maintenance/paralleljobs.h"
#include "store/bookfactory.h"
#include "store/database.h"
#include "store/files.h"

namespace {
constexpr int Vouchers = 100000;   // the fill script writes these numbers too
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

// A statement through SQLite's own interface, each result stepped through.
struct Statement {
    QByteArray sql;
    QVariantList params;
};

void stepAll(sqlite3 *db, const char *sql, const QVariantList &params = {})
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        if (v.isNull()) {
            sqlite3_bind_null(st, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, i + 1, v.toDouble());
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
}

sqlite3 *openBook(const QString &folder, const QString &book)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(book)).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    return db;
}

// The rules' own statements, step by step, as the check sends them: recorded
// from one run of each step, so that SQLite alone does exactly the check's
// reading and none of its judging.
std::vector<std::vector<Statement>> ruleStatements(const QString &folder)
{
    std::vector<std::vector<Statement>> steps(BookRules::count());
    const QString name = QStringLiteral("bench_rules");
    BookAudit::openReadOnly(name, QDir(folder).filePath(Files::MainBook), nullptr);
    for (int i = 0; i < BookRules::count(); ++i)
        BookRules::run(QSqlDatabase::database(name, false), i,
                       [&](const QString &sql, const QVariantList &params) {
                           steps[i].push_back({sql.toUtf8(), params});
                       });
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    return steps;
}
// One after the other: the integrity check of both books and the rules.
void sqliteSerial(const QString &folder, const std::vector<std::vector<Statement>> &ruleSteps)
{
    sqlite3 *db = openBook(folder, Files::MainBook);
    stepAll(db, "pragma integrity_check");
    for (const auto &step : ruleSteps)
        for (const Statement &st : step)
            stepAll(db, st.sql.constData(), st.params);
    sqlite3_close(db);
    db = openBook(folder, Files::ServerBook);
    stepAll(db, "pragma integrity_check");
    sqlite3_close(db);
}

// The check's own split of the same work: the quick check, each heavy table's
// integrity check, the small tables together, the rule groups and the server
// book, spread the same way over the same threads.
void sqliteSplit(const QString &folder, const std::vector<std::vector<Statement>> &ruleSteps)
{
    IntegrityPieces::Plan plan;
    {
        const QString name = QStringLiteral("bench_plan");
        BookAudit::openReadOnly(name, QDir(folder).filePath(Files::MainBook), nullptr);
        plan = IntegrityPieces::plan(QSqlDatabase::database(name, false));
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_plan"));
    auto pieces = [&](QList<int> which) {
        return [&, which] {
            sqlite3 *db = openBook(folder, Files::MainBook);
            for (int i : which) {
                const IntegrityPieces::Piece &p = plan.pieces.at(i);
                if (p.kind == IntegrityPieces::Piece::Quick)
                    stepAll(db, "pragma quick_check");
                else
                    stepAll(db, "select * from pragma_integrity_check(?)", {p.table});
            }
            sqlite3_close(db);
        };
    };
    std::vector<ParallelJobs::Job> jobs;
    for (const QList<int> &which : plan.jobs()) {
        qint64 weight = 0;
        for (int i : which)
            weight += plan.pieces.at(i).weight;
        jobs.push_back({weight, pieces(which)});
    }
    auto rules = [&](QList<int> steps) {
        return [&, steps] {
            sqlite3 *db = openBook(folder, Files::MainBook);
            for (int s : steps)
                for (const Statement &st : ruleSteps[s])
                    stepAll(db, st.sql.constData(), st.params);
            sqlite3_close(db);
        };
    };
    for (const BookAudit::RuleJob &j : BookAudit::ruleJobs(plan))
        jobs.push_back({j.weight, rules(j.steps)});
    const QDir books(folder);
    jobs.push_back({plan.total * QFileInfo(books.filePath(Files::ServerBook)).size()
                        / std::max<qint64>(QFileInfo(books.filePath(Files::MainBook)).size(), 1),
                    [&] {
                        sqlite3 *db = openBook(folder, Files::ServerBook);
                        stepAll(db, "pragma integrity_check");
                        sqlite3_close(db);
                    }});
    ParallelJobs::run(std::move(jobs), ParallelJobs::defaultThreads());
}

struct Timing {
    QList<double> wall, cpu;
    void measure(const std::function<void()> &work)
    {
        QElapsedTimer t;
        t.start();
        const std::clock_t c = std::clock();
        work();
        cpu << double(std::clock() - c) / CLOCKS_PER_SEC;
        wall << t.nsecsElapsed() / 1e9;
    }
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An optional folder keeps the filled book for later runs.
    QTemporaryDir dir;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("data"));
    QElapsedTimer t;
    t.start();
    if (!QFileInfo::exists(QDir(folder).filePath(Files::MainBook)))
        fill(folder);
    std::printf(
        "book: %d vouchers, %d partner-ledger rows, %d partners, %.0f MB (filled in %.1f s), %d threads\n",
        Vouchers, Vouchers * (LinesPerVoucher + 1), Partners,
        QFileInfo(QDir(folder).filePath(Files::MainBook)).size() / 1e6, t.nsecsElapsed() / 1e9,
        ParallelJobs::defaultThreads());

    const std::vector<std::vector<Statement>> rules = ruleStatements(folder);
    // Warm the page cache once, as a second run would find it.
    sqliteSerial(folder, rules);
    // The machine may be shared: processor time says what the work costs.
    Timing check, serial, split;
    for (int round = 0; round < 5; ++round) {
        BookAudit::Report r;
        check.measure([&] { r = BookAudit::run(folder); });
        if (!r.ok()) {
            std::printf("check found %lld problems, first: %s\n", static_cast<long long>(r.findings.size()),
                        r.findings.isEmpty() ? qPrintable(r.error) : qPrintable(r.findings.first().line()));
            return 1;
        }
        serial.measure([&] { sqliteSerial(folder, rules); });
        split.measure([&] { sqliteSplit(folder, rules); });
    }
    const double c = median(check.wall), s = median(serial.wall), p = median(split.wall);
    std::printf("medians of 5 runs          wall      processor\n");
    std::printf("check                      %.3f s   %.3f s\n", c, median(check.cpu));
    std::printf(
        "SQLite alone, one by one   %.3f s   %.3f s   (integrity_check of both books, then the rules)\n", s,
        median(serial.cpu));
    std::printf("SQLite alone, same split   %.3f s   %.3f s\n", p, median(split.cpu));
    std::printf("ratio check / SQLite one by one: %.2f\n", c / s);
    std::printf("ratio check / SQLite same split: %.2f\n", c / p);
    return 0;
}
