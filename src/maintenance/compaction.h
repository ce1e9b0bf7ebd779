#pragma once

#include <QString>

class DataModule;

// Compacts the main book with SQLite's own VACUUM INTO a file beside it,
// which then replaces the book in one rename. Both connections are closed
// for the work and opened again afterwards, also when it fails.
namespace Compaction {
bool compact(DataModule &dm, QString *error = nullptr);
}
