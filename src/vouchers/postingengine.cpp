#include "vouchers/postingengine.h"

#include "desks/desks.h"

#include "context/appcontext.h"
#include "audit/audit.h"
#include "vouchers/closedperiod.h"
#include "store/dates.h"
#include "store/database.h"
#include "store/settings.h"
#include "vouchers/draftstore.h"
#include "vouchers/bankaccounts.h"
#include "vouchers/postingwriter.h"
#include "vouchers/settlement.h"
#include "vouchers/vouchergrid.h"
#include "vouchers/voucherflags.h"
#include "vouchers/vouchernumbers.h"

namespace {
QString rowText(int row, const char *tail)
{
    return QStringLiteral("第") + QString::number(row + 1) + QString::fromUtf8(tail);
}
} // namespace

PostingEngine::PostingEngine(Database &db, Dialogs &dialogs, QDate today, int dateGapDays)
    : db_(db), dialogs_(dialogs), today_(today), dateGapDays_(dateGapDays)
{
}

PostingEngine::PostingEngine(const AppContext &c)
    : PostingEngine(c.db(), *c.dialogs, c.today(), c.state ? c.state->dateGapDays : 3)
{
}

ThreeAskPrompt PostingEngine::postingPrompt()
{
    ThreeAskPrompt s;
    s.caption = QStringLiteral("过帐提示");
    s.lines = QStringList{
        QStringLiteral("请选择对本单据的处理方式："),
        QString(),
        QStringLiteral(" 单据过帐 - 正式生效，库存及流水帐等将发生变化。"),
        QStringLiteral(" 存入草稿 - 暂时存入草稿，可以随时提取出来操作。"),
        QStringLiteral(" 取消     - 放弃选择，重新返回单据操作。"),
        QStringLiteral(" Esc      - 放弃选择，重新返回单据操作。"),
    };
    s.first = QStringLiteral("单据过帐");
    s.second = QStringLiteral("存入草稿");
    s.third = QStringLiteral("取消");
    s.printButtonVisible = false;
    return s;
}

PostingChoice PostingEngine::choiceOf(int result)
{
    switch (result) {
    case Dialogs::First: return PostingChoice::Post;
    case Dialogs::Second: return PostingChoice::SaveDraft;
    default: return PostingChoice::Cancel;
    }
}

OkResult PostingEngine::ok(const Voucher &voucher, std::optional<qint64> draftKey)
{
    switch (choiceOf(dialogs_.threeAsk(postingPrompt()))) {
    case PostingChoice::Post: return post(voucher, draftKey);
    case PostingChoice::SaveDraft: return saveDraft(voucher, draftKey);
    case PostingChoice::Cancel: break;
    }
    return {};
}

namespace {
bool isClosed(const Database &db, const QDate &date)
{
    const auto open = ClosedPeriod::firstOpenDay(db);
    return open && date < *open;
}

const QString EarlierThanLast = QStringLiteral("不允许单据日期小于上一笔单据日期！");

// The date of the last voucher in the book. A reversed voucher and its
// reversing entry are out of the book: a wrong date reversed must not block
// the day's entry.
const QString LastPostedDate =
    QStringLiteral("select 日期 from customer_lc where coalesce(hr,0)<>1 and coalesce(hrfix,0)<>1"
                   " order by 编号 desc limit 1");

// Invalid when there is none.
QDate lastPostedDate(const Database &db)
{
    const Row last = db.selectOne(LastPostedDate);
    return last.isNull() ? QDate() : Dates::readStored(last.text(QStringLiteral("日期")));
}

// What a posting checks again under the write lock, in one look: every
// desk waits while the lock is held.
struct LockedLook {
    bool numberTaken = false;
    std::optional<QDate> firstOpenDay;
    QDate lastPosted;
};

LockedLook lookUnderLock(const Database &db, const QString &number)
{
    const Row r =
        db.selectOne(QStringLiteral("select (select 1 from customer_lc where ")
                         + Dialect::sameText(db.engine(), QStringLiteral("单据编号"))
                         + QStringLiteral(" limit 1) as taken, ") + ClosedPeriod::firstOpenDaySql()
                         + QStringLiteral(" as open, (") + LastPostedDate + QStringLiteral(") as last"),
                     {number});
    LockedLook look;
    look.numberTaken = !r.value(QStringLiteral("taken")).isNull();
    // datevalue() counts days from 1899-12-30.
    if (!r.value(QStringLiteral("open")).isNull())
        look.firstOpenDay = QDate(1899, 12, 30).addDays(r.integer(QStringLiteral("open")));
    look.lastPosted = Dates::readStored(r.text(QStringLiteral("last")));
    return look;
}

// The day a generated number was made for, read back from the number;
// invalid when the number is not one of the kind's generated numbers.
QDate generatedDay(const Voucher &v)
{
    const QString prefix = VoucherKinds::prefix(v.kind);
    if (!v.number.startsWith(prefix))
        return {};
    const QString tail = v.number.mid(prefix.size());
    if (tail.size() < 11 || tail.size() > 12)
        return {};
    return QDate::fromString(tail.left(8), QStringLiteral("yyyyMMdd"));
}

bool headerIsUsable(const Voucher &v, Dialogs &dialogs)
{
    if (!v.date.isValid()) {
        dialogs.message(QStringLiteral("日期格式不正确"));
        return false;
    }
    if (v.number.isEmpty()) {
        dialogs.message(QStringLiteral("单据编号不能为空"));
        return false;
    }
    // The windows keep these out of what is typed; text from a file or
    // another caller is held to the same rules here.
    for (const QString &problem : {VoucherNumbers::problem(v.number), VoucherGrid::markProblem(v)}) {
        if (!problem.isEmpty()) {
            dialogs.message(problem);
            return false;
        }
    }
    return true;
}
} // namespace

