/*
 * Turns the text typed in the main window's search boxes into a result. An empty box gives a hint,
 * a miss gives a message, and a hit gives the ids the window needs to open the voucher or select
 * the partner.
 */
#include "home/quicksearch.h"

#include "store/database.h"

namespace QuickSearch {

QString fieldText(const QString &typed)
{
    // Typed letters are compared in capitals, so "ab12" finds "AB12".
    return typed.toUpper();
}

VoucherResult findVoucher(const Database &db, const QString &typedNumber)
{
    VoucherResult r;
    const QString number = fieldText(typedNumber);
    if (number.isEmpty()) {
        r.outcome = Outcome::EmptyField;
        r.hint = VoucherEmptyHint;
        return r;
    }
    // A reversed voucher shares its number with its reversal; the first row wins.
    const Row row = db.selectOne(
        QStringLiteral("select 编号, 单据类型 from customer_lc where 单据编号=? order by 编号"), {number});
    // outcome stays NotFound from its default.
    if (row.isNull()) {
        r.message = VoucherNotFound;
        return r;
    }
    r.outcome = Outcome::Found;
    r.kind = row.text(QStringLiteral("单据类型"));
    r.voucherId = row.integer(QStringLiteral("编号"));
    return r;
}

PartnerResult findPartner(const Database &db, const QString &typedCode)
{
    PartnerResult r;
    const QString code = fieldText(typedCode);
    if (code.isEmpty()) {
        r.outcome = Outcome::EmptyField;
        r.hint = PartnerEmptyHint;
        return r;
    }
    // Only rows with pro 'det' are matched, the lowest id first when codes repeat.
    const Row row =
        db.selectOne(QStringLiteral("select id, parentid from customer_wldw where 简称=? and pro='det' "
                                    "order by id"),
                     {code});
    if (row.isNull()) {
        r.message = PartnerNotFound;
        return r;
    }
    r.outcome = Outcome::Found;
    r.parentId = row.text(QStringLiteral("parentid"));
    r.partnerId = static_cast<int>(row.integer(QStringLiteral("id")));
    // A partner at the top level has no group node; the root lists it.
    bool ok = false;
    // A parentid that is not a number, such as "mother", selects RootNodeId.
    const int parent = r.parentId.trimmed().toInt(&ok);
    r.groupNodeId = ok ? parent : RootNodeId;
    return r;
}

} // namespace QuickSearch
