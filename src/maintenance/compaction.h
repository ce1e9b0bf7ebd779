#pragma once

#include <QString>

class DataModule;

// Compacts the main book with SQLite's own VACUUM. Both connections are
// closed for the work and opened again afterwards, also when it fails.
namespace Compaction {
bool compact(DataModule &dm, QString *error = nullptr);
}
