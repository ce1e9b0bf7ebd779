#include "maintenance/bookcopy.h"

#include <QFile>
#include <sqlite3.h>

#include "store/bookprobe.h"

bool BookCopy::isBook(const QString &path)
{
    // Through SQLite: the live book is among the files asked about.
    return BookProbe::probe(path).kind == BookProbe::Kind::Database;
}

bool BookCopy::isCompanionFile(const QString &fileName)
{
    return BookProbe::isCompanionName(fileName);
}

bool BookCopy::copy(const QString &from, const QString &to, QString *error)
{
    QFile::remove(to);
    sqlite3 *src = nullptr;
    sqlite3 *dst = nullptr;
    auto finish = [&](bool ok, const QString &why) {
        if (!ok && error)
            *error = why;
        sqlite3_close(src);
        sqlite3_close(dst);
        if (!ok)
            QFile::remove(to);
        return ok;
    };
    // Read-write, so that a book in write-ahead-log mode can be read even when
    // no other connection has it open; nothing is written to it.
    const QByteArray source = QFile::encodeName(from);
    if (sqlite3_open_v2(source.constData(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A write-protected book can still be read.
        sqlite3_close(src);
        src = nullptr;
        sqlite3_open_v2(source.constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    }
    if (sqlite3_errcode(src) != SQLITE_OK)
        return finish(false,
                      QStringLiteral("无法打开 %1：%2").arg(from, QString::fromUtf8(sqlite3_errmsg(src))));
    sqlite3_busy_timeout(src, 5000);
    if (sqlite3_open_v2(QFile::encodeName(to).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK)
        return finish(false,
                      QStringLiteral("无法建立 %1：%2").arg(to, QString::fromUtf8(sqlite3_errmsg(dst))));
    sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b)
        return finish(false, QString::fromUtf8(sqlite3_errmsg(dst)));
    int rc;
    do {
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return finish(false,
                      QStringLiteral("复制 %1 失败：%2").arg(from, QString::fromUtf8(sqlite3_errstr(rc))));
    // The copy is one file: fold a log it may have grown back into it.
    sqlite3_exec(dst, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    return finish(true, QString());
}
