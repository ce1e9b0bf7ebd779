#pragma once

#include <QString>
#include <optional>

#include "context/session.h"

class Database;

// Password checks against `customer_members`.
namespace Accounts {
// The user whose number is staffNo and whose digest matches, or nullopt.
std::optional<CurrentUser> authenticate(const Database &db, const QString &staffNo, const QString &password);
// True when the row of staffNo exists.
bool exists(const Database &db, const QString &staffNo);
// True when any staff row has this password (the lock window accepts anyone's).
bool anyUserHasPassword(const Database &db, const QString &password);
void setPassword(Database &db, const QString &staffNo, const QString &newPassword);
QStringList staffNumbers(const Database &db);
} // namespace Accounts
