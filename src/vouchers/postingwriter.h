#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <stdexcept>
#include <utility>

#include "store/money.h"
#include "vouchers/voucher.h"

class Database;

// A posting that cannot go on for a reason the user must be told (a balance
// setting missing or unreadable, the number taken meanwhile). Thrown inside
// the posting's transaction, so nothing of it stays written.
class PostingRefused : public std::runtime_error {
public:
    explicit PostingRefused(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString message() const { return message_; }

private:
    QString message_;
};

// The statements a posting writes, kind by kind. Runs inside the caller's
// transaction; amounts are Money and become numbers only when bound.
class PostingWriter {
public:
    PostingWriter(Database &db, std::function<void(int)> afterWrite)
        : db_(db), afterWrite_(std::move(afterWrite))
    {
    }

    // Cash and bank before the posting: the running balances once the book
    // is open (`createion` "1"), the opening ones before. A balance row that
    // is missing or does not read as an amount refuses the posting
    // (PostingRefused): counting it as 0 would move every later balance.
    static std::pair<Money, Money> startingBalances(Database &db);
    // Cash balance S: `yecash`, or `initcash` while the book is not open.
    static Money cashBalance(Database &db);
    static Money bankBalance(Database &db);
    static Money balanceSetting(Database &db, const QString &key);
    // Anything but "0" in `createion` counts as open: the running balances
    // are then the truth; before, the opening ones are.
    static bool bookIsOpen(Database &db);
    // An amount as the journals store it, and a partner id as the partner
    // table's key (a number when it reads as one).
    static QVariant stored(Money m) { return m.toDouble(); }
    static QVariant partnerKey(const QString &id);
    // The partner's running sums of j and d before this posting.
    static std::pair<Money, Money> partnerSums(Database &db, const QString &partnerId);
    // Null texts bound as empty text: the book holds "" where a text is empty.
    static QVariantList withEmptyTexts(QVariantList values);

    // start: the transfer's balances as its checks read them.
    void write(const Voucher &voucher, std::pair<Money, Money> start);
    void run(const QString &sql, const QVariantList &params);
    // `编号` of the `customer_lc` row written.
    qint64 voucherKey() const { return voucherKey_; }

private:
    void writeIncomeOrPayment(const Voucher &v);
    void writeCashExpense(const Voucher &v);
    void writeTransfer(const Voucher &v, Money cash, Money bank);
    void insertCashOrBank(bool bank, const QVariantList &values);
    void writeBank(int accountId, Money amount, QVariantList values);
    void writeBalance(const QString &key, Money value);
    void insertVoucher(const QString &sql, const QVariantList &params);

    Database &db_;
    std::function<void(int)> afterWrite_;
    int statements_ = 0;
    qint64 voucherKey_ = 0;
};
