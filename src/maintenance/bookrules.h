#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>

#include "maintenance/bookaudit.h"

// The rules posting keeps, as the steps of the book check: settings that must
// read as amounts or dates, vouchers and their journal rows, balances and the
// journals, partner totals and their ledger, the operation log's chain, each
// voucher's stored lines against its rows.
namespace BookRules {
// Told of every statement a step sends through its queries, with its values:
// what the engine alone would run for the same rules.
using Recorder = std::function<void(const QString &sql, const QVariantList &params)>;

int count();
QString name(int step);
// One step on a connection of the caller's; a step that cannot read what it
// needs reports that as its finding.
QList<BookAudit::Finding> run(QSqlDatabase db, int step, const Recorder &record = {});
} // namespace BookRules