namespace {
// Numbers are upper case whoever supplies them, so that "qt1" can never
// stand beside "QT1".
Voucher normalised(const Voucher &v)
{
    Voucher out = v;
    out.number = v.number.trimmed().toUpper();
    return out;
}
} // namespace

OkResult PostingEngine::saveDraft(const Voucher &given, std::optional<qint64> draftKey)
{
    const Voucher voucher = normalised(given);
    if (!headerIsUsable(voucher, dialogs_))
        return {};
    OkResult r;
    r.draftKey = DraftStore(db_).save(voucher, draftKey);
    r.outcome = OkOutcome::DraftSaved;
    return r;
}

OkResult PostingEngine::post(const Voucher &given, std::optional<qint64> fromDraft)
{
    const Voucher voucher = normalised(given);
    if (!headerIsUsable(voucher, dialogs_))
        return {};
    qint64 key = 0;
    bool firstPosting = false;
    Voucher posted = voucher;
    try {
        VoucherNumbers::ensureUnique(db_);
        if (!checkInputs(voucher))
            return {};
        posted.number = freeNumber(voucher);
        if (!checkDates(voucher.date))
            return {};
        if (!confirmFirstPosting(firstPosting))
            return {};
        if (!confirmMismatch(voucher))
            return {};
        if (fromDraft && !confirmRepost(voucher))
            return {};
        key = write(posted, firstPosting);
    } catch (const PostingRefused &refused) {
        dialogs_.message(refused.message());
        return {};
    }
    VoucherFlags::setVoucherPosted(true);
    if (firstPosting)
        VoucherFlags::notifyFirstPosting();
    VoucherFlags::notifyPosted();
    OkResult r;
    r.outcome = OkOutcome::Posted;
    r.firstPosting = firstPosting;
    r.postedKey = key;
    r.number = posted.number;
    r.renumbered = posted.number != voucher.number;
    return r;
}

QString PostingEngine::freeNumber(const Voucher &v) const
{
    return VoucherNumbers::isFree(db_, v.number) ? v.number : replacementNumber(v);
}

QString PostingEngine::replacementNumber(const Voucher &v) const
{
    // A number the user typed is the user's to change; a generated one was
    // only ever the next free one, so the next free one it stays.
    const QDate day = v.numberGenerated ? generatedDay(v) : QDate();
    if (!day.isValid())
        throw PostingRefused(NumberTaken);
    const QString next = VoucherNumbers::next(db_, VoucherKinds::prefix(v.kind), day);
    if (next.isEmpty())
        throw PostingRefused(Dates::toText(day) + u' ' + NumbersUsedUp);
    return next;
}

bool PostingEngine::numberIsFree(const QString &number)
{
    return VoucherNumbers::isFree(db_, number);
}

