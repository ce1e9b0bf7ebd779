#pragma once

#include <QString>
#include <QStringList>

// Recognises a book of this program before anything writes to it: the file is
// opened read-only, its mark (application_id) or, in books made before the
// mark, its tables are looked at, and `pragma quick_check` must pass.
namespace BookCheck {
// "DVLL": set in every book this program creates or opens for writing.
constexpr int ApplicationId = 0x44564C4C;
constexpr int UserVersion = 1;

enum class State {
    Ok,
    Missing,    // no file
    NotABook,   // empty, not a database, or another program's database
    Damaged,    // a book, but unreadable, incomplete or failing the check
    ReadOnly,   // an intact book the program may not write
    Unreadable, // the disk is full or fails: nothing can be said of the book
};

struct Result {
    State state = State::Ok;
    QString detail; // technical, for the log
    bool marked = false;
};

// Tables without which the program cannot run at all.
QStringList coreTables();

Result inspect(const QString &path);

// The Chinese sentence shown for a result (empty for Ok); file is the name
// the user knows ("data.dat").
QString message(const Result &result, const QString &file);
} // namespace BookCheck
