#pragma once

class Program;

// Voucher entries of the main window: the three new-voucher entries and
// tiles, the drafts window, the quick search by voucher number.
void wireVoucherEntries(Program &program);
