/*
 * Registers the main window's reminder and accessory entries as Tmainform actions. One
 * ReminderRunner, owned by the form, serves both the startup timer hook and the menu entry.
 * Calculator, help, website and about call DesktopActions. The lambdas capture ctx and form by
 * reference, so both must outlive the form's actions.
 */
#include "shell/windows/hubwiring.h"

#include "accessories/windows/desktopactions.h"
#include "shell/windows/mainform.h"
#include "shell/windows/program.h"
#include "shell/windows/tfmcy.h"

void wireHubEntries(Program &program)
{
    Tmainform &form = program.mainWindow();
    AppContext &ctx = program.context();

    auto *reminder = new ReminderRunner(ctx, &form);
    form.setEntryAction(QStringLiteral("timer.reminder"), [reminder] { reminder->runAtStartup(); });
    form.setEntryAction(QStringLiteral("menu.reminder"), [reminder] { reminder->runFromMenu(); });

    form.setEntryAction(QStringLiteral("menu.calculator"), [&ctx] { DesktopActions::startCalculator(ctx); });
    form.setEntryAction(QStringLiteral("menu.help"), [&ctx] { DesktopActions::openHelp(ctx); });
    form.setEntryAction(QStringLiteral("menu.website"), [&ctx] { DesktopActions::openWebSite(ctx); });
    form.setEntryAction(QStringLiteral("menu.about"), [&ctx, &form] { DesktopActions::showAbout(ctx, &form); });
}
