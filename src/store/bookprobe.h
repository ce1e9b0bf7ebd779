#pragma once

#include <QString>

// Tells a SQLite database from other files by its header, read through
// SQLite itself. Closing any descriptor of a file drops all of the process's
// POSIX locks on it, SQLite's included; SQLite alone knows to keep its own
// descriptor open while another of its connections holds a lock.
namespace BookProbe {

enum class Kind {
    Missing,    // no such file
    Unreadable, // cannot be read (permissions, the disk)
    Empty,      // a file of no bytes
    Foreign,    // anything but a SQLite database, a -wal or -shm file among them
    Database,   // starts with the SQLite header
};

struct Result {
    Kind kind = Kind::Missing;
    qint64 size = 0;
    QString detail; // technical, for the log
};

Result probe(const QString &path);

// The files SQLite keeps beside a book (-wal, -shm, -journal): never opened
// as books themselves, never copied on their own.
bool isCompanionName(const QString &fileName);

} // namespace BookProbe
