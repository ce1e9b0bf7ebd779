#pragma once

#include <QString>

#include "store/money.h"
#include "vouchers/voucher.h"

class QWidget;
struct AppContext;

// Printing a voucher from its window: the print prompt (unless posting asked
// for the print), then the printer, or a PDF when there is none.
namespace VoucherPrinting {
// The print prompt's choices (the first button, hidden in the old prompt,
// saves a PDF).
enum class Choice { Pdf, Print, None };
Choice ask(AppContext &ctx);
// Returns true when the voucher was printed or saved.
bool print(AppContext &ctx, const Voucher &v, const QString &dateText, Money total, bool fromPosting,
           QWidget *parent);
} // namespace VoucherPrinting
