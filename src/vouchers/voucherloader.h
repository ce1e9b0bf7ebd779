#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "vouchers/moneyaccounts.h"
#include "vouchers/voucher.h"

class Database;

// What a voucher window is filled with before it is shown.
struct OpenedVoucher {
    VoucherMode mode = VoucherMode::New;
    qint64 key = 0;               // `编号` of the loaded row; 0 for a new voucher
    Voucher voucher;              // header fields and grid
    QStringList handlers;         // "职员编号-职员姓名" of every staff row, table order
    QList<MoneyAccount> accounts; // the money-account list (transfer: with "无")
    bool readOnly() const { return mode == VoucherMode::Posted; }
    // A used row whose amount is not a number; the window shows
    // "金额格式不正确" and empties the cell, as its recalculation does.
    int badAmountRow = -1;
    // The stored paid amount differs from the grid total (a part payment):
    // the window then keeps it when the lines change.
    bool paidTyped = false;
};

namespace VoucherLoader {
// The staff list for the handler field.
QStringList handlers(const Database &db);
// A new voucher: today's date, the next free number of the kind, "现金"
// for income and partner payment, paid amount "0.00", an empty grid.
OpenedVoucher openNew(const Database &db, VoucherKind kind, const QDate &today);
// A stored voucher by `编号`: from `customer_cg` (Draft) or `customer_lc`
// (Posted). A draft keeps today's date and a fresh number; a posted voucher
// shows its own. The paid amount is the stored `d_je`; the summary field of a
// draft holds the summary as typed (`d_zy`), of a posted voucher `说明`.
// Nothing when the row is gone (the window shows VoucherGone).
std::optional<OpenedVoucher> openStored(const Database &db, VoucherKind kind, VoucherMode mode, qint64 key,
                                        const QDate &today);
inline const QString VoucherGone = QStringLiteral("单据不存在");
} // namespace VoucherLoader
