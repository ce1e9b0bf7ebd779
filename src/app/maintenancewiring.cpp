/*
 * Connects the maintenance menu entries and the main window's close guard to their dialogs.
 * wireMaintenance takes every outside dependency through MaintenanceServices, so the same wiring
 * runs with real choosers or substitutes. wireMaintenanceEntries fills that struct with the real
 * folder, picture and archive choosers, a restore check and a program restart, then hands it on.
 * Each entry builds its modal window on the stack and runs exec(), so no window outlives the
 * click.
 */
#include "app/maintenancewiring.h"

#include "app/deskwiring.h"
#include "home/windows/tfmbooklocation.h"

#include "maintenance/windows/tfmbackup.h"
#include "maintenance/windows/tfmdatabackup.h"

#include <QLabel>
#include "app/mainform.h"
#include "app/program.h"
#include "store/datamodule.h"

void wireMaintenance(Tmainform &form, AppContext &ctx, const MaintenanceServices &services)
{
    // The confirmation comes from the main window; this only opens the window.
    form.setEntryAction(QStringLiteral("menu.backup"), [&form, &ctx, services] {
        Tfmdatabackup window(ctx, services.chooseFolder, &form);
        window.exec();
    });
    form.setCloseGuard([&form, &ctx, services] {
        Tfmbackup window(ctx, services.chooseFolder, &form);
        window.exec();
        // The guard returns what the backup window reports through closeProgram() after it closes.
        return window.closeProgram();
    });
    form.setEntryAction(QStringLiteral("menu.settings"), [&form, &ctx, services] {
        // When there is no img_logo label, an empty pixmap is handed to the setup window.
        const QPixmap logo = form.findChild<QLabel *>(QStringLiteral("img_logo"))
                                 ? form.findChild<QLabel *>(QStringLiteral("img_logo"))->pixmap()
                                 : QPixmap();
        Tfmsystemsetup window(ctx, ctx.dm->dataFolder(), services.chooseFolder, services.pickPicture, logo,
                              &form);
        window.exec();
        // The main window follows at once.
        if (window.isSaved()) {
            form.setCompanyName(window.values().companyName);
            ctx.state->receivableLimit = window.values().receivableLimit;
            ctx.state->payableLimit = window.values().payableLimit;
        }
        // The logo is reloaded even when the setup was not saved.
        form.reloadLogo();
    });
    form.setEntryAction(QStringLiteral("menu.booklocation"), [&form, &ctx] {
        Tfmbooklocation window(ctx, &form);
        window.exec();
    });
    form.setEntryAction(QStringLiteral("menu.restore"), [&form, &ctx, services] {
        // Restore runs only when aloneOnTheBook allows it for this entry.
        if (aloneOnTheBook(ctx, QStringLiteral("数据恢复")))
            runRestore(ctx, services.restore, &form);
    });
}

void wireMaintenanceEntries(Program &program)
{
    Tmainform &form = program.mainWindow();
    AppContext &ctx = program.context();
    // The restart lambda keeps a raw pointer, so the Program must outlive the main window's
    // entries.
    Program *p = &program;
    MaintenanceServices services;
    services.chooseFolder = folderChooserWindow(&form);
    services.pickPicture = pictureDialog(&form);
    services.restore.pickArchive = archiveDialog(&form);
    // The check is bound to the context's dialogs and the main window, so RestoreServices only has
    // to pass the book and the user.
    services.restore.verify = [&ctx, &form](const Database &book, const CurrentUser *user) {
        return verifyForRestore(book, user, *ctx.dialogs, &form);
    };
    services.restore.restart = [p] { p->restart(); };
    wireMaintenance(form, ctx, services);
}
