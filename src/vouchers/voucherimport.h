#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "common/textencoding.h"
#include "store/money.h"

class Database;

// Vouchers from a CSV file, each posted through the posting engine with all
// its checks. The first line names the columns (any order):
//   日期 类型 单据编号 往来单位 经手人 帐户 收款帐户 科目 金额 备注 摘要 说明 实收实付
// One line per voucher line; lines with the same 单据编号 form one voucher
// (at most 15 lines), a line without a number is a voucher of its own with
// the next free number of its kind for its date. 类型 is 收入单, 现金支出,
// 往来支出 or 提现转帐 (or QT, XF, YF, TX). A transfer line moves 金额 from
// 帐户 to 收款帐户. 往来单位 is a partner's name or code, 经手人 a staff
// number, name or "number-name", 科目 an income or expense subject's name,
// 帐户 defaults to 现金, 实收实付 to the voucher's total.
namespace VoucherImport {

inline const QStringList Columns{
    QStringLiteral("日期"),    QStringLiteral("类型"), QStringLiteral("单据编号"), QStringLiteral("往来单位"),
    QStringLiteral("经手人"),  QStringLiteral("帐户"), QStringLiteral("收款帐户"), QStringLiteral("科目"),
    QStringLiteral("金额"),    QStringLiteral("备注"), QStringLiteral("摘要"),     QStringLiteral("说明"),
    QStringLiteral("实收实付")};

struct Refusal {
    QList<int> lines; // file lines (the heading is line 1)
    QString number;   // the voucher's number, when known
    QString reason;
    QString text() const;
};

struct Posted {
    int line = 0;
    QString date, number, kind, summary;
    Money amount;
};

struct Options {
    bool dryRun = false;  // check and post, then roll everything back
    bool partial = false; // post the good vouchers even when some are refused
    bool yes = false;     // answer the engine's questions with yes
    std::function<void(int)> progress;
};

struct Result {
    QString error; // the file could not be read or the book failed; nothing posted
    TextEncoding::Encoding encoding = TextEncoding::Encoding::Utf8;
    int lines = 0;        // data lines read
    QList<Posted> posted; // what was (or, on a dry run, would be) posted
    QList<Refusal> refused;
    bool committed = false;
};

Result run(Database &db, const QByteArray &csv, const Options &options);

// Test hook: runs before each voucher is posted (inside the transaction).
extern std::function<void(int voucherIndex)> beforePosting;
} // namespace VoucherImport
