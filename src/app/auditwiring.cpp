/*
 * Binds the operation log menu entry to a modal log window, built anew on the main window at each
 * use.
 */
#include "app/auditwiring.h"

#include "audit/windows/tfmczrz.h"
#include "app/mainform.h"
#include "app/program.h"

void wireAuditEntries(Program &program)
{
    Tmainform &form = program.mainWindow();
    AppContext &ctx = program.context();
    form.setEntryAction(QStringLiteral("menu.auditlog"), [&ctx, &form] {
        Tfmczrz window(ctx, &form);
        window.exec();
    });
}
