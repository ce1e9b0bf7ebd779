#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Zip archives with classic (PKWARE) password encryption.
namespace ZipArchive {
// Nothing this program unpacks for itself comes near this; an archive that
// claims or yields more is refused before it fills a disk.
inline constexpr qint64 DefaultLimit = qint64(256) << 20;

// Unpacks every file into folder, overwriting. False with error on failure.
bool extractAll(const QString &archive, const QString &password, const QString &folder,
                QString *error = nullptr, qint64 limit = DefaultLimit);
// Writes the files of folder (recursively, paths relative to it) into a new
// archive, each entry encrypted with password. An existing archive is replaced.
bool createFromFolder(const QString &archive, const QString &password, const QString &folder,
                      QString *error = nullptr);

// One file to store: its name inside the archive and where it is read from.
struct Entry {
    QString name;
    QString sourcePath;
};

struct WriteOptions {
    QString password; // empty: no encryption
    int level = -1;   // -1 the deflate default, 0 stored, 1..9 deflate level
    QString comment;  // archive comment
    // Overall percentage while the archive is written.
    std::function<void(int percent)> progress;
};

// Writes a new archive (an existing one is replaced) with entries in order.
// error gets the technical text, errnum the system's error number when the
// file system refused (0 otherwise).
bool write(const QString &archive, const QList<Entry> &entries, const WriteOptions &options,
           QString *error = nullptr, int *errnum = nullptr);

struct EntryInfo {
    QString name; // as stored, "\\" turned into "/"
    qint64 size = 0;
    QDateTime modified;
    bool encrypted = false;
    bool directory = false;
};

// TooLarge: the entries claim or yield more than the limit allows.
enum class Status { Ok, CannotOpen, WrongPassword, Damaged, WriteFailed, TooLarge };

struct Listing {
    Status status = Status::CannotOpen;
    QString error;
    QString comment;
    QList<EntryInfo> entries;
    qint64 total() const; // the declared size of all entries together
};
Listing list(const QString &archive);

struct ExtractOptions {
    QString password;
    // Where an entry goes; an empty path only reads and checks it.
    std::function<QString(const QString &name)> target;
    std::function<void(int percent)> progress;
    // Most bytes all entries together may unpack to, as their headers claim
    // and as they are read; -1 for no limit. An entry that yields more than
    // its header claims is damaged whatever the limit.
    qint64 limit = -1;
};

struct Outcome {
    Status status = Status::Ok;
    QString detail; // technical, for the log
    int errnum = 0; // the system's error when a file could not be written
};
Outcome extract(const QString &archive, const ExtractOptions &options);

// Reads every entry back (decrypting and checking its CRC), writing the entries
// for which target() gives a path there; an empty path only checks the entry.
// progress gets the overall percentage. error gets the technical text.
Status extract(const QString &archive, const QString &password,
               const std::function<QString(const QString &name)> &target, QString *error = nullptr,
               const std::function<void(int percent)> &progress = {});
} // namespace ZipArchive
