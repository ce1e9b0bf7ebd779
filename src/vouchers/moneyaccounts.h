#pragma once

#include <QList>
#include <QString>

class Database;

// One entry of the money-account list of the voucher windows.
struct MoneyAccount {
    QString name;
    int id = 0;
    int depth = 0; // 0 for "现金"/"银行存款", 1 for their children, ...
    // The list entry's text: the name indented by depth.
    QString displayText() const;
    // "现金" or "银行存款": the only entries that move a balance.
    bool movesBalance() const;
};

namespace MoneyAccounts {
// "现金" with its sub-accounts, then "银行存款" with its sub-accounts, each
// sub-account under its parent in id order.
QList<MoneyAccount> list(const Database &db);
// The transfer window's list: the same followed by "无".
QList<MoneyAccount> transferList(const Database &db);
// Index of the entry whose name is the text, -1 when none.
int indexOf(const QList<MoneyAccount> &accounts, const QString &name);
} // namespace MoneyAccounts
