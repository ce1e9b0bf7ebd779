/*
 * Polls the book's stamp through the Stamp function and emits changed() when it differs from the
 * last value seen. The constructor takes the first reading, so only later moves are told. A
 * missing reading keeps the last one in place, so a change made meanwhile shows once the book is
 * back.
 */
#include "desks/changewatch.h"

#include "context/appcontext.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/dberror.h"

ChangeWatch::ChangeWatch(Stamp stamp, int intervalMs, QObject *parent)
    : QObject(parent), stamp_(std::move(stamp))
{
    last_ = stamp_();
    connect(&timer_, &QTimer::timeout, this, &ChangeWatch::check);
    if (intervalMs > 0)
        timer_.start(intervalMs);
}

qint64 ChangeWatch::stampOf(const Database &db)
{
    if (!db.hasTable(QStringLiteral("customer_czrz")))
        return 0;
    return db.selectOne(QStringLiteral("select coalesce(max(编号), 0) as n from customer_czrz"))
        .integer(QStringLiteral("n"));
}

ChangeWatch::Stamp ChangeWatch::bookStamp(const AppContext &ctx)
{
    // Captures ctx by reference, so the context must outlive every copy of the returned function.
    return [&ctx]() -> std::optional<qint64> {
        if (!ctx.dm || !ctx.dm->isConnected())
            return std::nullopt;
        try {
            return stampOf(ctx.db());
        } catch (const DbError &) {
            return std::nullopt; // a busy or lost book: looked at again later
        }
    };
}

void ChangeWatch::rebase()
{
    if (const std::optional<qint64> now = stamp_())
        last_ = now;
}

void ChangeWatch::check()
{
    const std::optional<qint64> now = stamp_();
    if (!now)
        return; // closed for file work: looked at again once it is back
    // With no earlier reading, as when the book was closed at construction, the first reading is
    // only recorded.
    const bool moved = last_ && *now != *last_;
    last_ = now;
    if (moved)
        emit changed();
}
