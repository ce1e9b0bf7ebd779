/*
 * Keeps one static table with a row per voucher kind (stored type text, number prefix, window
 * class, caption, grid name and grid column titles) and answers every lookup from it. The table is
 * indexed by the enum's value, so its rows must stay in the enum's order: Income, CashExpense,
 * PartnerPayment, Transfer. The accessors read one field of the indexed row, fromTypeText searches
 * the rows, and the label functions give text only to the two kinds with a partner.
 */
#include "vouchers/voucherkind.h"

#include <array>

namespace {
const std::array<VoucherKindInfo, 4> &table()
{
    // Built on first use and shared by every caller; only the transfer row has four grid columns,
    // a paying and a receiving account in place of a subject.
    static const std::array<VoucherKindInfo, 4> kinds{{
        {VoucherKind::Income,
         QStringLiteral("收入单"),
         QStringLiteral("QT"),
         QStringLiteral("Tfmqtsr"),
         QStringLiteral("收入单"),
         QStringLiteral("sg_qtsr"),
         {QStringLiteral("收入科目名称"), QStringLiteral("金额"), QStringLiteral("备注")}},
        {VoucherKind::CashExpense,
         QStringLiteral("现金支出"),
         QStringLiteral("XF"),
         QStringLiteral("Tfmxjfyd"),
         QStringLiteral("现金支出单"),
         QStringLiteral("sg_xjfyd"),
         {QStringLiteral("费用科目名称"), QStringLiteral("金额"), QStringLiteral("备注")}},
        {VoucherKind::PartnerPayment,
         QStringLiteral("往来支出"),
         QStringLiteral("YF"),
         QStringLiteral("Tfmybfy"),
         QStringLiteral("往来支出单"),
         QStringLiteral("sg_ybfyd"),
         {QStringLiteral("费用科目名称"), QStringLiteral("金额"), QStringLiteral("备注")}},
        {VoucherKind::Transfer,
         QStringLiteral("提现转帐"),
         QStringLiteral("TX"),
         QStringLiteral("Tfmtxzz"),
         QStringLiteral("提现转帐"),
         QStringLiteral("sg_txzz"),
         {QStringLiteral("付款帐户"), QStringLiteral("收款帐户"), QStringLiteral("金额"),
          QStringLiteral("备注")}},
    }};
    return kinds;
}
} // namespace

const VoucherKindInfo &VoucherKinds::info(VoucherKind kind)
{
    // The enum's value is the row's position, e.g. Transfer (3) reads the last row.
    return table()[static_cast<size_t>(kind)];
}

QString VoucherKinds::typeText(VoucherKind kind)
{
    return info(kind).typeText;
}
QString VoucherKinds::prefix(VoucherKind kind)
{
    return info(kind).prefix;
}
QString VoucherKinds::windowClass(VoucherKind kind)
{
    return info(kind).windowClass;
}
QString VoucherKinds::caption(VoucherKind kind)
{
    return info(kind).caption;
}

std::optional<VoucherKind> VoucherKinds::fromTypeText(const QString &text)
{
    // Exact match only: "收入单" gives Income, while a prefix such as "QT" or a caption such as
    // "现金支出单" gives nothing.
    for (const auto &k : table())
        if (k.typeText == text)
            return k.kind;
    return std::nullopt;
}

bool VoucherKinds::hasPartner(VoucherKind kind)
{
    return kind == VoucherKind::Income || kind == VoucherKind::PartnerPayment;
}

bool VoucherKinds::isTransfer(VoucherKind kind)
{
    return kind == VoucherKind::Transfer;
}

QString VoucherKinds::partnerLabel(VoucherKind kind)
{
    switch (kind) {
    case VoucherKind::Income: return QStringLiteral("付款单位：");
    case VoucherKind::PartnerPayment: return QStringLiteral("收费单位：");
    default: return {};
    }
}

QString VoucherKinds::amountLabel(VoucherKind kind)
{
    switch (kind) {
    case VoucherKind::Income: return QStringLiteral("收款金额");
    case VoucherKind::PartnerPayment: return QStringLiteral("实付金额");
    default: return {};
    }
}

QString VoucherKinds::accountLabel(VoucherKind kind)
{
    switch (kind) {
    case VoucherKind::Income: return QStringLiteral("收款帐户：");
    case VoucherKind::PartnerPayment: return QStringLiteral("付款帐户：");
    default: return {};
    }
}
