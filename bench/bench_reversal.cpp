// Cost of a red reversal against a posting in the same book, and what the
// operation-log entry adds to a posting.

#include <QCoreApplication>
#include <QFile>
#include <QSqlDriver>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <utility>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>
#include <ctime>

#include "benchsupport.h"
#include "audit/audit.h"
#include "store/dates.h"
#include "common/dialogs.h"
#include "store/bookfactory.h"
#include "store/database.h"
#include "store/datevalue.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "vouchers/vouchernumbers.h"

namespace {
constexpr int ReplaySamples = 150;
constexpr int Filled = 20000;
constexpr int Partners = 200;
constexpr int Samples = 300;
constexpr int Rounds = 3;
constexpr int PerDay = 100;
const QDate FirstDay(2020, 1, 1);

// Vouchers with their journal rows, in big transactions, through the posting
// engine itself with the disk flush off, so that every row is as a posting
// leaves it.
QStringList fill(Database &db)
{
    QStringList partners;
    db.transaction([&] {
        for (int i = 0; i < Partners; ++i) {
            db.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) "
                                   "values(?,?,'22','0','customer')"),
                    {QStringLiteral("单位%1").arg(i), QStringLiteral("DW%1").arg(i)});
            partners << QString::number(db.lastInsertId());
        }
        Settings s(db);
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yecash"), QStringLiteral("100000"));
        s.set(QStringLiteral("bankmoney"), QStringLiteral("100000"));
    });
    return partners;
}

Voucher income(const QStringList &partners, QRandomGenerator &rng, const QDate &day, int i)
{
    Voucher v;
    v.kind = VoucherKind::Income;
    v.date = day;
    v.handler = QStringLiteral("qorvu-超级管理员");
    const int p = rng.bounded(Partners);
    v.partnerId = partners[p];
    v.partnerName = QStringLiteral("单位%1").arg(p);
    v.account = i % 2 ? QStringLiteral("现金") : QStringLiteral("银行存款");
    v.lines[0] = VoucherLine{QStringLiteral("销售收入"), QStringLiteral("40"), QStringLiteral("30"), {}};
    v.lines[1] = VoucherLine{QStringLiteral("服务收入"), QStringLiteral("41"), QStringLiteral("20.5"), {}};
    v.paidAmount = QStringLiteral("50.50");
    return v;
}
// The statements a connection runs, with their values, while capturing.
std::vector<std::string> *capturing = nullptr;
int captureStatement(unsigned, void *, void *statement, void *)
{
    if (!capturing)
        return 0;
    if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement))) {
        capturing->emplace_back(sql);
        sqlite3_free(sql);
    }
    return 0;
}

sqlite3 *handleOf(Database &db)
{
    return *static_cast<sqlite3 *const *>(db.handle().driver()->handle().data());
}

