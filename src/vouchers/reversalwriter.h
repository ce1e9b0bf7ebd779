#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

#include "store/money.h"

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
    // original: the `customer_lc` row with VoucherColumns at least, marked
    // already; number: the reversing voucher's.
    // Returns the reversing voucher's `编号`.
    qint64 write(const Row &original, const QString &number);

    // The voucher's columns a reversal copies.
    static const QString VoucherColumns;

    // The text that names the reversed voucher in the reversing one.
    static QString markText(const QString &originalNumber)
    {
        return QStringLiteral("冲销") + originalNumber;
    }

private:
    int run(const QString &sql, const QVariantList &params);
    void insertRows(const QString &tableAndColumns, const QString &rowPlaceholders,
                    const QList<QVariantList> &rows);
    void step();
    void reverseCombined(const QList<QVariantList> &rows, Money cash, const QString &original,
                         const QString &number, bool income);
    void reverseMoney(const QList<QVariantList> &rows, bool bank, Money balance, const QString &original,
                      const QString &number);
    void reversePartner(const QList<QVariantList> &rows, const QString &partnerId, const QString &original,
                        const QString &number);

    Database &db_;
    std::function<void(int)> afterWrite_;
    int statements_ = 0;
};
