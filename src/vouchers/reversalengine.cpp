/*
 * Checks whether a posted voucher may take a red reversal, builds the confirmation text and runs
 * the reversal. Each public entry reads the voucher's `customer_lc` row through voucherRow, and
 * refusalOf and confirmationOf judge and describe that one row. reverse shows any refusal and then
 * the confirmation before anything is written. Inside a single transaction it then repeats the
 * check as ReversalWriter's mark, draws a new number, has the writer write the rows and records an
 * audit entry. A PostingRefused thrown in that transaction becomes a message and a 0 result.
 */
#include "vouchers/reversalengine.h"

#include "desks/desks.h"

#include "audit/audit.h"
#include "vouchers/closedperiod.h"
#include "context/appcontext.h"
#include "store/database.h"
#include "store/money.h"
#include "vouchers/postingwriter.h"
#include "vouchers/reversalwriter.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/voucherflags.h"
#include "vouchers/voucherkind.h"
#include "vouchers/vouchernumbers.h"

ReversalEngine::ReversalEngine(Database &db, Dialogs &dialogs, QDate today)
    : db_(db), dialogs_(dialogs), today_(today)
{
}

ReversalEngine::ReversalEngine(const AppContext &c) : ReversalEngine(c.db(), *c.dialogs, c.today()) {}

namespace {
// Returns the voucher with its date and the first open day, both as day numbers. A key with no row
// gives a null row, which refusalOf turns into NotFound.
Row voucherRow(const Database &db, qint64 key)
{
    // The first open day comes along: one look-up serves every check.
    return db.selectOne(
        QStringLiteral("select 编号,日期,单据编号,单据类型,d_ghdw,d_data,d_id,d_wldwid,d_je,hr,hrfix,")
            + ClosedPeriod::firstOpenDaySql()
            + QStringLiteral(" as firstopen, datevalue(日期) as day from customer_lc where 编号=?"),
        {key});
}
} // namespace

QString ReversalEngine::refusal(qint64 key) const
{
    return refusalOf(voucherRow(db_, key));
}

// The checks run in a fixed order: missing row, reversing entry (hrfix 1), already reversed (hr
// 1), then the date. A null `firstopen` lets any date through.
QString ReversalEngine::refusalOf(const Row &v) const
{
    if (v.isNull())
        return NotFound;
    if (v.integer(QStringLiteral("hrfix")) == 1)
        return IsReversing;
    if (v.integer(QStringLiteral("hr")) == 1)
        return AlreadyReversed;
    // Day numbers, as the check under the write lock compares them. A date
    // that cannot be read cannot be shown to lie after the close.
    const QVariant open = v.value(QStringLiteral("firstopen"));
    const QVariant day = v.value(QStringLiteral("day"));
    // With firstopen 45000, day 44990 is refused and day 45000 passes: the first open day itself
    // may still be reversed.
    if (!open.isNull() && (day.isNull() || day.toLongLong() < open.toLongLong()))
        return InClosedPeriod;
    return {};
}

QString ReversalEngine::amountText(const Row &v)
{
    const auto kind = VoucherKinds::fromTypeText(v.text(QStringLiteral("单据类型")));
    // Partner vouchers show the amount received or paid from `d_je`. Transfers sum their decoded
    // transfer lines. Every other kind totals the grid from `d_data` and `d_id`, and an empty
    // total is shown as 0.
    if (kind && VoucherKinds::hasPartner(*kind))
        return v.money(QStringLiteral("d_je")).toTwoDecimals();
    if (kind == VoucherKind::Transfer)
        return VoucherGrid::transferTotal(VoucherGrid::decodeTransfers(v.text(QStringLiteral("d_data"))))
            .toTwoDecimals();
    const auto t = VoucherGrid::total(
        VoucherGrid::decode(v.text(QStringLiteral("d_data")), v.text(QStringLiteral("d_id"))));
    return t.total.value_or(Money()).toTwoDecimals();
}

QStringList ReversalEngine::confirmation(qint64 key) const
{
    return confirmationOf(voucherRow(db_, key));
}

