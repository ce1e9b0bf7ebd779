#pragma once

#include <functional>

class Database;

// The system rebuild: empties the book back to an unopened one, keeping what
// the user ticked. One transaction: it is done whole or not at all.
namespace Rebuild {
struct Keep {
    bool partners = false; // "客户资料"
    bool staff = false;    // "内部职员信息"
    bool subjects = false; // "自定义收支科目"
};
// The partner groups the program relies on by id (customers, suppliers).
inline constexpr int FixedGroups[] = {22, 24};

// Test hook: runs inside the transaction after every step (3 to 12).
void run(Database &db, const Keep &keep, const std::function<void(int step)> &afterStep = {});
} // namespace Rebuild
