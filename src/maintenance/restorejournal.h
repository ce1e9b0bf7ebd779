#pragma once

#include <QString>

// A restore swaps folders in two renames: the data folder aside, the staged
// one into its place. Between them there is no data folder at all, so the
// swap is written down first ("restore.journal" in the work folder, synced
// to disk) and held by an flock while it runs. Whoever finds a journal that
// nobody holds finishes the swap or undoes it.
namespace RestoreJournal {
inline const QString FileName = QStringLiteral("restore.journal");

struct Plan {
    QString data;   // the data folder
    QString aside;  // where the current data goes; empty when there is none
    QString staged; // the unpacked and checked archive
};

class Writer {
public:
    explicit Writer(const QString &dataFolder);
    // Closes the journal but leaves it: a swap neither finished nor undone
    // is what recover() is for.
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Writes the plan and syncs it; false with errno when it could not.
    bool begin(const Plan &plan, int *errnum = nullptr);
    // The swap is over (done or undone): the journal goes.
    void finish();

private:
    QString dataFolder_;
    int fd_ = -1;
};

struct Recovery {
    enum class Outcome {
        Nothing,  // no journal
        Busy,     // a restore is running right now
        Undone,   // nothing had been moved yet; the journal is gone
        Finished, // the restored data was put in place now
        WasDone,  // the swap had been completed
        PutBack,  // the restored data was gone; the old data is back
        Unclear   // both folders are there besides a data folder: left alone
    };
    Outcome outcome = Outcome::Nothing;
    QString message; // for the user; empty for Nothing and Busy
    QString aside;   // where the old data is, when it was kept
};
// Finds a journal left by a restore that was cut off and completes it. What
// happened goes to the log beside the book as well.
Recovery recover(const QString &dataFolder);

// A journal lies in dataFolder's work folder: until recover() has run, the
// data folder may be missing and must not be replaced by another.
bool isPending(const QString &dataFolder);

// The work item a pending journal stages from, which no clean-up may take;
// empty when there is no journal.
QString stagedItem(const QString &dataFolder);

// Removes a journal that was never completed (its writer died while writing).
void sweep(const QString &dataFolder);

// The journal's lines; empty when the file does not hold a plan.
QByteArray encode(const Plan &plan);
bool decode(const QByteArray &text, Plan *plan);
} // namespace RestoreJournal
