#pragma once

#include <QString>

// The books this process has open through SQLite. Nothing but SQLite may open
// them or their -wal, -shm and -journal files: closing any descriptor of a
// file drops all of the process's locks on it, SQLite's included, and another
// program would then take the book for unused. A file the user picks to read
// or to write is asked about here first.
namespace OpenBooks {

// Called by the connection that opens and closes a book; connection is the
// connection's unique name.
void add(const QString &connection, const QString &path);
void remove(const QString &connection);

// Whether path is an open book or names a companion file of one, by the
// file's identity: links and other spellings of its name count too.
bool holds(const QString &path);

// What the user is told when a file picked for reading or writing is one.
QString refusal(const QString &path);
// True when path is held; error then has the refusal.
bool refused(const QString &path, QString *error);

} // namespace OpenBooks
