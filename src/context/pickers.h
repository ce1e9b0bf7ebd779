#pragma once

#include <QString>
#include <optional>

// What a picker window hands back to a voucher.
struct PickedNode {
    QString text;
    int id = 0;
};

struct PickedPartner {
    QString name;
    int id = 0;
    bool isGroup = false; // a group item was picked; the voucher refuses it
};

struct AccountPick {
    QString name; // node text: "现金", "银行存款" or a bank account
    int id = 0;
    QString amountText; // "1500", "1500.5", "-20"
    QString remark;
};

// Prefill for the account picker's "修改" use: amount, remark and the node to select.
struct AccountPreset {
    int accountId = 0;
    QString amountText;
    QString remark;
};

// The pickers the voucher windows use. Each shows its window modally in
// picking mode and returns nothing when the user cancels or picks nothing.
class Pickers {
public:
    virtual ~Pickers() = default;
    virtual std::optional<PickedNode> pickIncomeSubject() = 0;  // Tfmjbqtsr
    virtual std::optional<PickedNode> pickExpenseSubject() = 0; // Tfmgxfy
    virtual std::optional<PickedPartner> pickPartner() = 0;     // Tfmwldw
    // Tfmzh; with a preset the tree opens expanded on that account.
    virtual std::optional<AccountPick> pickAccount(const std::optional<AccountPreset> &preset) = 0;
};
