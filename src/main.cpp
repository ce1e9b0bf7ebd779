#include <QApplication>

#include "maintenance/windows/maintenancewiring.h"
#include "masterdata/windows/masterdatawiring.h"
#include "reports/windows/reportwiring.h"
#include "online/windows/onlinewiring.h"
#include "shell/windows/hubwiring.h"
#include "shell/windows/program.h"
#include "vouchers/windows/voucherwiring.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Program program;
    program.addWiring(wireShellEntries);
    program.addWiring(wireMasterDataEntries);
    program.addWiring(wireVoucherEntries);
    program.addWiring(wireHubEntries);
    program.addWiring(wireReportEntries);
    program.addWiring(wireOnlineEntries);
    program.addWiring(wireMaintenanceEntries);
    return program.run();
}
