#pragma once

class Database;

// The bank reconciliation tables. A book made before they existed gets them
// (and the rights column `yhdz`) the first time they are needed.
namespace BankSchema {
void ensure(Database &db);
// The rights flag that opens bank reconciliation.
inline constexpr const char *RightFlag = "yhdz";
} // namespace BankSchema
