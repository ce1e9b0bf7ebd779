/*
 * Keeps one process-wide handler slot: setLedger fills or clears it, ledgerOpen reports whether it
 * is set, and request forwards a direction only while it is set.
 */
#include "vouchers/windows/voucherbrowse.h"

namespace {
std::function<void(VoucherBrowse::Direction)> &ledger()
{
    static std::function<void(VoucherBrowse::Direction)> handler;
    return handler;
}
} // namespace

void VoucherBrowse::setLedger(std::function<void(Direction)> handler)
{
    ledger() = std::move(handler);
}

bool VoucherBrowse::ledgerOpen()
{
    return bool(ledger());
}

void VoucherBrowse::request(Direction direction)
{
    if (ledger())
        ledger()(direction);
}
