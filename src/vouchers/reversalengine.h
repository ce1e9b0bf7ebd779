#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "common/dialogs.h"

class Database;
class Row;
struct AppContext;

// Red reversal (红字冲销) of a posted voucher: the checks, the confirmation
// and the one transaction that writes it. The rows are ReversalWriter's.
class ReversalEngine {
public:
    static inline const QString Reversed = QStringLiteral("已冲销");
    static inline const QString NotFound = QStringLiteral("单据不存在");
    static inline const QString AlreadyReversed = QStringLiteral("该单据已经红字冲销，不能再次冲销。");
    static inline const QString IsReversing = QStringLiteral("该单据是红字冲销单据，不能冲销。");
    static inline const QString InClosedPeriod =
        QStringLiteral("该单据日期不晚于最后一次月结的日期，月结后的单据不允许进行红字冲销。");
    static inline const QString NoNumber = QStringLiteral("今日单据编号已用完，不能冲销。");

    ReversalEngine(Database &db, Dialogs &dialogs, QDate today);
    explicit ReversalEngine(const AppContext &context);

    // Why the voucher (`customer_lc` 编号) cannot be reversed; empty when it can.
    QString refusal(qint64 key) const;
    // The confirmation lines: the voucher, its amount and the effect.
    QStringList confirmation(qint64 key) const;
    // Checks, confirmation, then the writes in one transaction. Returns the
    // reversing voucher's `编号`, or 0 when refused (message shown) or declined.
    qint64 reverse(qint64 key);

    // What a voucher window shows about the voucher's reversal: "已冲销",
    // "冲销" + the reversed number for a reversing voucher, else empty.
    static QString status(const Database &db, qint64 key);
    // The amount the voucher moved: received or paid, or the grid total.
    static QString amountText(const Row &voucher);

    // Test hook, as the posting engine's: runs after every write statement.
    std::function<void(int statementIndex)> afterWrite;

private:
    QString refusalOf(const Row &voucher) const;
    static QStringList confirmationOf(const Row &voucher);

    Database &db_;
    Dialogs &dialogs_;
    QDate today_;
};
