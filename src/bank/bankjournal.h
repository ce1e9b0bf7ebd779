#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "bank/statementstore.h"
#include "store/money.h"

class Database;

// Where a journal row lives: the bank journal for "银行存款", the voucher
// table for an account below it (those vouchers write no bank row).
struct JournalKey {
    QString table; // "bank" or "lc"
    qint64 id = 0;
    bool operator==(const JournalKey &) const = default;
};
size_t qHash(const JournalKey &k, size_t seed = 0);

struct JournalEntry {
    JournalKey key;
    QDate date;
    Money amount; // in positive, out negative
    QString number;
    QString summary;
    QString counterparty;
};

namespace BankJournal {
// The account's rows; reversed rows and their reversals are left out.
QList<JournalEntry> entries(const Database &db, const BankAccount &account);
// The book's balance of the account at the end of the day.
Money balanceAt(const Database &db, const BankAccount &account, const QDate &date);
} // namespace BankJournal
