#include "maintenance/compaction.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "audit/audit.h"
#include "maintenance/workfiles.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/dblog.h"
#include "store/fileerror.h"

bool Compaction::compact(DataModule &dm, QString *error)
{
    static QAtomicInt uses;
    const QString book = dm.mainPath();
    const QString dataFolder = QFileInfo(book).absolutePath();
    auto fail = [&](const QString &sentence, const QString &detail) {
        DbLog::write(dataFolder, QStringLiteral("compaction: ") + detail);
        if (error)
            *error = sentence;
        return false;
    };
    if (dm.isPostgres()) {
        // The server keeps its own files: VACUUM gives dead rows' room back
        // for reuse while the desks go on working, and ANALYZE refreshes the
        // planner's figures.
        try {
            dm.db().exec(QStringLiteral("VACUUM (ANALYZE)"));
            Audit::record(dm.db(), Audit::Kind::Compaction, dm.db().describe(),
                          QStringLiteral("VACUUM (ANALYZE)"));
        } catch (const DbError &e) {
            return fail(e.userText(), e.message());
        }
        return true;
    }
    const qint64 sizeBefore = QFileInfo(book).size();
    dm.disconnect();
    bool ok = false;
    {
        // Written in the work folder, then put in place in one rename: the
        // book is whole at every moment, the old one or the compacted one,
        // and a compaction cut off leaves nothing beside it.
        WorkFiles::sweep(dataFolder);
        WorkFiles::Item work(dataFolder, QStringLiteral("compact"));
        const QString compacted = work.filePath(QFileInfo(book).fileName());
        if (!work.isValid()) {
            fail(QStringLiteral("无法建立工作文件夹%1。").arg(FileError::because(work.errnum())),
                 QStringLiteral("work folder: ") + FileError::technical(work.errnum()));
        } else {
            Database source(QStringLiteral("compaction_%1").arg(uses.fetchAndAddRelaxed(1)));
            QString openError;
            if (!source.open(book, &openError)) {
                fail(QStringLiteral("无法打开数据文件。"), openError);
            } else {
                try {
                    source.exec(QStringLiteral("VACUUM INTO ?"), {compacted});
                    ok = true;
                } catch (const DbError &e) {
                    fail(e.userText(), e.message());
                }
                source.close();
            }
        }
        // A log still beside the book belongs to a connection we do not own;
        // it must never meet the new file.
        const QFileInfo log(book + QStringLiteral("-wal"));
        if (ok && log.exists() && log.size() > 0)
            ok = fail(QStringLiteral("数据文件正被其它程序使用。"),
                      QStringLiteral("a -wal file of another connection"));
        auto fileFailure = [&](const QString &sentence, const QString &step) {
            const int e = errno;
            return fail(sentence.arg(FileError::because(e)), step + FileError::technical(e));
        };
        if (ok && !WorkFiles::syncPath(compacted))
            ok = fileFailure(QStringLiteral("无法写入压缩后的数据文件%1。"), QStringLiteral("fsync: "));
        if (ok
            && std::rename(QFile::encodeName(compacted).constData(), QFile::encodeName(book).constData())
                   != 0)
            ok = fileFailure(QStringLiteral("无法替换数据文件%1。"), QStringLiteral("rename: "));
        if (ok)
            WorkFiles::syncPath(dataFolder);
    }
    QString reconnectError;
    if (!dm.connect(&reconnectError))
        return fail(QStringLiteral("无法重新打开数据文件。"), QStringLiteral("reconnect: ") + reconnectError);
    // The compacted file cannot take an entry before it is the book; a log
    // that cannot be written does not undo a compaction already in place.
    if (ok) {
        try {
            Audit::record(
                dm.db(), Audit::Kind::Compaction, QFileInfo(book).fileName(),
                QStringLiteral("%1 KB → %2 KB").arg(sizeBefore / 1024).arg(QFileInfo(book).size() / 1024));
        } catch (const DbError &) {
        }
    }
    return ok;
}
