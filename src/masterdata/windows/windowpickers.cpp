/*
 * Implements the Pickers interface by running master-data windows modally through a replaceable
 * runner. The subject windows are created fresh for each pick, while the partner window and the
 * account picker are shared references that keep their state between picks. A pick returns nothing
 * unless the window was accepted.
 */
#include "masterdata/windows/windowpickers.h"

#include "masterdata/windows/subjectwindow.h"
#include "masterdata/windows/tfmwldw.h"
#include "masterdata/windows/tfmzh.h"

WindowPickers::WindowPickers(AppContext &ctx, Tfmwldw &partners, Tfmzh &accounts, QWidget *parent)
    : ctx_(ctx), partners_(partners), accounts_(accounts), parent_(parent)
{
}

std::optional<PickedNode> WindowPickers::pickIncomeSubject()
{
    Tfmjbqtsr window(ctx_, parent_);
    window.setPicking(true);
    if (runModal_(window) != QDialog::Accepted)
        return std::nullopt;
    return window.pickedNode();
}

std::optional<PickedNode> WindowPickers::pickExpenseSubject()
{
    Tfmgxfy window(ctx_, parent_);
    window.setPicking(true);
    if (runModal_(window) != QDialog::Accepted)
        return std::nullopt;
    return window.pickedNode();
}

std::optional<PickedPartner> WindowPickers::pickPartner()
{
    // The shared window's mode is reset to a default-constructed value before every pick.
    partners_.setMode({});
    if (runModal_(partners_) != QDialog::Accepted)
        return std::nullopt;
    return partners_.pickedItem();
}

std::optional<AccountPick> WindowPickers::pickAccount(const std::optional<AccountPreset> &preset)
{
    // Without a preset the account picker keeps the amount and remark from its previous use.
    if (preset)
        accounts_.preset(*preset);
    if (runModal_(accounts_) != QDialog::Accepted)
        return std::nullopt;
    return accounts_.pick();
}
