/*
 * Registers the ledger and reconciliation report windows under both a menu key and a link key, and
 * gives the dialog service a print-setup opener.
 */
#include "app/reportwiring.h"

#include <QApplication>

#include "reports/windows/tfmstats_wlfx.h"
#include "reports/windows/tfmstats_xjlsz.h"
#include "app/mainform.h"
#include "app/program.h"
#include "uikit/widgetdialogs.h"
#include "vouchers/windows/tfmprtsetup.h"

void wireReportEntries(Program &program)
{
    Tmainform &form = program.mainWindow();
    AppContext &ctx = program.context();
    auto ledger = [&ctx, &form] {
        Tfmstats_xjlsz window(ctx, &form);
        window.exec();
    };
    // One lambda serves both keys, and each call opens a fresh modal window.
    form.setEntryAction(QStringLiteral("menu.ledger"), ledger);
    form.setEntryAction(QStringLiteral("link.ledger"), ledger);
    auto reconcile = [&ctx, &form] {
        Tfmstats_wlfx window(ctx, &form);
        window.exec();
    };
    form.setEntryAction(QStringLiteral("menu.reconciliation"), reconcile);
    form.setEntryAction(QStringLiteral("link.reconciliation"), reconcile);
    program.dialogs().setPrintManager([&ctx, &form] {
        // The setup is parented to the active modal dialog when there is one, so it stays above
        // the dialog that asked for it; otherwise it goes to the main window.
        Tfmprtsetup setup(ctx, QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &form);
        setup.exec();
    });
}
