/*
 * Derives a voucher's summary text and grid total from its fields. generatedSummary uses the
 * settlement wording when isSettlement holds; otherwise it fills a template for the kind from the
 * first line's subject and either the paid amount or gridTotal. effectiveSummary then chooses
 * between that text and the typed summary.
 */
#include "vouchers/voucher.h"

#include "vouchers/settlement.h"
#include "vouchers/vouchergrid.h"

bool Voucher::isSettlement() const
{
    // Only a voucher with a partner and not one used row is a settlement; every other kind returns
    // false here.
    if (!VoucherKinds::hasPartner(kind))
        return false;
    for (const auto &l : lines)
        if (l.isUsed())
            return false;
    return true;
}

QString Voucher::generatedSummary() const
{
    // An unreadable paid amount falls back to a default Money, so the summary is still produced.
    if (isSettlement())
        return Settlement::summary(kind, Money::parse(paidAmount).value_or(Money()));
    switch (kind) {
    case VoucherKind::Income:
        return QStringLiteral("【") + lines[0].subject + QStringLiteral("】等收入共")
               + Money::parse(paidAmount).value_or(Money()).toTwoDecimals() + QStringLiteral("元");
    case VoucherKind::CashExpense:
        return QStringLiteral("现金付【") + lines[0].subject + QStringLiteral("】等费用共")
               + gridTotal().toTwoDecimals() + QStringLiteral("元");
    case VoucherKind::PartnerPayment:
        return QStringLiteral("往来支出【") + lines[0].subject + QStringLiteral("】等费用共")
               + gridTotal().toTwoDecimals() + QStringLiteral("元");
    case VoucherKind::Transfer:
        // Only the first complete transfer row names the accounts; with none, both brackets stay
        // empty.
        for (const auto &t : transfers)
            if (t.isComplete())
                return QStringLiteral("从【") + t.from + QStringLiteral("】转款到【") + t.to
                       + QStringLiteral("】");
        return QStringLiteral("从【】转款到【】");
    }
    return {};
}

QString Voucher::effectiveSummary(bool posting) const
{
    // A transfer skips the empty check: posting always regenerates, and a draft keeps the field
    // even when it is empty.
    if (kind == VoucherKind::Transfer)
        return posting ? generatedSummary() : summary;
    return summary.isEmpty() ? generatedSummary() : summary;
}

Money Voucher::gridTotal() const
{
    if (kind == VoucherKind::Transfer)
        return VoucherGrid::transferTotal(transfers);
    Money sum;
    for (const auto &l : lines)
        if (l.isUsed())
            sum += Money::parse(l.amount).value_or(Money());
    return sum;
}
