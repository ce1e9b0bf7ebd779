/*
 * Fills the data a voucher window starts with, either fresh or from a stored row. openStored
 * builds on openNew, so a loaded voucher starts from the new-voucher defaults (staff list, account
 * list, today's date, the next free number). It then overwrites fields from the row of customer_lc
 * for a posted voucher or customer_cg for a draft; only a posted voucher takes its date and number
 * from the row.
 */
#include "vouchers/voucherloader.h"

#include "store/dates.h"
#include "store/database.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/vouchernumbers.h"

QStringList VoucherLoader::handlers(const Database &db)
{
    QStringList out;
    // Each entry joins staff number and name with a hyphen, in table row order; openStored keeps a
    // stored handler only when it equals one of these texts exactly.
    db.forEach(QStringLiteral("select 职员编号, 职员姓名 from customer_members order by rowid"), {},
               [&](const QSqlQuery &q) { out << q.value(0).toString() + u'-' + q.value(1).toString(); });
    return out;
}

OpenedVoucher VoucherLoader::openNew(const Database &db, VoucherKind kind, const QDate &today)
{
    OpenedVoucher o;
    o.mode = VoucherMode::New;
    o.handlers = handlers(db);
    o.voucher.kind = kind;
    o.voucher.date = today;
    o.voucher.number = VoucherNumbers::next(db, VoucherKinds::prefix(kind), today);
    if (kind == VoucherKind::Transfer) {
        o.accounts = MoneyAccounts::transferList(db);
    } else if (VoucherKinds::hasPartner(kind)) {
        o.accounts = MoneyAccounts::list(db);
        // The first listed account becomes the default, and the paid amount starts at zero in
        // two-decimal form.
        o.voucher.account = o.accounts.first().name;
        o.voucher.accountId = o.accounts.first().id;
        o.voucher.paidAmount = Money().toTwoDecimals();
    }
    return o;
}

std::optional<OpenedVoucher> VoucherLoader::openStored(const Database &db, VoucherKind kind, VoucherMode mode,
                                                       qint64 key, const QDate &today)
{
    const Row row =
        db.selectOne(mode == VoucherMode::Posted ? QStringLiteral("select * from customer_lc where 编号=?")
                                                 : QStringLiteral("select * from customer_cg where 编号=?"),
                     {key});
    if (row.isNull())
        return std::nullopt;

    // Starting from a new voucher gives a draft today's date and a fresh number; the posted branch
    // at the end overwrites both.
    OpenedVoucher o = openNew(db, kind, today);
    o.mode = mode == VoucherMode::Posted ? VoucherMode::Posted : VoucherMode::Draft;
    o.key = key;
    Voucher &v = o.voucher;

    if (VoucherKinds::hasPartner(kind)) {
        v.partnerId = row.text(QStringLiteral("d_wldwid"));
        v.partnerName = row.text(QStringLiteral("d_ghdw"));
    }
    const QString handler = row.text(QStringLiteral("经手人"));
    // A handler no longer in the staff list is shown blank rather than as unknown text.
    v.handler = o.handlers.contains(handler) ? handler : QString();
    v.remark = row.text(QStringLiteral("d_sm"));
    // A draft shows only what was typed: a generated summary is made again
    // from the lines at posting time. A posted voucher shows what was posted.
    v.summary =
        mode == VoucherMode::Posted ? row.text(QStringLiteral("说明")) : row.text(QStringLiteral("d_zy"));
    if (VoucherKinds::hasPartner(kind)) {
        const int i = MoneyAccounts::indexOf(o.accounts, row.text(QStringLiteral("d_zh")));
        v.account = i >= 0 ? o.accounts[i].name : QString();
        v.accountId = i >= 0 ? o.accounts[i].id : 0;
    }
    // A cash expense paid from 现金, or from an account no longer listed, keeps the account openNew
    // left, which for this kind is empty.
    if (kind == VoucherKind::CashExpense) {
        const QString paidFrom = row.text(QStringLiteral("d_zh"));
        const QList<MoneyAccount> accounts = MoneyAccounts::list(db);
        const int i = MoneyAccounts::indexOf(accounts, paidFrom);
        if (!paidFrom.isEmpty() && paidFrom != MoneyAccountNames::Cash && i >= 0) {
            v.account = accounts[i].name;
            v.accountId = accounts[i].id;
        }
    }
    const QString data = row.text(QStringLiteral("d_data"));
    if (kind == VoucherKind::Transfer) {
        v.transfers = VoucherGrid::decodeTransfers(data);
    } else {
        v.lines = VoucherGrid::decode(data, row.text(QStringLiteral("d_id")));
        const auto t = VoucherGrid::total(v.lines);
        // An unparsable amount leaves no total; the row it came from is recorded for the window to
        // report.
        if (!t.total)
            o.badAmountRow = t.badRow;
        if (VoucherKinds::hasPartner(kind)) {
            // The amount actually received or paid is what was stored; only
            // a row without one falls back to the grid total.
            const QVariant stored = row.value(QStringLiteral("d_je"));
            if (!stored.isNull() && !stored.toString().trimmed().isEmpty())
                v.paidAmount = Money::fromDouble(stored.toDouble()).toTwoDecimals();
            else if (t.total)
                v.paidAmount = t.total->toTwoDecimals();
            // Set when the stored amount differs from the grid total, e.g. 50.00 stored against
            // lines totalling 80.00, and also whenever the grid has no total.
            o.paidTyped = t.total ? Money::parse(v.paidAmount) != t.total : true;
        }
    }
    if (mode == VoucherMode::Posted) {
        v.date = Dates::readStored(row.text(QStringLiteral("日期")));
        v.number = row.text(QStringLiteral("单据编号"));
    }
    return o;
}
