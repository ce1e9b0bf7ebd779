/*
 * Runs the read-only check command: BookAudit goes over the data folder behind a progress bar,
 * each finding is printed on standard output, and the result is Ok when the report passes,
 * CannotOpen when the book could not be opened, otherwise Problems with the count on standard
 * error.
 */
#include <QCommandLineParser>
#include <QDir>

#include "cli/cli.h"
#include "maintenance/bookaudit.h"

int Cli::check(const QStringList &args)
{
    QCommandLineParser p;
    if (auto r = parse(p, args,
                       QStringLiteral("检查帐本：两个数据库的 integrity_check，然后检查单据与日记帐、"
                                      "现金和银行余额、往来单位合计与往来帐、金额和日期设置。"
                                      "帐本在 PostgreSQL 服务器上时只检查这些规则（文件检查只适用于 "
                                      "SQLite 帐本）。只读，不改变帐本。每个问题写出要查看的地方。"),
                       {Ok, Problems, Usage, CannotOpen}))
        return *r;
    const QString folder = dataFolder(p);
    Progress bar(QStringLiteral("检查"));
    const BookAudit::Report report = BookAudit::run(folder, bar.callback());
    bar.done();
    if (!report.opened) {
        err(report.error);
        return CannotOpen;
    }
    for (const BookAudit::Finding &f : report.findings)
        out(f.line());
    // The report's note is printed in both outcomes, after the pass line or before the problem
    // count.
    if (report.ok()) {
        out(QStringLiteral("检查通过：%1").arg(QDir::toNativeSeparators(folder)));
        if (!report.note.isEmpty())
            out(report.note);
        return Ok;
    }
    if (!report.note.isEmpty())
        out(report.note);
    err(QStringLiteral("发现 %1 个问题。").arg(report.findings.size()));
    return Problems;
}
