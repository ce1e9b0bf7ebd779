#include "cli/cli.h"

int Cli::exportReport(const QStringList &args)
{
    err(QStringLiteral("export 尚未提供"));
    return Usage;
}
