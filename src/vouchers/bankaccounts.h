#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "store/money.h"

class Database;

// The bank accounts: "银行存款" itself and the accounts below it, each with
// its own opening amount and balance. `bankmoney` and `initbankmoney` stay
// the totals; an account below 银行存款 keeps its share in `customer_yhzh`
// (whole fen), and 银行存款 itself holds what is left of the total, so the
// accounts always add up to `bankmoney`. Every bank-journal row names its
// account in `zhid` and carries that account's running balance in `zhye`.
namespace BankAccounts {

struct Account {
    int id = 0;
    QString name;
    int depth = 0; // 0 for 银行存款, 1 for the accounts below it, ...
    Money opening;
    Money balance;
};

// Whether the book has the account columns.
bool hasAccountColumns(const Database &db);
// Gives a book made before accounts had balances its columns and table, all
// in one transaction: its bank-journal rows belong to 银行存款 itself and
// carry their own balance as the account's. Nothing happens when they are
// there already, or the book has no bank journal. afterWrite: test hook
// after every statement; throwing from it leaves the book as it was.
void ensureSchema(Database &db, const std::function<void(int)> &afterWrite = {});

// 银行存款 first, then the accounts below it, each under its parent in id
// order, with their opening amounts and balances.
QList<Account> list(const Database &db);
// The id of the bank account of that name (银行存款 itself: 25); nothing
// when the name is no bank account.
std::optional<int> idOf(const Database &db, const QString &name);
Money balance(const Database &db, int id);
Money opening(const Database &db, int id);

// Moves an account's balance by delta and returns its new balance. The
// caller moves `bankmoney` by the same amount in the same transaction; for
// 银行存款 itself that is the whole move, and newTotal is the total after it.
Money move(Database &db, int id, Money delta, Money newTotal);

// After a voucher's bank rows were copied with their amounts negated (a
// reversal): moves each row's account by its amount and gives the row the
// account's balance. The total has moved in each row's 余额 already.
void applyCopiedRows(Database &db, const QString &number);

// Opening amounts by account id (银行存款 itself included); an account left
// out starts at 0. Writes `initbankmoney` and `bankmoney` as their sum and
// each account's balance as its opening, in one transaction: only for a book
// nobody has posted in yet.
void setOpenings(Database &db, const QMap<int, Money> &openings);

// Adding, renaming and deleting. Each returns the refusal to show, or an
// empty text when done. Names are unique among all money accounts without
// regard to case.
QString add(Database &db, const QString &name, int *newId = nullptr);
QString rename(Database &db, int id, const QString &name);
QString remove(Database &db, int id);
} // namespace BankAccounts
