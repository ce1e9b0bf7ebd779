/*
 * Opens a voucher window of any kind. create picks the window class for a kind. prepare reads the
 * voucher inside guarded and then loads it into a new window, returning nothing when the read
 * fails or the row is gone. open, openPrefilled and openSettlement run the prepared window through
 * the replaceable modal runner or exec. The last two clear the global posted flag first, and
 * report the voucher number only when both the window's done mark and that flag are set
 * afterwards.
 */
#include "vouchers/windows/voucherwindows.h"

#include "vouchers/settlement.h"

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "uikit/guard.h"
#include "vouchers/voucherflags.h"
#include "vouchers/voucherloader.h"
#include "vouchers/windows/subjectvoucherwindow.h"
#include "vouchers/windows/tfmtxzz.h"

namespace {
VoucherWindows::ModalRunner &runner()
{
    // A function-local static, built on first use and shared by every call; while it holds an
    // empty function, windows run through exec.
    static VoucherWindows::ModalRunner r;
    return r;
}
} // namespace

std::unique_ptr<VoucherWindow> VoucherWindows::create(AppContext &context, VoucherKind kind, QWidget *parent)
{
    switch (kind) {
    case VoucherKind::Income: return std::make_unique<Tfmqtsr>(context, parent);
    case VoucherKind::CashExpense: return std::make_unique<Tfmxjfyd>(context, parent);
    case VoucherKind::PartnerPayment: return std::make_unique<Tfmybfy>(context, parent);
    case VoucherKind::Transfer: return std::make_unique<Tfmtxzz>(context, parent);
    }
    // Reached only for a value outside the four enumerators.
    return nullptr;
}

std::unique_ptr<VoucherWindow> VoucherWindows::prepare(AppContext &context, VoucherKind kind,
                                                       VoucherMode mode, qint64 key, QWidget *parent)
{
    std::optional<OpenedVoucher> opened;
    // read is false when the database call failed; that case is told apart from a successful read
    // that found no row.
    const bool read = guarded(*context.dialogs, [&] {
        if (mode == VoucherMode::New)
            opened = VoucherLoader::openNew(context.db(), kind, context.today());
        else
            opened = VoucherLoader::openStored(context.db(), kind, mode, key, context.today());
    });
    if (!read)
        return nullptr;
    if (!opened) {
        context.dialogs->message(VoucherLoader::VoucherGone);
        return nullptr;
    }
    std::unique_ptr<VoucherWindow> window = create(context, kind, parent);
    // If filling fails, the half-built window is destroyed on return.
    if (!guarded(*context.dialogs, [&] { window->load(*opened); }))
        return nullptr;
    return window;
}

void VoucherWindows::open(AppContext &context, VoucherKind kind, VoucherMode mode, qint64 key,
                          QWidget *parent)
{
    std::unique_ptr<VoucherWindow> window = prepare(context, kind, mode, key, parent);
    if (!window)
        return;
    if (runner())
        runner()(*window);
    else
        window->exec();
}

QString VoucherWindows::openPrefilled(AppContext &context, VoucherKind kind, const VoucherPrefill &prefill,
                                      QWidget *parent)
{
    // The static_cast below assumes these two kinds' windows are SubjectVoucherWindow; this check
    // keeps other kinds away from it.
    if (kind != VoucherKind::Income && kind != VoucherKind::CashExpense)
        return QString();
    std::unique_ptr<VoucherWindow> window = prepare(context, kind, VoucherMode::New, 0, parent);
    if (!window)
        return QString();
    static_cast<SubjectVoucherWindow *>(window.get())->prefill(prefill);
    // The flag is reset before showing, so a voucher posted in an earlier window cannot count for
    // this one.
    VoucherFlags::setVoucherPosted(false);
    if (runner())
        runner()(*window);
    else
        window->exec();
    const bool posted = window->doneMark() && VoucherFlags::voucherPosted();
    // The window is still alive after exec, so its number can be read before it is destroyed on
    // return.
    return posted ? window->voucher().number : QString();
}

QString VoucherWindows::openSettlement(AppContext &context, VoucherKind kind, const QString &partnerName,
                                       const QString &partnerId, QWidget *parent)
{
    if (!VoucherKinds::hasPartner(kind))
        return QString();
    Money owed;
    // The amount owed is worked out before any window exists, so a database failure here opens
    // nothing.
    if (!guarded(*context.dialogs, [&] {
            owed = Settlement::openAmount(kind, Settlement::openBalance(context.db(), partnerId));
        }))
        return QString();
    std::unique_ptr<VoucherWindow> window = prepare(context, kind, VoucherMode::New, 0, parent);
    if (!window)
        return QString();
    window->presetSettlement(partnerName, partnerId, owed);
    VoucherFlags::setVoucherPosted(false);
    if (runner())
        runner()(*window);
    else
        window->exec();
    const bool posted = window->doneMark() && VoucherFlags::voucherPosted();
    return posted ? window->voucher().number : QString();
}

bool VoucherWindows::openByType(AppContext &context, const QString &typeText, VoucherMode mode, qint64 key,
                                QWidget *parent)
{
    const std::optional<VoucherKind> kind = VoucherKinds::fromTypeText(typeText);
    if (!kind)
        return false;
    open(context, *kind, mode, key, parent);
    return true;
}

int VoucherWindows::openCount()
{
    return VoucherFlags::openWindows();
}

void VoucherWindows::setModalRunner(ModalRunner r)
{
    // Assigning an empty function brings back the exec default.
    runner() = std::move(r);
}
