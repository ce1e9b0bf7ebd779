#pragma once

#include <QString>

class DataModule;

// Compacts the main book with SQLite's own VACUUM INTO a file in the work
// folder (WorkFiles), which then replaces the book in one rename. Both
// connections are closed for the work and opened again afterwards, also when
// it fails; error gets the sentence for the user, the log the details.
// A book on a PostgreSQL server is vacuumed and analysed there instead.
namespace Compaction {
bool compact(DataModule &dm, QString *error = nullptr);
}
