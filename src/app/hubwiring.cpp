#include "app/hubwiring.h"

#include <QPointer>
#include <memory>

#include "accessories/windows/desktopactions.h"
#include "accessories/windows/tfmwnl.h"
#include "home/startup.h"
#include "app/mainform.h"
#include "app/program.h"
#include "app/tfmcy.h"

void wireHubEntries(Program &program)
{
    Tmainform &form = program.mainWindow();
    AppContext &ctx = program.context();

    auto *reminder = new ReminderRunner(ctx, &form);
    form.setEntryAction(QStringLiteral("timer.reminder"), [reminder] { reminder->runAtStartup(); });
    form.setEntryAction(QStringLiteral("menu.reminder"), [reminder] { reminder->runFromMenu(); });

    form.setEntryAction(QStringLiteral("menu.calculator"), [&ctx] { DesktopActions::startCalculator(ctx); });
    // One calendar at a time; it frees itself when closed.
    auto calendar = std::make_shared<QPointer<Tfmwnl>>();
    const QString dataFolder = program.dataFolder();
    form.setEntryAction(QStringLiteral("menu.calendar"), [&ctx, &form, calendar, dataFolder] {
        if (!*calendar) {
            *calendar = new Tfmwnl(*ctx.dialogs, dataFolder, Startup::tempFolder(), &form);
            (*calendar)->setAttribute(Qt::WA_DeleteOnClose);
        }
        (*calendar)->showCalendar();
    });
    form.setEntryAction(QStringLiteral("menu.help"), [&ctx] { DesktopActions::openHelp(ctx); });
    form.setEntryAction(QStringLiteral("menu.website"), [&ctx] { DesktopActions::openWebSite(ctx); });
    form.setEntryAction(QStringLiteral("menu.about"),
                        [&ctx, &form] { DesktopActions::showAbout(ctx, &form); });
}