bool PostingEngine::checkInputs(const Voucher &v)
{
    auto fail = [&](const QString &text) {
        dialogs_.message(text);
        return false;
    };
    if (v.kind == VoucherKind::Transfer) {
        for (int i = 0; i < VoucherRowCount; ++i) {
            const auto &t = v.transfers[i];
            if (t.from.isEmpty() != t.to.isEmpty())
                return fail(rowText(i, "行的收付款帐户格式不正确"));
        }
        if (v.handler.isEmpty())
            return fail(QStringLiteral("经手人不能为空"));
        bool any = false;
        for (int i = 0; i < VoucherRowCount; ++i) {
            const auto &t = v.transfers[i];
            if (!t.isComplete())
                continue;
            any = true;
            if (t.from == t.to && (t.from == MoneyAccountNames::Cash || BankAccounts::idOf(db_, t.from)))
                return fail(QStringLiteral("付款和收款帐户不能相同"));
            if (t.amount.isEmpty())
                return fail(rowText(i, "行的金额不能为空"));
        }
        if (!any)
            return fail(QStringLiteral("至少需要一条金额记录"));
        auto [cash, bank] = PostingWriter::startingBalances(db_);
        (void)bank;
        for (int i = 0; i < VoucherRowCount; ++i) {
            const auto &t = v.transfers[i];
            if (!t.isComplete())
                continue;
            const auto a = Money::parse(t.amount);
            if (!a || a->isNegative())
                return fail(rowText(i, "行的金额不合法。"));
            if (a->isZero())
                return fail(rowText(i, "行的金额不能为零。"));
        }
        QMap<int, Money> banks;
        for (int i = 0; i < VoucherRowCount; ++i) {
            const auto &t = v.transfers[i];
            if (!t.isComplete())
                continue;
            const Money a = *Money::parse(t.amount);
            // Each account pays only from its own balance.
            const bool fromCash = t.from == MoneyAccountNames::Cash;
            const bool toCash = t.to == MoneyAccountNames::Cash;
            const std::optional<int> fromBank = fromCash ? std::nullopt : BankAccounts::idOf(db_, t.from);
            const std::optional<int> toBank = toCash ? std::nullopt : BankAccounts::idOf(db_, t.to);
            if (!(fromCash || fromBank) || !(toCash || toBank))
                continue;
            auto balanceOf = [&](int id) -> Money & {
                if (!banks.contains(id))
                    banks.insert(id, BankAccounts::balance(db_, id));
                return banks[id];
            };
            Money &from = fromCash ? cash : balanceOf(*fromBank);
            if (a > from)
                return fail(rowText(i, "行付款帐户余额不足"));
            from -= a;
            (toCash ? cash : balanceOf(*toBank)) += a;
        }
        return true;
    }

    // A partner voucher without the partner's id would write a ledger that
    // belongs to nobody.
    const bool noPartner = v.partnerName.isEmpty() || v.partnerId.trimmed().isEmpty();
    if (v.kind == VoucherKind::Income && noPartner)
        return fail(QStringLiteral("付款单位不能为空"));
    if (v.kind == VoucherKind::PartnerPayment && noPartner)
        return fail(QStringLiteral("收费单位不能为空"));
    if (v.handler.isEmpty())
        return fail(QStringLiteral("经手人不能为空"));
    if (v.isSettlement()) {
        // Only the amount received or paid: settling an old balance.
        const auto paid = Money::parse(v.paidAmount);
        if (!paid || !(*paid > Money()))
            return fail(QStringLiteral("至少需要一条金额记录"));
        if (v.account != MoneyAccountNames::Cash && !BankAccounts::idOf(db_, v.account))
            return fail(QStringLiteral("收付欠款只能使用现金或银行帐户"));
        return true;
    }
    if (!v.lines[0].isUsed())
        return fail(QStringLiteral("至少需要一条金额记录"));
    const char *notNumber = v.kind == VoucherKind::PartnerPayment ? "行的金额输入错误。" : "行的金额不合法。";
    for (int i = 0; i < VoucherRowCount; ++i) {
        const auto &l = v.lines[i];
        if (!l.isUsed())
            continue;
        // Amounts are never negative; only the windows' keys kept them so.
        const auto a = Money::parse(l.amount);
        if (!a || a->isNegative())
            return fail(rowText(i, notNumber));
        if (a->isZero())
            return fail(rowText(i, "行的金额不能为零。"));
    }
    return true;
}

bool PostingEngine::checkDates(const QDate &v)
{
    // A year-end close leaves no listed month behind: the boundary is the
    // first open day either close leaves.
    if (isClosed(db_, v)) {
        dialogs_.message(ClosedPeriod::DateClosed);
        return false;
    }
    const QDate l = lastPostedDate(db_);
    if (l.isValid()) {
        const qint64 gap = l.daysTo(v);
        if (gap < 0) {
            dialogs_.message(EarlierThanLast);
            return false;
        }
        if (gap >= dateGapDays_
            && !dialogs_.confirm(QStringList{QStringLiteral("本单据日期与最后一笔日起相差")
                                                 + QString::number(dateGapDays_) + QStringLiteral("天以上！"),
                                             QStringLiteral("是否继续？")}))
            return false;
    }
    return true;
}

