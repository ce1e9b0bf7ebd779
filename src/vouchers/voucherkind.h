#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The four kinds of voucher. Every stored row and every reader tells them
// apart by the `单据类型` text.
enum class VoucherKind { Income, CashExpense, PartnerPayment, Transfer };

struct VoucherKindInfo {
    VoucherKind kind;
    QString typeText;         // `单据类型`: "收入单", "现金支出", "往来支出", "提现转帐"
    QString prefix;           // number prefix: "QT", "XF", "YF", "TX"
    QString windowClass;      // "Tfmqtsr", "Tfmxjfyd", "Tfmybfy", "Tfmtxzz"
    QString caption;          // "收入单", "现金支出单", "往来支出单", "提现转帐"
    QString gridName;         // "sg_qtsr", "sg_xjfyd", "sg_ybfyd", "sg_txzz"
    QStringList columnTitles; // data columns of the grid, without the row-number column
};

namespace VoucherKinds {
const VoucherKindInfo &info(VoucherKind kind);
QString typeText(VoucherKind kind);
QString prefix(VoucherKind kind);
QString windowClass(VoucherKind kind);
QString caption(VoucherKind kind);
// The kind whose `单据类型` is text; nothing for other texts.
std::optional<VoucherKind> fromTypeText(const QString &text);
// Income and partner payment carry a partner, a money account and a
// received or paid amount.
bool hasPartner(VoucherKind kind);
bool isTransfer(VoucherKind kind);
// "付款单位：" / "收费单位："; empty for kinds without a partner.
QString partnerLabel(VoucherKind kind);
// "收款金额" / "实付金额"; empty for kinds without that field.
QString amountLabel(VoucherKind kind);
// "收款帐户：" / "付款帐户："; empty for kinds without that field.
QString accountLabel(VoucherKind kind);
} // namespace VoucherKinds
