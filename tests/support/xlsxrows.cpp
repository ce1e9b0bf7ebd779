/*
 * Reads a workbook by running an inline openpyxl script under /usr/bin/python3, which prints one
 * line per row of the active sheet, and splits that output into lines. A missing interpreter, a
 * run past 60 seconds, or a missing module each return an empty list with the reason written to
 * *missing, so missing must not be null.
 */
#include "support/xlsxrows.h"

#include <QFile>
#include <QProcess>

QStringList xlsxRows(const QString &path, QString *missing)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        *missing = QStringLiteral("python3 is not installed");
        return {};
    }
    const QString script =
        QStringLiteral("import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "for row in ws.iter_rows():\n"
                       "    print('|'.join('' if c.value is None else "
                       "(type(c.value).__name__ + ':' + str(c.value) + ('@' + c.number_format if "
                       "type(c.value).__name__ != 'str' else '')) for c in row))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!p.waitForFinished(60000)) {
        *missing = QStringLiteral("python3 did not finish");
        return {};
    }
    // A missing openpyxl is recognised from the import error on stderr; any other error falls
    // through to whatever stdout holds.
    if (QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("No module named"))) {
        *missing = QStringLiteral("openpyxl is not installed");
        return {};
    }
    // Trimming drops the final newline, so there is no empty last row; empty output still gives
    // one empty string.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
}