// Runs captured statements through SQLite's own interface, each prepared
// and stepped to its end; microseconds, the commit left out: a fresh copy's
// first durable commits cost what the program's long-used log does not, so
// the bare commit measured on the book itself stands in for it.
double replay(sqlite3 *h, const std::vector<std::string> &statements)
{
    QElapsedTimer t;
    double spent = 0;
    for (const std::string &sql : statements) {
        const bool commit = sql == "COMMIT";
        t.start();
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "replay: %s\n", sqlite3_errmsg(h));
            std::exit(1);
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
        if (!commit)
            spent += t.nsecsElapsed() / 1000.0;
    }
    return spent;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchBook book;
    QTemporaryDir &dir = book.dir;
    DataModule &dm = book.dm;
    Database &db = dm.db();
    const QStringList partners = fill(db);
    YesDialogs dialogs;
    QRandomGenerator rng(7);
    int n = 0;
    auto post = [&] {
        const QDate day = FirstDay.addDays(n / PerDay);
        Voucher v = income(partners, rng, day, n++);
        v.number = VoucherNumbers::next(db, QStringLiteral("QT"), day);
        const OkResult r = PostingEngine(db, dialogs, day).post(v);
        if (r.outcome != OkOutcome::Posted) {
            std::fprintf(stderr, "posting stopped: %s\n", qPrintable(dialogs.lastMessage));
            std::exit(1);
        }
        return r.postedKey;
    };
    QElapsedTimer t;
    t.start();
    db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    for (int i = 0; i < Filled; ++i)
        post();
    db.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // The book as a user has it: the fill's log folded into the file.
    db.checkpoint();
    std::printf("book of %d posted vouchers built in %.1f s\n", Filled, t.elapsed() / 1000.0);

    // Postings and reversals, interleaved so that both see the same book;
    // each reversal takes back the voucher posted just before the last one,
    // so that the newest voucher is always a live one, as in a book in use.
    // A warm-up round first.
    auto cpuNow = [] {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
    };
    QList<double> postings, reversals, postingCpu, reversalCpu, entries, bare;
    for (int round = 0; round <= Rounds; ++round) {
        QList<double> p, r;
        qint64 previous = post();
        for (int i = 0; i < Samples; ++i) {
            double cpu = cpuNow();
            t.restart();
            const qint64 key = std::exchange(previous, post());
            p << t.nsecsElapsed() / 1000.0;
            if (round)
                postingCpu << cpuNow() - cpu;
            cpu = cpuNow();
            t.restart();
            if (!ReversalEngine(db, dialogs, FirstDay.addDays(n / PerDay)).reverse(key)) {
                std::fprintf(stderr, "reversal stopped: %s\n", qPrintable(dialogs.lastMessage));
                return 1;
            }
            r << t.nsecsElapsed() / 1000.0;
            if (round)
                reversalCpu << cpuNow() - cpu;
        }
        if (round == 0)
            continue;
        std::printf("round %d: median posting %.0f us, reversal %.0f us, ratio %.2f\n", round, median(p),
                    median(r), median(r) / median(p));
        postings << p;
        reversals << r;
    }
    // The same work through SQLite alone: the statements of a posting and of
    // the reversal after it, captured with their values, run again on a copy
    // of the book as it was before them.
    QList<double> alonePosting, aloneReversal;
    const QString copy = dir.filePath(QStringLiteral("replay.dat"));
    sqlite3_trace_v2(handleOf(db), SQLITE_TRACE_STMT, captureStatement, nullptr);
    {
        qint64 previous = post();
        for (int i = 0; i < ReplaySamples; ++i) {
            db.checkpoint();
            QFile::remove(copy);
            QFile::copy(dm.mainPath(), copy);
            std::vector<std::string> postingSql, reversalSql;
            capturing = &postingSql;
            const qint64 key = std::exchange(previous, post());
            capturing = &reversalSql;
            ReversalEngine(db, dialogs, FirstDay.addDays(n / PerDay)).reverse(key);
            capturing = nullptr;
            sqlite3 *h = nullptr;
            sqlite3_open_v2(QFile::encodeName(copy).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
            registerDateValue(h);
            // A connection of the program's has the schema and the book's
            // pages in its cache; so does this one before it is timed.
            sqlite3_exec(h, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
            sqlite3_exec(h, "PRAGMA quick_check", nullptr, nullptr, nullptr);
            alonePosting << replay(h, postingSql);
            aloneReversal << replay(h, reversalSql);
            sqlite3_close(h);
        }
    }
    sqlite3_trace_v2(handleOf(db), 0, nullptr, nullptr);
    QFile::remove(copy);

    // The log entry alone, inside a transaction as a posting writes it (its
    // commit is the posting's own).
    for (int i = 0; i < Samples; ++i) {
        db.transaction([&] {
            t.restart();
            Audit::record(db, QStringLiteral("qorvu-超级管理员"), Audit::Kind::Posting,
                          QStringLiteral("QT%1").arg(i),
                          QStringLiteral("收入单 2020-1-1 金额50.50 单位1 现金"));
            entries << t.nsecsElapsed() / 1000.0;
        });
    }
    // What SQLite alone needs for a durable commit of one small update.
    for (int i = 0; i < Samples; ++i) {
        t.restart();
        db.transaction([&] {
            db.exec(QStringLiteral("update setting set restr=? where setname='lastdjno'"),
                    {QString::number(i)});
        });
        bare << t.nsecsElapsed() / 1000.0;
    }
    const double p = median(postings), r = median(reversals), e = median(entries), b = median(bare);
    std::printf("median posting (with its log entry): %.0f us\n", p);
    std::printf("median reversal (checks, confirmation, writes, log entry, commit): %.0f us\n", r);
    std::printf("ratio reversal / posting: %.2f (target <= 1.0)\n", r / p);
    std::printf("processor time alone: posting %.0f us, reversal %.0f us, ratio %.2f\n", median(postingCpu),
                median(reversalCpu), median(reversalCpu) / median(postingCpu));
    std::printf("median log entry inside the transaction: %.0f us = %.1f%% of a posting (target <= 10%%)\n",
                e, 100.0 * e / p);
    const double ap = median(alonePosting) + b, ar = median(aloneReversal) + b;
    std::printf("SQLite alone, the same statements with their values plus a durable commit (%d samples):"
                " posting %.0f us, reversal %.0f us, ratio %.2f\n",
                ReplaySamples, ap, ar, ar / ap);
    std::printf("program / SQLite alone: posting %.2f, reversal %.2f\n", p / ap, r / ar);
    std::printf("SQLite alone, durable commit of one small update: %.0f us; posting / bare commit %.2f\n", b,
                p / b);
    return 0;
}
