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
    runModal_(window);
    return window.pickedNode();
}

std::optional<PickedNode> WindowPickers::pickExpenseSubject()
{
    Tfmgxfy window(ctx_, parent_);
    window.setPicking(true);
    runModal_(window);
    return window.pickedNode();
}

std::optional<PickedPartner> WindowPickers::pickPartner()
{
    partners_.setMode({});
    runModal_(partners_);
    return partners_.pickedItem();
}

std::optional<AccountPick> WindowPickers::pickAccount(const std::optional<AccountPreset> &preset)
{
    if (preset)
        accounts_.preset(*preset);
    runModal_(accounts_);
    return accounts_.pick();
}
