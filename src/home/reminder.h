#pragma once

#include <QList>
#include <QString>

#include "store/money.h"

class Database;

// One line of the receivable/payable reminder.
struct ReminderLine {
    int partnerId = 0;
    QString code;    // 简称
    QString name;    // 单位名称
    QString phone;   // 联系电话
    QString contact; // 联系人
    Money balance;   // sum of j minus sum of d; positive is owed to us

    bool isReceivable() const { return balance > Money(); }
    // The two amount columns: the balance as a plain number in one, the other empty.
    QString receivableText() const { return isReceivable() ? balance.toShortText() : QString(); }
    QString payableText() const { return isReceivable() ? QString() : balance.toShortText(); }
};

namespace Reminder {

inline const QString NothingFound = QStringLiteral("没有往来单位的应收应付款超过或到达预计金额");

// Whether a balance is reported under the limits; a limit of 0 switches its side off.
bool exceeds(Money balance, Money receivableLimit, Money payableLimit);

// Every partner row (groups included) whose balance reaches a limit, in id order.
// Empty when both limits are 0 or there is no partner row. The balances come
// from one grouped pass over the partner ledger.
QList<ReminderLine> findLines(const Database &db, Money receivableLimit, Money payableLimit);

} // namespace Reminder
