/*
 * Runs pdftotext with UTF-8, layout-preserving output to standard output and returns that text. It
 * returns empty if the process fails to start, runs past 30 seconds, or exits non-zero.
 */
#include <QProcess>

#include "support/fakeprintoutput.h"

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
