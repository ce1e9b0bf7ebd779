#pragma once

#include <functional>

// The money-flow detail ledger registers itself here while it is showing; a
// voucher window opened from it in posted view sends PageUp/PageDown back as
// a request for the previous or next voucher.
namespace VoucherBrowse {
enum class Direction { Previous, Next };
// An empty handler clears the registration.
void setLedger(std::function<void(Direction)> handler);
bool ledgerOpen();
void request(Direction direction);
} // namespace VoucherBrowse
