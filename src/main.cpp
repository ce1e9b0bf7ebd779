#include <QApplication>

#include "shell/windows/program.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Program program;
    program.addWiring(wireShellEntries);
    return program.run();
}
