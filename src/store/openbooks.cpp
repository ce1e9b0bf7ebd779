/*
 * Records, for each connection name, the device and inode of the book that connection has open,
 * all under one mutex, so any spelling of a path to that file is recognised. add() replaces a
 * connection's entry, or drops it when the file cannot be stat'ed. holds() and refused() answer
 * for a path and for the companion files named after it.
 */
#include "store/openbooks.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <optional>
#include <sys/stat.h>

#include "store/bookprobe.h"

namespace OpenBooks {

namespace {
using FileId = std::pair<quint64, quint64>; // device, inode

QMutex mutex;
QHash<QString, FileId> &open()
{
    static QHash<QString, FileId> books;
    return books;
}

std::optional<FileId> idOf(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

bool isOpen(const QString &path)
{
    const std::optional<FileId> id = idOf(path);
    if (!id)
        return false;
    QMutexLocker lock(&mutex);
    for (const FileId &book : std::as_const(open()))
        if (book == *id)
            return true;
    return false;
}
} // namespace

void add(const QString &connection, const QString &path)
{
    const std::optional<FileId> id = idOf(path);
    QMutexLocker lock(&mutex);
    // When stat fails, the connection's old entry is removed, not kept.
    if (id)
        open().insert(connection, *id);
    else
        open().remove(connection);
}

void remove(const QString &connection)
{
    QMutexLocker lock(&mutex);
    open().remove(connection);
}

bool holds(const QString &path)
{
    // Companion names are matched by cutting at the last '-', so data.dat-wal is checked as
    // data.dat.
    if (isOpen(path))
        return true;
    // A log or index of an open book, whether it exists yet or not.
    if (BookProbe::isCompanionName(path))
        return isOpen(path.left(path.lastIndexOf(u'-')));
    return false;
}

QString refusal(const QString &path)
{
    return QStringLiteral("%1 是程序正在使用的帐本文件，程序没有读写它。请另选一个文件。")
        .arg(QDir::toNativeSeparators(path));
}

bool refused(const QString &path, QString *error)
{
    if (!holds(path))
        return false;
    if (error)
        *error = refusal(path);
    return true;
}

} // namespace OpenBooks
