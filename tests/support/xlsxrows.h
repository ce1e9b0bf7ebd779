#pragma once

#include <QStringList>

// The rows of a workbook's first sheet as openpyxl reads them, one line per
// row, cells joined by "|": "type:value" plus "@format" for numbers and
// dates. Empty with a reason when python3 or openpyxl is missing.
QStringList xlsxRows(const QString &path, QString *missing);
