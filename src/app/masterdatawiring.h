#pragma once

class Program;

// Master-data entries of the main window: partners, staff, subjects, the
// opening balances and the quick search by partner code. Also creates the
// shared pickers that the voucher windows use.
void wireMasterDataEntries(Program &program);
