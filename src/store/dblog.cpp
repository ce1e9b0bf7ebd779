/*
 * Appends time-stamped entries to dunvell.log in a given folder and rotates the file once it
 * reaches MaxFileSize. A process-wide mutex serialises writers, so rotation and appends from
 * different threads do not interleave.
 */
#include "store/dblog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace {
QMutex mutex;

void rotate(const QDir &dir)
{
    const QString base = dir.filePath(DbLog::FileName);
    // With KeptFiles 2: .2 is deleted, .1 becomes .2 and the current file becomes .1; the next
    // open starts a fresh file.
    QFile::remove(base + u'.' + QString::number(DbLog::KeptFiles));
    for (int i = DbLog::KeptFiles - 1; i >= 1; --i)
        QFile::rename(base + u'.' + QString::number(i), base + u'.' + QString::number(i + 1));
    QFile::rename(base, base + QStringLiteral(".1"));
}
} // namespace

void DbLog::write(const QString &folder, const QString &text)
{
    if (folder.isEmpty())
        return;
    QMutexLocker lock(&mutex);
    const QDir dir(folder);
    const QString path = dir.filePath(FileName);
    // The size is checked before appending, so the last entry may take a file somewhat past the
    // limit.
    if (QFileInfo(path).size() >= MaxFileSize)
        rotate(dir);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString entry = QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + text;
    // Continuation lines are indented so that only the start of an entry begins with a timestamp.
    entry.replace(u'\n', QStringLiteral("\n    "));
    // One entry never fills a file on its own.
    if (entry.size() > MaxFileSize / 8)
        entry = entry.left(int(MaxFileSize / 8)) + QStringLiteral(" …");
    f.write(entry.toUtf8() + '\n');
}
