#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// The backup archive of the data folder. No questions are asked here: the
// caller settles the folder first and shows the outcome.
namespace Backup {
inline const QString ArchiveName = QStringLiteral("backup.bak");
inline const QString Password = QStringLiteral("qelvomtrp_kdn5816");
// Entries are stored as "data/..." relative to the program folder.
inline const QString EntryPrefix = QStringLiteral("data/");
// Marks archives this program wrote; the time of the backup follows it.
inline const QString CommentPrefix = QStringLiteral("Dunvell流水帐 backup ");
inline constexpr int DefaultKept = 7;
inline const QString KeptKey = QStringLiteral("backupkeep");

// The files of the data folder a backup holds and a restore accepts, by
// their exact names: the two books, the ".rez" resources and the logo. The
// lock, the log, work files and whatever else lies there stay out.
bool isArchived(const QString &fileName);
// The books among them, which are copied through SQLite.
bool isBookName(const QString &fileName);

// The folder with exactly one trailing "/".
QString withSeparator(const QString &folder);

enum class FolderState { Ok, Empty, Missing, InsideData };
FolderState checkFolder(const QString &folder, const QString &dataFolder);

// compresslevel 0..3 ("不压缩", "最低", "标准", "最高") as a zip level:
// 0 stored, 1, 6 and 9; anything else the deflate default.
int zipLevel(int compressChoice);

struct Options {
    QString dataFolder;
    QString folder;          // target folder, checked by the caller
    int compressChoice = -1; // setting compresslevel
    int kept = DefaultKept;  // dated generations kept besides backup.bak
    QDateTime now = QDateTime::currentDateTime();
    std::function<void(int percent)> progress;
    // Test hook: runs on the written archive before it is read back.
    std::function<void(const QString &archive)> beforeReadBack;
};

struct Result {
    bool ok = false;
    QString error;   // why it failed, for the user; the previous archive is then untouched
    QString archive; // folder/backup.bak
    QString dated;   // the dated generation, empty when none is kept
};

// Copies the books consistently, writes the archive under a temporary name in
// the folder, reads it back, keeps a dated generation and only then replaces
// backup.bak. Older generations beyond kept are removed, and so are what
// killed backups and compactions left. The technical side of a failure goes
// to the log in the data folder.
Result make(const Options &options);

// The dated generations in folder, newest first.
QStringList generations(const QString &folder);
QString datedName(const QDateTime &when);

// What the settings say about backups.
struct Plan {
    QString folder; // backuppath with its trailing "/", or empty
    int compressChoice = -1;
    int kept = DefaultKept;
};
Plan plan(const Database &db);

// Runs make() with the plan's options and, on success, stores the folder
// actually used in backuppath.
Result run(Database &db, const QString &dataFolder, const QString &folder,
           const std::function<void(int)> &progress = {},
           const QDateTime &now = QDateTime::currentDateTime());
} // namespace Backup
