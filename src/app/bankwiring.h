#pragma once

class Program;
class QWidget;
struct AppContext;

// The bank reconciliation window: from 统计与报表 and from a bank account's
// context menu in the account window.
void wireBankEntries(Program &program);

namespace BankWindows {
// Opens the window on an account (0: the first), after the right check.
void open(AppContext &ctx, int accountId, QWidget *parent);
inline const char *const NoRight = "您没有银行对帐的权限";
} // namespace BankWindows
