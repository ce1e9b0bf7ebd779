#pragma once

class Program;
class Tmainform;
struct AppContext;

// Voucher entries of the main window: the new-voucher entries and tiles of
// the four kinds, the drafts window, the quick search by voucher number.
void wireVoucherEntries(Program &program);
void wireVoucherEntriesInto(Tmainform &form, AppContext &context);
