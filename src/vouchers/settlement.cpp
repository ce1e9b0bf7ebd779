/*
 * Computes a partner's open balance from its ledger and turns it into a settlement voucher's
 * starting amount and its overpayment question. openBalance feeds openAmount, which
 * overpaymentQuestion compares with the amount paid.
 */
#include "vouchers/settlement.h"

#include "store/database.h"
#include "vouchers/voucher.h"

Money Settlement::openBalance(const Database &db, const QString &partnerId)
{
    // Each amount is rounded to whole fen before summing, so float drift in j and d cannot leave a
    // fraction. For example, j 100.10 and d 30.05 give 10010 - 3005 = 7005 fen, which is 70.05; a
    // partner with no rows gets 0.
    const Row r = db.selectOne(QStringLiteral("select coalesce(sum(cast(round(j*100) as integer)),0)"
                                              " - coalesce(sum(cast(round(d*100) as integer)),0) as b"
                                              " from customer_lsz_wlfx where wldwid=?"),
                               {partnerId});
    return Money::fromFen(r.integer(QStringLiteral("b")));
}

Money Settlement::openAmount(VoucherKind kind, Money balance)
{
    // A payment against a balance of -250 opens at 250; against +80 it opens at 0.
    const Money owed = kind == VoucherKind::Income ? balance : -balance;
    return owed.isNegative() ? Money() : owed;
}

QStringList Settlement::overpaymentQuestion(const Voucher &v, Money balance)
{
    // A paid amount that does not parse counts as 0, so it never asks. With 70.05 owed and 100
    // paid, the excess shown is 29.95.
    const Money paid = Money::parse(v.paidAmount).value_or(Money());
    const Money owed = openAmount(v.kind, balance);
    if (paid <= owed)
        return {};
    const bool income = v.kind == VoucherKind::Income;
    return {(income ? QStringLiteral("收款金额") : QStringLiteral("付款金额")) + paid.toTwoDecimals()
                + QStringLiteral("元超过") + v.partnerName
                + (income ? QStringLiteral("的应收余额") : QStringLiteral("的应付余额"))
                + owed.toTwoDecimals() + QStringLiteral("元。"),
            QStringLiteral("多出的") + (paid - owed).toTwoDecimals() + QStringLiteral("元将记为")
                + (income ? QStringLiteral("预收款") : QStringLiteral("预付款"))
                + QStringLiteral("，是否继续？")};
}
