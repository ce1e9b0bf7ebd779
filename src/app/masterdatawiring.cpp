/*
 * Wires the main window's master-data entries. It also creates the long-lived windows that those
 * entries and the voucher pickers share. The name dialog, department list, partner window, account
 * window and WindowPickers are made once, parented to the main window. The pickers are also
 * published in ctx.pickers. Other entries build a modal window on each click. searchPartner runs
 * the quick search on the main window's partner field and reports the outcome at that field. When
 * the partner is found, it selects the partner in the partner window and opens it.
 */
#include "app/masterdatawiring.h"

#include "app/deskwiring.h"

#include <QLineEdit>

#include "masterdata/windows/subjectwindow.h"
#include "masterdata/windows/tfmwizzard.h"
#include "masterdata/windows/tfmwldw.h"
#include "masterdata/windows/tfmwldwsearch.h"
#include "masterdata/windows/tfmzh.h"
#include "masterdata/windows/windowpickers.h"
#include "common/dialogs.h"
#include "reports/windows/tfmstats_wlfx_mx.h"
#include "home/quicksearch.h"
#include "uikit/guard.h"
#include "app/mainform.h"
#include "app/program.h"
#include "app/searchfeedback.h"
#include "store/settings.h"
#include "users/windows/tfmbm.h"
#include "users/windows/tfmbmlist.h"
#include "users/windows/tfmnbzy.h"

namespace {

void searchPartner(Tmainform &form, AppContext &ctx, Tfmwldw &partners)
{
    QLineEdit *field = form.partnerSearchEdit();
    QuickSearch::PartnerResult found;
    // If the lookup throws, guarded handles it and the search stops here without any feedback at
    // the field.
    if (!guarded(*ctx.dialogs, [&] { found = QuickSearch::findPartner(ctx.db(), field->text()); }))
        return;
    // Because of the short-circuit, the partner window opens only when the search found a match
    // and locatePartner could select it.
    if (showSearchOutcome(field, *ctx.dialogs, found.outcome, found.hint, found.message)
        && partners.locatePartner(found.groupNodeId, found.partnerId))
        partners.openForManagement();
}

} // namespace

void wireMasterDataEntries(Program &program)
{
    Tmainform &form = program.mainWindow();
    AppContext &ctx = program.context();

    // The windows that live for the whole run.
    auto *nameDialog = new Tfmbm(&form);
    auto *departments = new Tfmbmlist(ctx, nameDialog, &form);
    auto *partners = new Tfmwldw(ctx, nameDialog, &form);
    auto *accounts = new Tfmzh(ctx, &form);
    // The pickers reuse the same partner and account windows, so picking from a voucher shows the
    // windows the menu entries open.
    auto *pickers = new WindowPickers(ctx, *partners, *accounts, &form);
    ctx.pickers = pickers;
    QObject::connect(&form, &QObject::destroyed, [&ctx, pickers] {
        // The pointer is cleared only if it still points to these pickers, so a replacement
        // published later is left alone.
        if (ctx.pickers == pickers)
            ctx.pickers = nullptr;
        delete pickers;
    });

    // The same partner window is reopened on each click instead of being re-created.
    form.setEntryAction(QStringLiteral("menu.partners"), [partners] { partners->openForManagement(); });
    form.setEntryAction(QStringLiteral("menu.staff"), [&ctx, &form, departments] {
        Tfmnbzy window(ctx, departments, &form);
        window.exec();
    });
    form.setEntryAction(QStringLiteral("menu.bankaccounts"), [accounts] { accounts->exec(); });
    form.setEntryAction(QStringLiteral("menu.incomesubjects"), [&ctx, &form] {
        Tfmjbqtsr window(ctx, &form);
        window.exec();
    });
    form.setEntryAction(QStringLiteral("menu.expensesubjects"), [&ctx, &form] {
        Tfmgxfy window(ctx, &form);
        window.exec();
    });
    form.setEntryAction(QStringLiteral("link.opening"), [&ctx, &form] {
        // The opening wizard starts only when aloneOnTheBook allows it.
        if (!aloneOnTheBook(ctx, QStringLiteral("期初建帐")))
            return;
        Tfmwizzard::open(ctx, &form);
        // The company name is read again after the wizard so that the main window shows any
        // change. A database error is handled by guarded, which leaves the old name in place.
        guarded(*ctx.dialogs, [&] {
            ctx.state->companyName = CompanyInfo(ctx.db()).value(CompanyInfo::Name);
            form.setCompanyName(ctx.state->companyName);
        });
    });
    form.setEntryAction(QStringLiteral("search.partner"),
                        [&form, &ctx, partners] { searchPartner(form, ctx, *partners); });

    // The partner detail ledger and the partner search, from the partner
    // window and from the main window's "详细搜索".
    auto ledger = [&ctx, partners](int id, const QString &name) {
        // The ledger is parented to the partner window while that window is visible. Otherwise it
        // goes to the partner window's parent, the main window it was created under.
        QWidget *parent = partners->isVisible() ? static_cast<QWidget *>(partners) : partners->parentWidget();
        Tfmstats_wlfx_mx::openFromPartner(ctx, id, name, parent);
    };
    // The partner window gets the same opener, so ledgers opened from inside it follow the same
    // parenting rule.
    partners->setLedgerOpener(ledger);
    auto search = [&ctx, partners, ledger](QWidget *parent) {
        Tfmwldwsearch window(ctx, partners, ledger, parent);
        window.exec();
    };
    // Using partners as the context object ends the connection when the partner window is
    // destroyed. From here the search is parented to the partner window; from link.search it is
    // parented to the main window.
    QObject::connect(partners, &Tfmwldw::findRequested, partners, [partners, search] { search(partners); });
    form.setEntryAction(QStringLiteral("link.search"), [&form, search] { search(&form); });
}
