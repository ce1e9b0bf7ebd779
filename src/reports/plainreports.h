#pragma once

#include <QList>

#include "reportengine/reportlayout.h"
#include "reportengine/tableexport.h"

// Statements that are plain tables (the closes' statements, the bank
// reconciliation) print by the same rules they export by: the title and
// its notes on top, the columns, the rows, the totals in bold under a rule.
namespace PlainReports {
// widths are relative per column; missing ones count 1. Amount columns
// are right-aligned.
BandedReport banded(const TableShape &table, const QList<double> &widths = {});
} // namespace PlainReports
