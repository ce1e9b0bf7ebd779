#pragma once

#include <QString>
#include <QStringList>

#include "store/money.h"
#include "vouchers/voucherkind.h"

class Database;
struct Voucher;

// Settling an old balance (收款 / 付款): an income or partner payment
// voucher with a partner, an account and an amount but no lines. It moves
// the partner's balance and the money, and no income or expense subject.
namespace Settlement {
// "收回欠款" / "支付欠款": the combined journal's kind of the row.
QString kindText(VoucherKind kind);
// "收回欠款共<amount>元" / "支付欠款共<amount>元".
QString summary(VoucherKind kind, Money amount);
// The partner's balance now: positive what the partner owes, negative what
// is owed to it. Reversed rows count as the reconciliation counts them.
Money openBalance(const Database &db, const QString &partnerId);
// The amount a settlement of the balance starts with: what is owed in the
// settlement's direction, 0 when nothing is.
Money openAmount(VoucherKind kind, Money balance);
// The question asked before a settlement pays or receives more than is
// owed; empty when it does not.
QStringList overpaymentQuestion(const Voucher &voucher, Money balance);
} // namespace Settlement
