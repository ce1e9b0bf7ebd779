#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "vouchers/voucher.h"

class QWidget;
class VoucherWindow;
struct VoucherPrefill;
struct AppContext;

// The open-voucher operation, one entry for all four kinds: the main window's
// tiles and menus (new), its quick search and the reports (posted, read-only)
// and the drafts window (draft) call it.
namespace VoucherWindows {
// The window class of the kind, not yet filled.
std::unique_ptr<VoucherWindow> create(AppContext &context, VoucherKind kind, QWidget *parent = nullptr);
// Creates the window and fills it as the open operation does. Nothing, after
// a message, when the stored row is gone or the database fails.
std::unique_ptr<VoucherWindow> prepare(AppContext &context, VoucherKind kind, VoucherMode mode,
                                       qint64 key = 0, QWidget *parent = nullptr);
// Prepares the window and shows it modally; returns when it has closed and
// been destroyed.
void open(AppContext &context, VoucherKind kind, VoucherMode mode, qint64 key = 0, QWidget *parent = nullptr);
// The same by a stored row's `单据类型`; false (nothing opened) for a text
// that is none of the four kinds.
bool openByType(AppContext &context, const QString &typeText, VoucherMode mode, qint64 key,
                QWidget *parent = nullptr);
// A new income or cash expense voucher filled from a bank statement line;
// the number of the voucher posted, empty when none was.
QString openPrefilled(AppContext &context, VoucherKind kind, const VoucherPrefill &prefill,
                      QWidget *parent = nullptr);
// A new income (收款) or partner payment (付款) voucher settling the
// partner's old balance, filled with the partner and the amount owed; the
// number of the voucher posted, empty when none was.
QString openSettlement(AppContext &context, VoucherKind kind, const QString &partnerName,
                       const QString &partnerId, QWidget *parent = nullptr);
// Voucher windows open right now.
int openCount();

// How open() runs a prepared window; the default shows it modally. Tests set
// a runner that drives the window headless; an empty function restores it.
using ModalRunner = std::function<void(VoucherWindow &)>;
void setModalRunner(ModalRunner runner);
} // namespace VoucherWindows
