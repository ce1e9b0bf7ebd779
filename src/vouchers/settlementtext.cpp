#include "vouchers/settlement.h"

// The words of a settlement, apart from the book: the voucher model uses them.

QString Settlement::kindText(VoucherKind kind)
{
    return kind == VoucherKind::Income ? QStringLiteral("收回欠款") : QStringLiteral("支付欠款");
}

QString Settlement::summary(VoucherKind kind, Money amount)
{
    return kindText(kind) + QStringLiteral("共") + amount.toTwoDecimals() + QStringLiteral("元");
}
