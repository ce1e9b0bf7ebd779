#include "app/onlinewiring.h"

#include <QPointer>
#include <QProcess>
#include <memory>

#include "online/onlineservice.h"
#include "online/updatefolder.h"
#include "online/windows/tfmgg.h"
#include "online/windows/tfmupdate.h"
#include "home/startup.h"
#include "store/database.h"
#include "app/mainform.h"
#include "app/program.h"
#include "store/datamodule.h"
#include "store/settings.h"

namespace {
bool startUpdater(const QString &program, const QString &folder)
{
    return QProcess::startDetached(program, {}, folder);
}
} // namespace

void wireOnlineEntries(Program &program)
{
    if (program.context().state->noDataMode)
        return;
    Program *p = &program;
    const QString programFolder = program.programFolder();
    // The updater finds the program by the file beside it, as in the
    // temporary folder at the start.
    auto start = [programFolder](const QString &updater, const QString &folder) {
        Startup::recordProgramFolder(folder, programFolder);
        return startUpdater(updater, folder);
    };
    wireOnline(program.mainWindow(), program.context(),
               {Online::updateParentFolder(), [p] { p->endProgram(); }, start});
}

std::shared_ptr<OnlineService> wireOnline(Tmainform &form, AppContext &ctx, OnlineWiring how)
{
    auto *updateWindow = new Tfmupdate(&form); // once for the run
    auto news = std::make_shared<QPointer<Tfmgg>>();
    auto showNews = [&form, &ctx, news] {
        // A closed window is on its way out: a new one takes its place.
        if (*news && !(*news)->isVisible())
            *news = nullptr;
        if (!*news) {
            QUrl base;
            try {
                base = Online::baseAddress(Settings(ctx.db()));
            } catch (const DbError &) {
            }
            *news = new Tfmgg(base.isEmpty() ? QUrl() : Online::newsPageUrl(base), &form);
            (*news)->setAttribute(Qt::WA_DeleteOnClose);
        }
        (*news)->show();
        (*news)->raise();
        (*news)->load();
    };

    OnlineService::Hooks hooks;
    hooks.downloading = [&form, updateWindow](bool on) {
        form.setEnabled(!on);
        if (on)
            updateWindow->showDownloading();
        else
            updateWindow->hide();
    };
    hooks.showNews = showNews;
    hooks.endProgram = std::move(how.endProgram);
    hooks.startProgram = how.startProgram ? std::move(how.startProgram) : &startUpdater;
    // Shared, not a child of the window: a window's children are gone before
    // its destroyed() signal, which still needs the service.
    auto service =
        std::make_shared<OnlineService>(ctx.db(), *ctx.dialogs, how.updateParent, std::move(hooks));

    form.setEntryAction(QStringLiteral("timer.update"), [service] { service->startCheck(); });
    form.setEntryAction(QStringLiteral("menu.news"), showNews);
    QObject::connect(&form, &QObject::destroyed, [service] { service->startUpdaterIfDownloaded(); });
    return service;
}
