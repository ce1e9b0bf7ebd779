#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Zip archives with classic (PKWARE) password encryption.
namespace ZipArchive {
// Unpacks every file into folder, overwriting. False with error on failure.
bool extractAll(const QString &archive, const QString &password, const QString &folder,
                QString *error = nullptr);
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
    QString password;       // empty: no encryption
    int level = -1;         // -1 the deflate default, 0 stored, 1..9 deflate level
    QString comment;        // archive comment
    // Overall percentage while the archive is written.
    std::function<void(int percent)> progress;
};

// Writes a new archive (an existing one is replaced) with entries in order.
bool write(const QString &archive, const QList<Entry> &entries, const WriteOptions &options,
           QString *error = nullptr);

struct EntryInfo {
    QString name; // as stored, "\\" turned into "/"
    qint64 size = 0;
    QDateTime modified;
    bool encrypted = false;
    bool directory = false;
};

enum class Status { Ok, CannotOpen, WrongPassword, Damaged, WriteFailed };

struct Listing {
    Status status = Status::CannotOpen;
    QString error;
    QString comment;
    QList<EntryInfo> entries;
};
Listing list(const QString &archive);

// Reads every entry back (decrypting and checking its CRC), writing the entries
// for which target() gives a path there; an empty path only checks the entry.
// progress gets the overall percentage.
Status extract(const QString &archive, const QString &password,
               const std::function<QString(const QString &name)> &target,
               QString *error = nullptr,
               const std::function<void(int percent)> &progress = {});
}
