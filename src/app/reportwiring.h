#pragma once

class Program;

// Report entries of the main window: the money-flow ledger; and the voucher
// print setup behind the print prompt's "单据打印管理".
void wireReportEntries(Program &program);
