/*
 * Holds one process's claim on a book through an exclusive, non-blocking flock on a lock file in
 * the data folder; the lock lasts exactly as long as the descriptor in fd_ stays open. acquire
 * opens or creates the file, takes the lock and then overwrites the file with a "user@host,
 * process N" line. When another process already holds the lock, it reads that line into holder_
 * instead. release, also run by the destructor, unlocks, closes and resets fd_, which is the only
 * state that says whether the lock is held.
 */
#include "store/booklock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString userName()
{
    // getpwuid returns null when the uid has no passwd entry; the numeric uid is then used as the
    // name.
    if (const passwd *pw = getpwuid(getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
}

// Earlier versions made it writable by everybody.
void closeToOthers(int fd)
{
    struct stat st;
    // Only the owner may fchmod, hence the uid check; masking with 0755 clears group and other
    // write, e.g. 0666 becomes 0644.
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)))
        fchmod(fd, st.st_mode & 0755);
}

QString readAll(int fd)
{
    QByteArray bytes(512, '\0');
    // pread at offset 0 ignores the descriptor's position; an empty file or a read error gives an
    // empty string.
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
    return n > 0 ? QString::fromUtf8(bytes.left(n)).trimmed() : QString();
}
} // namespace

BookLock::BookLock(QString dataFolder) : folder_(std::move(dataFolder)) {}

BookLock::~BookLock()
{
    release();
}

QString BookLock::path() const
{
    return QDir(folder_).filePath(FileName);
}

BookLock::State BookLock::acquire()
{
    // A second flock from a new descriptor would conflict with this one even in the same process,
    // so a repeat call returns at once.
    if (fd_ >= 0)
        return State::Held;
    const QByteArray file = QFile::encodeName(path());
    // Writable by its owner only, like any file of the user; another system
    // user opens it read-only, which is enough to try the lock.
    int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        closeToOthers(fd);
    else
        fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return State::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            // Read before closing, as the descriptor is the only way into the file here.
            holder_ = readAll(fd);
            ::close(fd);
            return State::HeldElsewhere;
        }
        error_ = QString::fromLocal8Bit(std::strerror(err));
        ::close(fd);
        return State::Failed;
    }
    fd_ = fd;
    // Who holds it, for the message the next one sees; best effort.
    const QByteArray who = QStringLiteral("%1@%2，进程 %3\n")
                               .arg(userName(), QSysInfo::machineHostName())
                               .arg(getpid())
                               .toUtf8();
    // Truncating first keeps a shorter line from leaving the tail of a longer, older one; write
    // errors are ignored.
    if (ftruncate(fd_, 0) == 0) {
        const ssize_t written = pwrite(fd_, who.constData(), who.size(), 0);
        Q_UNUSED(written);
    }
    return State::Held;
}

void BookLock::release()
{
    if (fd_ < 0)
        return;
    flock(fd_, LOCK_UN);
    ::close(fd_);
    // Makes a second release, and the destructor after it, do nothing.
    fd_ = -1;
}
