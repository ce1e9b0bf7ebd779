#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace WorkFiles {
class Item;
}
struct PgConnection;

// Restoring the data folder from a backup archive. Nothing here asks: the
// caller shows the summary, checks the password and restarts the program.
namespace Restore {

struct Summary {
    QDateTime archived; // when the backup was made
    QString companyName;
    qint64 vouchers = 0; // rows of customer_lc
    QDate lastVoucher;   // invalid when there is none
};

// How much an archive may unpack to. A backup of books compresses a few
// times, never a thousand times: more than ratio times its own size (beyond
// a floor any archive may use) is not a backup of this program.
struct Limits {
    qint64 floor = qint64(256) << 20;
    int ratio = 100;
    // Free bytes where the archive is unpacked; empty: what the system says.
    std::function<qint64(const QString &folder)> freeSpace;
};

// An archive unpacked and checked in the work folder beside the data folder.
// Until apply() the data folder is untouched; the unpacked copy goes when
// this goes.
class Staged {
public:
    // Unpacks archive next to dataFolder and checks it: entries under data/,
    // the password, data.dat and sdata.dat present, SQLite's integrity check
    // on every book, and the tables of this program. Only the files a backup
    // writes are unpacked (Backup::isArchived, exact names); an archive that
    // would unpack to more than limits allow, or more than the disk has
    // room for, is refused before anything is written.
    Staged(const QString &archive, const QString &dataFolder, const std::function<void(int)> &progress = {},
           const Limits &limits = {});
    ~Staged();
    Staged(const Staged &) = delete;
    Staged &operator=(const Staged &) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; } // the message for the user
    const Summary &summary() const { return summary_; }
    QString mainBook() const; // the unpacked data.dat, for a password check

    // Moves the data folder aside and the unpacked one into its place; on any
    // failure the data folder is put back. The two moves are written to a
    // journal first, which the next start completes should this process die
    // between them (RestoreJournal). The connections to the books must be
    // closed. Returns the folder the old data now lives in, or empty with
    // error filled.
    // A data folder that names a PostgreSQL book keeps naming it: the book in
    // the database is replaced as a whole in one transaction, after an SQLite
    // copy of it went aside; the archive's resources replace the folder's.
    QString apply(QString *error);

private:
    QString applyToServer(const PgConnection &server, QString *error);

    QString dataFolder_;
    std::unique_ptr<WorkFiles::Item> work_;
    QString staged_; // the unpacked data folder inside work_
    QString error_;
    Summary summary_;
    bool applied_ = false;
};

// The folder the current data is moved to: "<data folder>-before-restore-<time>".
QString asideFolder(const QString &dataFolder, const QDateTime &when);
} // namespace Restore
