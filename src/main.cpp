#include <QApplication>
#include <QIcon>

#include "audit/windows/auditwiring.h"
#include "bank/windows/bankwiring.h"
#include "closing/windows/closingwiring.h"
#include "common/qttranslations.h"
#include "help/windows/helpdesk.h"
#include "maintenance/windows/maintenancewiring.h"
#include "masterdata/windows/masterdatawiring.h"
#include "online/windows/onlinewiring.h"
#include "reports/windows/reportwiring.h"
#include "shell/windows/hubwiring.h"
#include "shell/windows/program.h"
#include "users/windows/centredwindows.h"
#include "vouchers/windows/voucherwiring.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QtTranslations::install(app);
    CentredWindows::install(app);
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/dunvell-%1.png").arg(size));
    app.setWindowIcon(icon);
    app.setDesktopFileName(QStringLiteral("dunvell"));
    Program program;
    program.addWiring(wireShellEntries);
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
    return program.run();
}
