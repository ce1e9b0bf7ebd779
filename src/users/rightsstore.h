#pragma once

#include <QString>

#include "context/rights.h"

class Database;

// The rights as `customer_qx` keeps them.
namespace RightsStore {
// Gives a book made before an added flag its column: off for everybody but
// the super user.
void ensureAddedColumns(Database &db);
// Sets one added flag of a user, making the user's rights row when missing.
void setAdded(Database &db, const QString &staffNo, const QString &flag, bool on);
Rights load(const Database &db, const QString &staffNo);
} // namespace RightsStore
