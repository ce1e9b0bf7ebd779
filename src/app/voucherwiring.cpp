/*
 * Connects the main window's named entry actions, tiles and home overview to the voucher windows.
 * The closures capture the form and the context by reference, so both must outlive the actions.
 * Posting events reach the home panel through two global VoucherFlags listeners and a ChangeWatch
 * on the book. Both listeners are cleared when the form is destroyed.
 */
#include "app/voucherwiring.h"

#include "desks/changewatch.h"
#include "store/datamodule.h"

#include <QLayout>
#include <QLineEdit>

#include "common/dialogs.h"
#include "home/quicksearch.h"
#include "uikit/guard.h"
#include "app/homeoverviewpanel.h"
#include "app/mainform.h"
#include "app/program.h"
#include "app/searchfeedback.h"
#include "vouchers/voucherflags.h"
#include "vouchers/windows/tfmcg.h"
#include "vouchers/windows/voucherwindows.h"

namespace {

// The search runs under guarded(), and a failure returns before anything else; showSearchOutcome
// decides whether the found voucher is opened, in posted mode, by its kind.
void searchVoucher(Tmainform &form, AppContext &ctx)
{
    QLineEdit *field = form.voucherSearchEdit();
    QuickSearch::VoucherResult found;
    if (!guarded(*ctx.dialogs, [&] { found = QuickSearch::findVoucher(ctx.db(), field->text()); }))
        return;
    if (showSearchOutcome(field, *ctx.dialogs, found.outcome, found.hint, found.message))
        VoucherWindows::openByType(ctx, found.kind, VoucherMode::Posted, found.voucherId, &form);
}

} // namespace

void wireVoucherEntries(Program &program)
{
    wireVoucherEntriesInto(program.mainWindow(), program.context());
}

void wireVoucherEntriesInto(Tmainform &form, AppContext &ctx)
{
    // This table pairs each menu action name with the voucher kind it creates.
    const struct {
        const char *menu;
        VoucherKind kind;
    } newVouchers[] = {{"menu.income", VoucherKind::Income},
                       {"menu.cashexpense", VoucherKind::CashExpense},
                       {"menu.partnerpayment", VoucherKind::PartnerPayment},
                       {"menu.transfer", VoucherKind::Transfer}};
    for (const auto &entry : newVouchers) {
        // The kind is copied into the closure because the table is local to this function and is
        // gone when the action fires.
        const VoucherKind kind = entry.kind;
        form.setEntryAction(QLatin1String(entry.menu), [&form, &ctx, kind] {
            // New vouchers open in New mode with id 0.
            VoucherWindows::open(ctx, kind, VoucherMode::New, 0, &form);
        });
    }

    // Created once and reused, so it keeps its state between showings.
    auto *drafts = new Tfmcg(ctx, &form);
    // The drafts window is one object for all three uses. The tile sets the expense-drafts filter
    // before showing it, while the menu entry shows it with whatever filter it already has.
    form.setEntryAction(QStringLiteral("menu.drafts"), [drafts] { drafts->exec(); });
    form.setEntryAction(QStringLiteral("tile.drafts"), [drafts] {
        drafts->setKindFilter(Tfmcg::ExpenseDrafts);
        drafts->exec();
    });

    form.setEntryAction(QStringLiteral("search.voucher"), [&form, &ctx] { searchVoucher(form, ctx); });

    // After the first posting, the opening link on the main form is hidden.
    VoucherFlags::setFirstPostingListener([&form] { form.showOpeningLink(false); });

    // The home overview below the tiles: its recent vouchers open here, and
    // every posting refreshes it.
    auto *home = new HomeOverviewPanel(ctx, form.homeArea());
    form.homeArea()->layout()->addWidget(home);
    QObject::connect(home, &HomeOverviewPanel::openVoucher, &form,
                     [&form, &ctx, home](const QString &type, qint64 key) {
                         // The panel refreshes after openByType returns, so it shows whatever the
                         // opened window changed.
                         VoucherWindows::openByType(ctx, type, VoucherMode::Posted, key, &form);
                         home->refresh();
                     });
    QObject::connect(home, &HomeOverviewPanel::newTransfer, &form,
                     [&form] { form.trigger(QStringLiteral("menu.transfer")); });
    VoucherFlags::setPostedListener([home] { home->refresh(); });
    // Postings at another desk (or by the command line) show up too.
    auto *watch = new ChangeWatch(ChangeWatch::bookStamp(ctx), 5000, home);
    QObject::connect(watch, &ChangeWatch::changed, home, &HomeOverviewPanel::refresh);
    // The transfer button follows the user's right, known only after the log-in.
    QObject::connect(&form, &Tmainform::rightsApplied, home, &HomeOverviewPanel::refresh);

    // These listeners' closures hold the form and the panel, which die with the form, so both are
    // reset to empty at that point.
    QObject::connect(&form, &QObject::destroyed, [] {
        VoucherFlags::setFirstPostingListener({});
        VoucherFlags::setPostedListener({});
    });
}
