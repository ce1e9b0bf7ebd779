/*
 * The program's entry point. It sets up the application: translations, centred windows, an icon
 * built from four sizes, and the desktop file name. It then registers each wiring function with a
 * Program in the order listed and returns whatever run returns as the exit code.
 */
#include <QApplication>
#include <QIcon>

#include "app/auditwiring.h"
#include "app/bankwiring.h"
#include "app/closingwiring.h"
#include "common/qttranslations.h"
#include "help/windows/helpdesk.h"
#include "app/maintenancewiring.h"
#include "app/masterdatawiring.h"
#include "app/onlinewiring.h"
#include "app/reportwiring.h"
#include "app/hubwiring.h"
#include "app/deskwiring.h"
#include "app/program.h"
#include "uikit/centredwindows.h"
#include "app/voucherwiring.h"
#include "app/helpwiring.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QtTranslations::install(app);
    CentredWindows::install(app);
    QIcon icon;
    // Each size loads its own resource, for example ":/icons/dunvell-48.png", so the platform can
    // pick the closest size.
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/dunvell-%1.png").arg(size));
    app.setWindowIcon(icon);
    app.setDesktopFileName(QStringLiteral("dunvell"));
    Program program;
    // The wiring functions are handed to Program in this order before run starts.
    program.addWiring(wireShellEntries);
    program.addWiring(wireDesk);
    program.addWiring(wireMasterDataEntries);
    program.addWiring(wireVoucherEntries);
    program.addWiring(wireHubEntries);
    program.addWiring(wireOnlineEntries);
    program.addWiring(wireMaintenanceEntries);
    program.addWiring(wireReportEntries);
    program.addWiring(wireAuditEntries);
    program.addWiring(wireHelpEntries); // 帮助文档 and F1: the manual window
    program.addWiring(wireClosingEntries);
    program.addWiring(wireBankEntries);
    // The value run returns becomes the process exit status.
    return program.run();
}
