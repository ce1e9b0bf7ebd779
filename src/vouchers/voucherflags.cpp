/*
 * Holds program-wide voucher state in file-scope variables: a posted flag, a count of open voucher
 * windows and two optional callbacks. Each callback slot holds one listener, and a later set
 * replaces it.
 */
#include "vouchers/voucherflags.h"

namespace {
bool posted = false;
int windows = 0;
std::function<void()> firstPostingListener;
std::function<void()> postedListener;
} // namespace

bool VoucherFlags::voucherPosted()
{
    return posted;
}
void VoucherFlags::setVoucherPosted(bool value)
{
    posted = value;
}
int VoucherFlags::openWindows()
{
    return windows;
}
void VoucherFlags::windowOpened()
{
    ++windows;
}
void VoucherFlags::windowClosed()
{
    // The guard stops an unmatched close from taking the count below zero.
    if (windows > 0)
        --windows;
}
void VoucherFlags::setFirstPostingListener(std::function<void()> listener)
{
    firstPostingListener = std::move(listener);
}
void VoucherFlags::notifyFirstPosting()
{
    if (firstPostingListener)
        firstPostingListener();
}
void VoucherFlags::setPostedListener(std::function<void()> listener)
{
    postedListener = std::move(listener);
}
void VoucherFlags::notifyPosted()
{
    if (postedListener)
        postedListener();
}
