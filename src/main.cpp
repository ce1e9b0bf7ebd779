#include <QApplication>

#include "bank/windows/bankwiring.h"
#include "masterdata/windows/masterdatawiring.h"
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
    program.addWiring(wireBankEntries);
    return program.run();
}
