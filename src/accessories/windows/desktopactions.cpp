/*
 * Binds each desktop action to its Accessories helper, passing the program's dialogs and the
 * launcher function, Accessories::startDetached or QDesktopServices::openUrl, as pointers.
 * showAbout runs the about box modally and returns when it closes.
 */
#include "accessories/windows/desktopactions.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include "accessories/accessories.h"
#include "accessories/windows/tfmabout.h"
#include "context/appcontext.h"

namespace DesktopActions {

bool startCalculator(AppContext &ctx)
{
    return Accessories::startCalculator(*ctx.dialogs, &Accessories::startDetached);
}

bool openHelp(AppContext &ctx)
{
    return Accessories::openHelp(*ctx.dialogs, QCoreApplication::applicationDirPath(),
                                 &QDesktopServices::openUrl);
}

bool openWebSite(AppContext &ctx)
{
    return Accessories::openWebSite(*ctx.dialogs, &QDesktopServices::openUrl);
}

void showAbout(AppContext &ctx, QWidget *parent)
{
    Tfmabout about(ctx, parent);
    about.exec();
}

} // namespace DesktopActions
