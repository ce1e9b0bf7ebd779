#pragma once

#include <QString>
#include <QStringList>

class Database;

// The definitions of the tables, indexes and triggers whose names (or whose
// table's names) match a LIKE pattern, as the book's engine keeps them, in
// name order: to see that a failed change left the schema as it was.
QStringList schemaDump(const Database &db, const QString &namePattern, const QStringList &except = {});
