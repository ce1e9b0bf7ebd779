#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

#include "store/money.h"
#include "store/rowcopy.h"

class Database;
class Row;

// The rows a red reversal writes: a reversing voucher under its own number,
// with every journal row of the original copied with its amounts negated and
// its running balances continued from the current ones, the originals marked
// `hr`, the balances and the partner's totals moved back. Runs inside the
// caller's transaction.
class ReversalWriter {
public:
    ReversalWriter(Database &db, std::function<void(int)> afterWrite)
        : db_(db), afterWrite_(std::move(afterWrite))
    {
    }

    // Marks the voucher reversed when it still may be; false when it may not.
    bool markOriginal(qint64 key);
    // original: the `customer_lc` row (编号, 单据编号, 单据类型, d_wldwid at
    // least), marked already; number: the reversing voucher's.
    // Returns the reversing voucher's `编号`.
    qint64 write(const Row &original, const QString &number);

    // The text that names the reversed voucher in the reversing one.
    static QString markText(const QString &originalNumber) { return QStringLiteral("冲销") + originalNumber; }

private:
    int run(const QString &sql, const QVariantList &params);
    int copy(const QString &select, const QVariant &key, const QString &insert, const QList<int> &columns,
             const RowCopy::Fill &fill);
    void step();
    void reverseCombined(const std::function<Money()> &cash, const QString &original, const QString &number,
                         bool income);
    void reverseMoney(bool bank, const std::function<Money()> &current, const QString &original,
                      const QString &number);
    void reversePartner(const QString &partnerId, const QString &original, const QString &number);

    Database &db_;
    std::function<void(int)> afterWrite_;
    int statements_ = 0;
};
