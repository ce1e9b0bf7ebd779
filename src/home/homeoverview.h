#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "store/money.h"

class Database;

// What the main window shows below its tiles: where the money is now, this
// month's income and expenses, what partners owe and are owed, the vouchers
// posted last and the cash and bank balance day by day.
namespace HomeOverview {

struct RecentVoucher {
    qint64 key = 0;        // `编号` of the `customer_lc` row
    QString date;          // `日期` as stored
    QString number;        // `单据编号`
    QString type;          // `单据类型`
    QString summary;       // `说明`
    bool reversed = false; // reversed, or itself a reversing entry: drawn red
};

struct DayBalance {
    QDate day;
    Money cash; // balance at the end of the day
    Money bank;
};

// One bank account's balance: 银行存款 itself first, then those below it.
struct AccountBalance {
    int id = 0;
    QString name;
    int depth = 0;
    Money balance;
};

struct Figures {
    Money cash; // current balances (`yecash`, `bankmoney`)
    Money bank;
    QList<AccountBalance> accounts; // they add up to bank
    Money monthIncome;              // lines of income vouchers dated this month
    Money monthExpense;             // lines of cash expense and partner payment vouchers
    Money receivables;              // sum of the positive partner balances
    Money payables;                 // sum of the negative ones, as a positive amount
    QList<RecentVoucher> recent;    // newest first
    QList<DayBalance> days;         // oldest first, ending today
};

// Reads the figures with one grouped pass over the partners' totals and
// reads of the journals' newest rows only: posted dates never go back, so
// the rows of the window are the last ones entered.
Figures load(const Database &db, const QDate &today, int days = 30, int recentCount = 8);

} // namespace HomeOverview
