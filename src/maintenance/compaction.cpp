#include "maintenance/compaction.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "audit/audit.h"
#include "store/database.h"
#include "store/datamodule.h"

namespace {
bool syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

bool Compaction::compact(DataModule &dm, QString *error)
{
    static QAtomicInt uses;
    const QString book = dm.mainPath();
    // Written beside the book, then put in its place in one rename: the book
    // is whole at every moment, the old one or the compacted one.
    const QString compacted = book + QStringLiteral(".compact");
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        QFile::remove(compacted);
        return false;
    };
    const qint64 sizeBefore = QFileInfo(book).size();
    dm.disconnect();
    QFile::remove(compacted); // left by a run that was cut off
    bool ok = false;
    {
        Database work(QStringLiteral("compaction_%1").arg(uses.fetchAndAddRelaxed(1)));
        QString openError;
        if (!work.open(book, &openError)) {
            fail(openError);
        } else {
            try {
                work.exec(QStringLiteral("VACUUM INTO ?"), {compacted});
                ok = true;
            } catch (const DbError &e) {
                fail(e.message());
            }
            work.close();
        }
    }
    // A log still beside the book belongs to a connection we do not own;
    // it must never meet the new file.
    const QFileInfo log(book + QStringLiteral("-wal"));
    if (ok && log.exists() && log.size() > 0)
        ok = fail(QStringLiteral("数据库正在被其它连接使用"));
    if (ok && !syncPath(compacted))
        ok = fail(QStringLiteral("无法写入压缩后的数据文件"));
    if (ok && std::rename(QFile::encodeName(compacted).constData(), QFile::encodeName(book).constData()) != 0)
        ok = fail(QStringLiteral("无法替换数据文件"));
    if (ok)
        syncPath(QFileInfo(book).absolutePath());
    QString reconnectError;
    if (!dm.connect(&reconnectError)) {
        if (error)
            *error = reconnectError;
        return false;
    }
    // The compacted file cannot take an entry before it is the book; a log
    // that cannot be written does not undo a compaction already in place.
    if (ok) {
        try {
            Audit::record(dm.db(), Audit::Kind::Compaction, QFileInfo(book).fileName(),
                          QStringLiteral("%1 KB → %2 KB").arg(sizeBefore / 1024).arg(QFileInfo(book).size() / 1024));
        } catch (const DbError &) {
        }
    }
    return ok;
}
