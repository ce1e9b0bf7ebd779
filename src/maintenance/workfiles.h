#pragma once

#include <QString>
#include <QStringList>

// The one place for the work files of backups, restores and compactions:
// the folder "<data folder>.work" beside the data folder. Beside it, not in
// it: a restore swaps the whole data folder, and its staged copy and journal
// must stay where they are meanwhile; and a sibling is on the data folder's
// file system, so a finished file becomes the book by a rename. No backup
// ever archives it (a backup takes only the known files of the data folder).
//
// Each operation works in an item of its own, a folder "<kind>-<random>",
// held by an flock on "<item>.lock" while the operation runs. Whoever cleans
// up removes only items that nobody holds: a second program on the same book,
// or a backup from the command line, keeps its work.
namespace WorkFiles {
QString folder(const QString &dataFolder);

class Item {
public:
    // Makes and holds a fresh item; see isValid().
    Item(const QString &dataFolder, const QString &kind);
    // Removes the item, the partial files it made elsewhere, and the work
    // folder when that is empty now.
    ~Item();
    Item(const Item &) = delete;
    Item &operator=(const Item &) = delete;

    bool isValid() const { return lockFd_ >= 0; }
    int errnum() const { return errnum_; } // why it could not be made
    QString name() const { return name_; }
    QString path() const;
    QString filePath(const QString &file) const;

    // The name for a partial file in a folder elsewhere ("<base>.<item>.part"):
    // recorded first, so that the clean-up after a kill finds it there too.
    QString partial(const QString &folder, const QString &base);

private:
    QString work_;
    QString name_;
    QStringList partials_; // "<folder>/<base>.<item>.part"
    int lockFd_ = -1;
    int errnum_ = 0;
};

// Removes what killed operations left: items nobody holds with their partial
// files elsewhere, and the data.dat.compact of earlier versions. Items a
// pending restore journal names are left to its recovery. Returns how many
// items went.
int sweep(const QString &dataFolder);

// Partial files "<base>.<item>.part..." in folder whose item in dataFolder's
// work folder nobody holds (a killed backup's archive, say).
int sweepPartials(const QString &folder, const QString &base, const QString &dataFolder);

// Whether a running program holds the item.
bool isHeld(const QString &dataFolder, const QString &itemName);

// fsync of a file or a folder; false when it could not be done.
bool syncPath(const QString &path);
} // namespace WorkFiles
