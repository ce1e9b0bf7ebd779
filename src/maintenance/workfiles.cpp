/*
 * Creates, locks and cleans up per-operation work items in the folder beside a data folder. An
 * Item makes "<name>.lock" and then the folder "<name>", and holds an exclusive flock on the lock
 * for its lifetime. Partial files it names elsewhere are recorded in a "partials" file inside the
 * item, so a later sweep can find them after a kill. sweep(), sweepPartials() and isHeld() treat
 * an item as free only when a non-blocking flock on its lock succeeds. The Item destructor and
 * sweep() both try rmdir on the work folder, which only succeeds once it is empty.
 */
#include "maintenance/workfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "maintenance/restorejournal.h"
#include "store/files.h"

namespace {
const QString LockSuffix = QStringLiteral(".lock");
const QString PartialsFile = QStringLiteral("partials"); // inside the item
// sweep() removes only entries shaped like randomName output with a lowercase kind, such as
// "backup-Ab3dE9xYz0", or their lock files.
const QRegularExpression ItemName(QStringLiteral("^[a-z]+-[A-Za-z0-9]{10}$"));

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString randomName(const QString &kind)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = kind + u'-';
    for (int i = 0; i < 10; ++i)
        name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
    return name;
}

// The descriptor still names the file at path: nobody removed it between
// our open and our lock.
bool stillLinked(int fd, const QString &path)
{
    struct stat held {};
    struct stat named {};
    // st_nlink > 0 rejects a file unlinked after open; a device or inode mismatch means the path
    // now names a different file, so the lock taken is on a file nobody else will open.
    return fstat(fd, &held) == 0 && held.st_nlink > 0 && ::stat(native(path).constData(), &named) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The lock of an item when nobody holds it (a descriptor to close), else -1.
int takeStale(const QString &lockPath)
{
    const int fd = ::open(native(lockPath).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    // Non-blocking, so a lock another process holds fails at once, and the caller treats the item
    // as busy.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillLinked(fd, lockPath)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// "<base>.<item>.part" and whatever was made from that name ("….part.XXXXXX").
bool isPartialOf(const QString &fileName, const QString &base, const QString &item)
{
    const QString stem = base + u'.' + item + QStringLiteral(".part");
    // For base "acme.zip" and item "backup-Ab3dE9xYz0", both "acme.zip.backup-Ab3dE9xYz0.part" and
    // "….part.X1y2Z3" match, but "….partial" does not.
    return fileName == stem || fileName.startsWith(stem + u'.');
}

void removePartials(const QString &folder, const QString &base, const QString &item)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList({base + u'.' + item + QStringLiteral(".part*")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        if (isPartialOf(name, base, item))
            QFile::remove(dir.filePath(name));
}

// "<folder>/<base>.<item>.part" split into folder and base; false for
// anything else.
bool splitPartial(const QString &path, const QString &item, QString *folder, QString *base)
{
    const QString name = QFileInfo(path).fileName();
    const QString stem = u'.' + item + QStringLiteral(".part");
    // A name equal to the stem would give an empty base, so it is refused.
    if (!name.endsWith(stem) || name.size() == stem.size() || name.contains(u'/'))
        return false;
    *folder = QFileInfo(path).absolutePath();
    *base = name.chopped(stem.size());
    return true;
}

// The partial files an item recorded, as written by Item::partial().
void removeRecordedPartials(const QString &itemPath, const QString &item)
{
    QFile record(QDir(itemPath).filePath(PartialsFile));
    if (!record.open(QIODevice::ReadOnly))
        return;
    QString folder, base;
    // partial() writes one path per line; a line that does not end in ".<item>.part" removes
    // nothing.
    for (const QByteArray &line : record.readAll().split('\n'))
        if (splitPartial(QFile::decodeName(line), item, &folder, &base))
            removePartials(folder, base, item);
}

void removeItem(const QString &work, const QString &item)
{
    const QString path = QDir(work).filePath(item);
    // Partials go first, because their record lives inside the folder that removeRecursively
    // deletes.
    removeRecordedPartials(path, item);
    QDir(path).removeRecursively();
}
} // namespace

QString WorkFiles::folder(const QString &dataFolder)
{
    // For "/srv/books/acme/", cleanPath drops the trailing slash, giving the sibling
    // "/srv/books/acme.work" rather than a folder inside the data folder.
    return QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()) + QStringLiteral(".work");
}

bool WorkFiles::syncPath(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

WorkFiles::Item::Item(const QString &dataFolder, const QString &kind) : work_(folder(dataFolder))
{
    // A sweep may take the folder or a fresh lock away between our steps;
    // then we start over with another name.
    for (int attempt = 0; attempt < 20 && lockFd_ < 0; ++attempt) {
        // The work folder is made again on each attempt, because a sweep's rmdir may have removed
        // it in between.
        if (::mkdir(native(work_).constData(), 0700) != 0 && errno != EEXIST) {
            errnum_ = errno;
            return;
        }
        const QString name = randomName(kind);
        const QString lock = QDir(work_).filePath(name + LockSuffix);
        // O_EXCL makes the lock file ours alone. EEXIST (a name clash) and ENOENT (the folder
        // vanished meanwhile) retry with a new name; any other error stops with errnum_ set.
        const int fd = ::open(native(lock).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            errnum_ = errno;
            if (errnum_ == EEXIST || errnum_ == ENOENT)
                continue;
            return;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillLinked(fd, lock)) {
            ::close(fd);
            continue;
        }
        // The folder is made only after the lock is held, so a sweep never finds a folder without
        // a held lock. On failure the lock is unlinked and the item stays invalid.
        if (::mkdir(native(QDir(work_).filePath(name)).constData(), 0700) != 0) {
            errnum_ = errno;
            ::unlink(native(lock).constData());
            ::close(fd);
            return;
        }
        name_ = name;
        lockFd_ = fd;
        errnum_ = 0;
    }
}

WorkFiles::Item::~Item()
{
    if (lockFd_ < 0)
        return;
    QString folder, base;
    for (const QString &p : std::as_const(partials_))
        if (splitPartial(p, name_, &folder, &base))
            removePartials(folder, base, name_);
    // The folder is removed while the lock still exists and is held, so a concurrent sweep leaves
    // the item alone until its contents are gone.
    QDir(path()).removeRecursively();
    ::unlink(native(QDir(work_).filePath(name_ + LockSuffix)).constData());
    ::close(lockFd_);
    ::rmdir(native(work_).constData()); // only when empty
}

QString WorkFiles::Item::path() const
{
    return name_.isEmpty() ? QString() : QDir(work_).filePath(name_);
}

QString WorkFiles::Item::filePath(const QString &file) const
{
    return QDir(path()).filePath(file);
}

QString WorkFiles::Item::partial(const QString &folder, const QString &base)
{
    const QString p = QDir(folder).filePath(base + u'.' + name_ + QStringLiteral(".part"));
    if (!isValid())
        return p;
    partials_ << p;
    // The record is rewritten in full each time, so it always matches partials_.
    QFile record(filePath(PartialsFile));
    if (record.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        record.write(native(partials_.join(u'\n')));
        record.close();
    }
    return p;
}

bool WorkFiles::isHeld(const QString &dataFolder, const QString &itemName)
{
    const QString lock = QDir(folder(dataFolder)).filePath(itemName + LockSuffix);
    if (!QFileInfo::exists(lock))
        return false;
    const int fd = takeStale(lock);
    if (fd < 0)
        return QFileInfo::exists(lock);
    ::close(fd);
    return false;
}

int WorkFiles::sweep(const QString &dataFolder)
{
    // Left by compactions of earlier versions, beside the book itself.
    QFile::remove(QDir(dataFolder).filePath(Files::MainBook + QStringLiteral(".compact")));

    const QString work = folder(dataFolder);
    const QDir dir(work);
    if (!dir.exists())
        return 0;
    const QString pending = RestoreJournal::stagedItem(dataFolder);
    int removed = 0;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.endsWith(LockSuffix)) {
            const QString item = entry.chopped(LockSuffix.size());
            // The item a pending restore journal names is skipped in both branches and left to
            // RestoreJournal::sweep.
            if (item == pending || !ItemName.match(item).hasMatch())
                continue;
            const int fd = takeStale(dir.filePath(entry));
            if (fd < 0)
                continue;
            // The item is removed while we hold its lock, and the lock is unlinked before it is
            // closed.
            removeItem(work, item);
            ::unlink(native(dir.filePath(entry)).constData());
            ::close(fd);
            ++removed;
        } else if (ItemName.match(entry).hasMatch() && entry != pending
                   && !QFileInfo::exists(dir.filePath(entry + LockSuffix))) {
            // An item whose lock went first: nobody can hold it any more.
            removeItem(work, entry);
            ++removed;
        }
    }
    RestoreJournal::sweep(dataFolder);
    ::rmdir(native(work).constData()); // only when empty
    return removed;
}

int WorkFiles::sweepPartials(const QString &folder, const QString &base, const QString &dataFolder)
{
    const QRegularExpression pattern(
        QStringLiteral("^%1\\.([A-Za-z0-9-]+)\\.part(\\..*)?$").arg(QRegularExpression::escape(base)));
    const QDir dir(folder);
    int removed = 0;
    for (const QString &name :
         dir.entryList({base + QStringLiteral(".*.part*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = pattern.match(name);
        // An item with no lock file counts as not held, so its partial files are removed.
        if (!m.hasMatch() || isHeld(dataFolder, m.captured(1)))
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}
