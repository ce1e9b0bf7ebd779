#pragma once

#include "context/pickers.h"
#include "users/windows/modalrunner.h"

struct AppContext;
class QWidget;
class Tfmwldw;
class Tfmzh;

// The voucher windows' pickers, served by the master-data windows: the subject
// windows in picking mode (made for each use), the shared partner window in
// picking mode and the shared account picker.
class WindowPickers : public Pickers {
public:
    WindowPickers(AppContext &ctx, Tfmwldw &partners, Tfmzh &accounts, QWidget *parent = nullptr);

    void setModalRunner(ModalRunner runner) { runModal_ = std::move(runner); }

    std::optional<PickedNode> pickIncomeSubject() override;
    std::optional<PickedNode> pickExpenseSubject() override;
    // A group item comes back flagged; the voucher refuses it.
    std::optional<PickedPartner> pickPartner() override;
    std::optional<AccountPick> pickAccount(const std::optional<AccountPreset> &preset) override;

private:
    AppContext &ctx_;
    Tfmwldw &partners_;
    Tfmzh &accounts_;
    QWidget *parent_;
    ModalRunner runModal_ = execModal();
};
