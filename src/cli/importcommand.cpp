#include "cli/cli.h"

int Cli::importVouchers(const QStringList &args)
{
    err(QStringLiteral("import 尚未提供"));
    return Usage;
}
