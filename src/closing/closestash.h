#pragma once

#include <QtGlobal>

class Database;

// What a month-end close overwrites besides its own records: the partner
// balance table, the sales-statistics work table and the period settings.
// The close keeps their earlier contents beside its list row, so that undoing
// it gives the book back exactly; the keeping table exists only while a close
// of the open year has something kept.
namespace CloseStash {
// Called inside the close's transaction before it writes; attach() then
// files what was kept under the close's customer_yjlist 编号.
void keep(Database &db);
void attach(Database &db, qint64 closeKey);
// Puts back what keep() saw, inside the undo's transaction. False when the
// close was made before closes kept anything (nothing is changed then).
bool restore(Database &db, qint64 closeKey);
// A year-end close ends every close it could undo.
void clear(Database &db);
} // namespace CloseStash
