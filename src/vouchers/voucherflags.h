#pragma once

#include <functional>

// State shared between the voucher windows, the drafts window and the main
// window for the life of the program.
namespace VoucherFlags {
// Set when a posting completes; the drafts window clears it before opening
// a draft and reads it after the voucher window has closed.
bool voucherPosted();
void setVoucherPosted(bool posted);

// Open voucher windows: each adds one when created and takes it away when
// it closes. The partner ledger offers "查看单据" only while it is 0.
int openWindows();
void windowOpened();
void windowClosed();

// Called after the first posting has been committed (the main window hides
// its "期初建帐" link).
void setFirstPostingListener(std::function<void()> listener);
void notifyFirstPosting();

// Called after every posting has been committed (the home overview reads
// its figures again).
void setPostedListener(std::function<void()> listener);
void notifyPosted();
} // namespace VoucherFlags