QStringList ReversalEngine::confirmationOf(const Row &v)
{
    const QString number = v.text(QStringLiteral("单据编号"));
    QString effect;
    const auto kind = VoucherKinds::fromTypeText(v.text(QStringLiteral("单据类型")));
    // The effect line names the partner only for kinds with a partner, whose balance the reversal
    // also moves back.
    if (kind && VoucherKinds::hasPartner(*kind))
        effect = QStringLiteral("现金或银行存款余额及往来单位“") + v.text(QStringLiteral("d_ghdw"))
                 + QStringLiteral("”的余额将恢复到过帐前。");
    else
        effect = QStringLiteral("现金及银行存款余额将恢复到过帐前。");
    return {QStringLiteral("确定要红字冲销") + v.text(QStringLiteral("单据类型")) + QStringLiteral("“")
                + number + QStringLiteral("”吗？"),
            QStringLiteral("金额：") + amountText(v),
            QStringLiteral("将生成一张红字冲销单据，原单据与冲销单据都不再计入余额；") + effect};
}

qint64 ReversalEngine::reverse(qint64 key)
{
    const Row seen = voucherRow(db_, key);
    const QString why = refusalOf(seen);
    if (!why.isEmpty()) {
        dialogs_.message(why);
        return 0;
    }
    // A declined confirmation returns 0 without a message, and nothing has been written yet.
    if (!dialogs_.confirm(confirmationOf(seen)))
        return 0;
    qint64 reversing = 0;
    try {
        ReversalWriter writer(db_, afterWrite);
        db_.transaction([&] {
            // Desks' check on the book time runs inside the transaction, before the mark, so its
            // refusal leaves nothing written.
            if (const auto held = Desks::postingRefusal(db_, 0, Desks::bookTime(db_)))
                throw PostingRefused(*held);
            // The mark is the check under the write lock: another copy of
            // the program may have reversed the voucher or closed its month
            // since. A posted voucher's other fields never change.
            if (!writer.markOriginal(key)) {
                // The row is read again to tell why the mark failed. When the fresh row passes
                // every check, AlreadyReversed is given.
                const QString again = refusalOf(voucherRow(db_, key));
                throw PostingRefused(again.isEmpty() ? AlreadyReversed : again);
            }
            const Row &v = seen;
            const auto kind = VoucherKinds::fromTypeText(v.text(QStringLiteral("单据类型")));
            // A type text that does not resolve to a kind takes the Income prefix for the new
            // number.
            const QString number =
                VoucherNumbers::next(db_, VoucherKinds::prefix(kind.value_or(VoucherKind::Income)), today_);
            if (number.isEmpty())
                throw PostingRefused(NoNumber);
            reversing = writer.write(v, number);
            // The audit entry is written after the rows and inside the same transaction, so it
            // stays only when the reversal does.
            Audit::record(db_, Audit::Kind::Reversal, v.text(QStringLiteral("单据编号")),
                          v.text(QStringLiteral("单据类型")) + QStringLiteral(" 金额") + amountText(v)
                              + QStringLiteral(" 未冲销 → 已冲销，冲销单据") + number);
        });
    } catch (const PostingRefused &refused) {
        dialogs_.message(refused.message());
        return 0;
    }
    // Listeners are told only after the transaction has run without a refusal.
    VoucherFlags::notifyPosted();
    return reversing;
}

QString ReversalEngine::status(const Database &db, qint64 key)
{
    // A reversing voucher's 说明 holds ReversalWriter::markText of the number it reversed, so that
    // text is its status. hrfix is checked first, and reversing vouchers are written with hr 0.
    const Row v = db.selectOne(QStringLiteral("select hr,hrfix,说明 from customer_lc where 编号=?"), {key});
    if (v.integer(QStringLiteral("hrfix")) == 1)
        return v.text(QStringLiteral("说明"));
    if (v.integer(QStringLiteral("hr")) == 1)
        return Reversed;
    return {};
}
