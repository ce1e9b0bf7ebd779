#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <utility>

#include "store/money.h"
#include "vouchers/voucher.h"

class Database;

// The statements a posting writes, kind by kind. Runs inside the caller's
// transaction; amounts are Money and become numbers only when bound.
class PostingWriter {
public:
    PostingWriter(Database &db, std::function<void(int)> afterWrite)
        : db_(db), afterWrite_(std::move(afterWrite))
    {
    }

    // Cash and bank before the posting: the running balances once the book
    // is open (`createion` "1"), the opening ones before.
    static std::pair<Money, Money> startingBalances(const Database &db);
    // Cash balance S: `yecash`, or `initcash` while the book is not open.
    static Money cashBalance(const Database &db);
    static Money bankBalance(const Database &db);

    // start: the transfer's balances as its checks read them.
    void write(const Voucher &voucher, std::pair<Money, Money> start);
    void run(const QString &sql, const QVariantList &params);

private:
    void writeIncomeOrPayment(const Voucher &v);
    void writeCashExpense(const Voucher &v);
    void writeTransfer(const Voucher &v, Money cash, Money bank);
    void insertCashOrBank(bool bank, const QVariantList &values);

    Database &db_;
    std::function<void(int)> afterWrite_;
    int statements_ = 0;
};
