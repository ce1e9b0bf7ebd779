/*
 * Opens the bank reconciliation window from the menu and from the account window, after checking
 * the user's right and making sure the bank tables exist in the book.
 */
#include "app/bankwiring.h"

#include "bank/bankschema.h"
#include "bank/windows/tfmyhdz.h"
#include "common/dialogs.h"
#include "masterdata/windows/tfmzh.h"
#include "context/appcontext.h"
#include "uikit/guard.h"
#include "app/mainform.h"
#include "app/program.h"

void BankWindows::open(AppContext &ctx, int accountId, QWidget *parent)
{
    const AppState *state = ctx.state;
    // Without an app state, or for a super user, the right check is skipped.
    if (state && !state->user.superUser && !state->rights.has(QLatin1String(BankSchema::RightFlag))) {
        ctx.dialogs->message(QString::fromUtf8(NoRight));
        return;
    }
    // Books made before the bank tables get them here.
    if (!guarded(*ctx.dialogs, [&] { BankSchema::ensure(ctx.db()); }))
        return;
    Tfmyhdz window(ctx, parent);
    window.selectAccount(accountId);
    window.exec();
}

void wireBankEntries(Program &program)
{
    Tmainform &form = program.mainWindow();
    AppContext &ctx = program.context();
    form.setEntryAction(QStringLiteral("menu.bankrecon"),
                        [&ctx, &form] { BankWindows::open(ctx, 0, &form); });
    Tfmzh::setBankOpener(
        [&ctx](int accountId, QWidget *parent) { BankWindows::open(ctx, accountId, parent); });
    // The account window's opener is cleared once the main window is destroyed, so it holds no
    // reference to the context past it.
    QObject::connect(&form, &QObject::destroyed, [] { Tfmzh::setBankOpener({}); });
}
