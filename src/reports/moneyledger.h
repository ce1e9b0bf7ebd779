#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "store/money.h"

class Database;

// The money-flow detail ledger over the cash or the bank journal.
enum class LedgerAccount { Cash, Bank };

struct LedgerRow {
    qint64 key = 0; // 帐款编号
    QString number; // 单据编号
    QString date;   // 录入时间 as stored
    QString summary;
    QString kind; // 收支种类
    QString handler;
    QString amount;  // 金额, as shown (Amounts::display)
    QString balance; // 余额, as shown
    QString remark;
    bool reversed = false; // hr or hrfix
};

namespace MoneyLedger {
inline const QString ByRange = QStringLiteral("按日期范围");
inline const QString ThisMonth = QStringLiteral("本月");

QString journal(LedgerAccount a);     // customer_lsz_xj / customer_lsz_bank
QString accountText(LedgerAccount a); // "现金" / "银行存款"
std::optional<LedgerAccount> accountFromText(const QString &text);

// The plain indexes on the journals' date texts that range queries seek in.
void ensureIndexes(Database &db);

// Journal keys of the rows dated start..end, in entry order.
// bankAccount: only the bank rows of that account (银行存款 itself: 25).
QList<qint64> rangeKeys(const Database &db, LedgerAccount a, const QDate &start, const QDate &end,
                        std::optional<int> bankAccount = std::nullopt);
// Keys of the rows whose voucher number contains text literally ("%" and
// "_" are characters, not wildcards), over the whole journal, in entry order.
QList<qint64> searchKeys(const Database &db, LedgerAccount a, const QString &text,
                         std::optional<int> bankAccount = std::nullopt);
// The rows of keys[from .. from+count), in that order.
// accountBalance: 余额 is the row's account's own balance, not the total.
QList<LedgerRow> fetch(const Database &db, LedgerAccount a, const QList<qint64> &keys, int from, int count,
                       bool accountBalance = false);

// The balance the window shows: the current one once the book is opened,
// the opening amount before.
Money balance(const Database &db, LedgerAccount a, std::optional<int> bankAccount = std::nullopt);
// The balance at the end of a day, by date: the current balance less what
// moved on later days (a reversal carries its original's date, so table order
// does not tell).
Money balanceAt(const Database &db, LedgerAccount a, const QDate &day,
                std::optional<int> bankAccount = std::nullopt);

// "按日期范围", every closed month's name, "本月".
QStringList periodChoices(const Database &db);
// The choice that goes with the dates.
QString periodFor(const Database &db, const QDate &start, const QDate &end, const QDate &periodStart);
// A closed month's dates; nothing for an unknown name or unreadable dates.
std::optional<std::pair<QDate, QDate>> monthRange(const Database &db, const QString &name);
// From the period start to today; both the period start when today is earlier.
std::pair<QDate, QDate> defaultRange(const QDate &today, const QDate &periodStart);
// What a report opens on: the open period up to today; when the period has
// not begun yet (a close reached today), the latest closed month instead of
// an empty day to come.
std::pair<QDate, QDate> openingRange(const Database &db, const QDate &today, const QDate &periodStart);

QString windowTitle(const QString &company, const QString &startText, const QString &endText,
                    LedgerAccount a);

// The posted voucher with that number: its 编号 and 单据类型.
std::optional<std::pair<qint64, QString>> voucherOf(const Database &db, const QString &number);
} // namespace MoneyLedger