bool PostingEngine::confirmFirstPosting(bool &firstPosting)
{
    firstPosting = false;
    if (Settings(db_).text(QStringLiteral("createion")).trimmed() != QStringLiteral("0"))
        return true;
    if (!dialogs_.confirm(QStringList{QStringLiteral("单据过帐后，代表您已经正式使用。"),
                                      QStringLiteral("此后所有期初数据不允许修改，是否继续？")}))
        return false;
    firstPosting = true;
    return true;
}

bool PostingEngine::confirmMismatch(const Voucher &v)
{
    if (!VoucherKinds::hasPartner(v.kind))
        return true;
    const QString label = VoucherKinds::amountLabel(v.kind);
    const auto paid = Money::parse(v.paidAmount);
    if (!paid || paid->isNegative()) {
        dialogs_.message(label + QStringLiteral("格式不正确"));
        return false;
    }
    if (v.isSettlement()) {
        const QStringList question =
            Settlement::overpaymentQuestion(v, Settlement::openBalance(db_, v.partnerId));
        return question.isEmpty() || dialogs_.confirm(question);
    }
    if (*paid == v.gridTotal())
        return true;
    return dialogs_.confirmWarning({label + QStringLiteral("与合计金额不相符，是否继续过帐？")});
}

// A reopened draft gets a fresh number, so a draft that was posted and kept
// would pass every check again. Posting the same lines once more is allowed
// (a kept draft may serve as a template) but never without a warning.
bool PostingEngine::confirmRepost(const Voucher &v)
{
    const bool transfer = v.kind == VoucherKind::Transfer;
    const Row same = db_.selectOne(
        QStringLiteral("select 单据编号 from customer_lc where 单据类型=? and d_data=?"
                       " and coalesce(d_id,'')=coalesce(?,'') and coalesce(d_ghdw,'')=coalesce(?,'')"
                       " order by 编号 desc limit 1"),
        {VoucherKinds::typeText(v.kind),
         transfer ? VoucherGrid::encodeTransfers(v.transfers) : VoucherGrid::encodeData(v.lines),
         transfer ? QString() : VoucherGrid::encodeIds(v.lines), v.partnerName});
    if (same.isNull())
        return true;
    return dialogs_.confirm(QStringList{QStringLiteral("本单据与已过帐的单据")
                                            + same.text(QStringLiteral("单据编号"))
                                            + QStringLiteral("内容相同。"),
                                        QStringLiteral("再次过帐将重复记帐，是否继续？")});
}

qint64 PostingEngine::write(Voucher &voucher, bool firstPosting)
{
    PostingWriter writer(db_, afterWrite);
    const QString checked = voucher.number;
    db_.transaction([&] {
        voucher.number = checked; // a retried transaction starts over
        // Another desk may be closing the book: nothing is posted meanwhile.
        if (const auto held = Desks::postingRefusal(db_, 0, Desks::bookTime(db_)))
            throw PostingRefused(*held);
        // The number is taken for good only under the write lock: another
        // program on the same book may have posted it since the check. So is
        // the period: another program may have closed it meanwhile, or
        // posted a later day.
        const LockedLook now = lookUnderLock(db_, voucher.number);
        if (now.numberTaken)
            voucher.number = replacementNumber(voucher);
        if (now.firstOpenDay && voucher.date < *now.firstOpenDay)
            throw PostingRefused(ClosedPeriod::DateClosed);
        if (now.lastPosted.isValid() && voucher.date < now.lastPosted)
            throw PostingRefused(EarlierThanLast);
        // Balances a transfer moves are those its checks saw, before the
        // first posting switches the book over to the running balances.
        const auto start = PostingWriter::startingBalances(db_);
        if (firstPosting) {
            writer.run(QStringLiteral("update setting set restr='1' where setname='createion'"), {});
            writer.run(QStringLiteral("update setting set restr=? where setname='opendate'"),
                       {Dates::toText(today_)});
        }
        writer.write(voucher, start);
        const Money amount =
            voucher.kind == VoucherKind::Transfer
                ? VoucherGrid::transferTotal(voucher.transfers)
                : (VoucherKinds::hasPartner(voucher.kind) ? Money::parse(voucher.paidAmount).value_or(Money())
                                                          : voucher.gridTotal());
        QString detail = VoucherKinds::typeText(voucher.kind) + QStringLiteral(" ")
                         + Dates::toText(voucher.date) + QStringLiteral(" 金额") + amount.toTwoDecimals();
        if (!voucher.partnerName.isEmpty())
            detail += QStringLiteral(" ") + voucher.partnerName;
        if (!voucher.account.isEmpty())
            detail += QStringLiteral(" ") + voucher.account;
        Audit::record(db_, Audit::Kind::Posting, voucher.number, detail);
    });
    return writer.voucherKey();
}
