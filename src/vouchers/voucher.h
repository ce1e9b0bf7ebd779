#pragma once

#include <QDate>
#include <QString>
#include <array>

#include "store/money.h"
#include "vouchers/voucherkind.h"

// The fixed money accounts. Only these two texts move a balance.
namespace MoneyAccountNames {
inline const QString Cash = QStringLiteral("现金");
inline const QString Bank = QStringLiteral("银行存款");
inline const QString None = QStringLiteral("无"); // last entry of the transfer's list
constexpr int CashId = 24;
constexpr int BankId = 25;
} // namespace MoneyAccountNames

constexpr int VoucherRowCount = 15;

// One row of the income, cash expense or partner payment grid.
struct VoucherLine {
    QString subject;   // column 1, set by the subject chooser
    QString subjectId; // the id list entry of this row, as text
    QString amount;    // column 2, as typed
    QString remark;    // column 3
    bool isUsed() const { return !subject.isEmpty(); }
    bool operator==(const VoucherLine &) const = default;
};

// One row of the transfer grid. The transfer keeps no ids.
struct TransferLine {
    QString from;   // column 1, paying account
    QString to;     // column 2, receiving account
    QString amount; // column 3, as typed
    QString remark; // column 4
    bool isComplete() const { return !from.isEmpty() && !to.isEmpty(); }
    bool isEmpty() const { return from.isEmpty() && to.isEmpty(); }
    bool operator==(const TransferLine &) const = default;
};

using VoucherLines = std::array<VoucherLine, VoucherRowCount>;
using TransferLines = std::array<TransferLine, VoucherRowCount>;

// What a voucher window holds when OK is pressed: header fields and grid.
struct Voucher {
    VoucherKind kind = VoucherKind::Income;
    QDate date;          // invalid when the date field does not hold a date
    QString number;      // 单据编号 as shown (upper case)
    QString handler;     // "职员编号-职员姓名"; empty when none is selected
    QString partnerName; // d_ghdw (income and partner payment)
    QString partnerId;   // d_wldwid, the partner's `id` as text
    QString remark;      // 说明 field -> d_sm and the journals' 备注
    QString summary;     // 摘要 field as typed -> d_zy
    QString account;     // d_zh: "现金", "银行存款" or a sub-account's name
    int accountId = 0;
    QString paidAmount;      // received or paid amount as shown (edit_fkje)
    VoucherLines lines;      // income, cash expense, partner payment
    TransferLines transfers; // transfer
    // The number was generated, not typed: when another desk posts it first,
    // posting takes the next free one of the same kind and day instead.
    bool numberGenerated = false;

    // The summary stored in `说明` and copied into the journals' `摘要`:
    // the typed summary, or the generated one when it is empty. A posted
    // transfer always generates; a transfer draft keeps the field as typed.
    QString effectiveSummary(bool posting) const;
    // The generated summary of this voucher.
    QString generatedSummary() const;
    // Sum of the amounts of the used rows that read as numbers (the
    // transfer: complete rows).
    Money gridTotal() const;
    // Income or partner payment without a line: settles an old balance.
    bool isSettlement() const;
};

// The three modes a voucher window opens in.
enum class VoucherMode { New, Draft, Posted };
