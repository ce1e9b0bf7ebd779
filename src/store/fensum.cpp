/*
 * Gives SQLite connections a fensum() aggregate that sums amounts as exact integer fen, and builds
 * the SQL text that calls it. ensure() registers the aggregate on a connection. of() then writes
 * the call when registration worked, and a per-row round-and-cast expression when it did not.
 */
#include "store/fensum.h"

#include <QSqlDriver>
#include <cmath>
#include <sqlite3.h>

#include "store/database.h"

namespace {
struct Sum {
    sqlite3_int64 fen;
    bool failed;
};

void step(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite hands back zeroed memory on the first call, so fen starts at 0 and failed at false.
    // NULL values are skipped.
    auto *sum = static_cast<Sum *>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
    if (!sum || sum->failed || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // std::round takes halves away from zero: 0.125 gives 12.5 fen and then 13, and -0.125 gives
    // -13.
    const double fen = std::round(sqlite3_value_double(argv[0]) * 100.0);
    // Beyond what an amount holds the sum would be inexact or undefined.
    if (!(std::fabs(fen) < 9.0e15) || __builtin_add_overflow(sum->fen, sqlite3_int64(fen), &sum->fen)) {
        // Once the flag is set, later rows are ignored and final() reports the error again.
        sum->failed = true;
        sqlite3_result_error(ctx, "fensum: amount out of range", -1);
    }
}

void final(sqlite3_context *ctx)
{
    // With size 0 this returns null when no row ever reached step(), so an empty set sums to 0.
    auto *sum = static_cast<Sum *>(sqlite3_aggregate_context(ctx, 0));
    if (sum && sum->failed) {
        sqlite3_result_error(ctx, "fensum: amount out of range", -1);
        return;
    }
    sqlite3_result_int64(ctx, sum ? sum->fen : 0);
}

sqlite3 *handleOf(const Database &db)
{
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}
} // namespace

bool FenSum::ensure(const Database &db)
{
    // A PostgreSQL book has it from the schema.
    if (db.isPostgres())
        return true;
    sqlite3 *h = handleOf(db);
    if (!h)
        return false;
    sqlite3_stmt *probe = nullptr;
    const bool present = sqlite3_prepare_v2(h, "select fensum(0)", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (present)
        return true;
    return sqlite3_create_function_v2(h, "fensum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                      step, final, nullptr)
           == SQLITE_OK;
}

QString FenSum::of(const QString &column, bool registered)
{
    return registered ? QStringLiteral("fensum(") + column + u')'
                      : QStringLiteral("sum(cast(round(coalesce(") + column
                            + QStringLiteral(",0)*100) as integer))");
}
