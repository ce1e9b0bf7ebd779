#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "bank/reporttable.h"
#include "bank/statementstore.h"
#include "store/money.h"

class Database;

struct ReconItem {
    QDate date;
    Money amount; // always positive
    QString text;
    QString number; // voucher number or the bank's reference
};

// The bank balance reconciliation statement (银行存款余额调节表) of an account
// at the end of a day.
struct ReconStatement {
    BankAccount account;
    QDate date;
    Money journalBalance;         // the book's balance
    Money statementBalance;       // the bank's balance
    QList<ReconItem> bankInOnly;  // 银行已收，企业未收
    QList<ReconItem> bankOutOnly; // 银行已付，企业未付
    QList<ReconItem> bookInOnly;  // 企业已收，银行未收
    QList<ReconItem> bookOutOnly; // 企业已付，银行未付

    static Money sum(const QList<ReconItem> &items);
    Money adjustedJournal() const { return journalBalance + sum(bankInOnly) - sum(bankOutOnly); }
    Money adjustedStatement() const { return statementBalance + sum(bookInOnly) - sum(bookOutOnly); }
    bool agrees() const { return adjustedJournal() == adjustedStatement(); }

    ReportTable table(const QString &companyName = QString()) const;
    // Kept statements are stored as this text.
    QString toText() const;
    static std::optional<ReconStatement> fromText(const QString &text);
};

namespace Reconciliation {
// Items dated up to the day count; an item counts as agreed only when its
// counterpart is dated up to the day too, so that an old date shows what was
// outstanding then. statementBalance overrides the balance the statement
// rows give (for statements without a balance column).
ReconStatement make(Database &db, const BankAccount &account, const QDate &date,
                    std::optional<Money> statementBalance = std::nullopt);
// The bank's balance at the end of the day from the statement rows: the last
// balance printed on or before it, moved by the rows after that one; without
// any balance, the book's opening balance moved by every row.
Money statementBalanceAt(Database &db, const BankAccount &account, const QDate &date);

struct Kept {
    qint64 id = 0;
    QDate date;
    QString madeAt;
    bool agrees = false;
};
// Keeps a statement as made; earlier ones of the same day stay too.
qint64 keep(Database &db, const ReconStatement &s, const QString &user);
QList<Kept> kept(Database &db, const BankAccount &account);
std::optional<ReconStatement> keptStatement(Database &db, qint64 id);
} // namespace Reconciliation
