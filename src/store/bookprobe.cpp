#include "store/bookprobe.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace BookProbe {

bool isCompanionName(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral("-wal")) || fileName.endsWith(QStringLiteral("-shm"))
           || fileName.endsWith(QStringLiteral("-journal"));
}

Result probe(const QString &path)
{
    Result r;
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        const int err = errno;
        r.kind = err == ENOENT || err == ENOTDIR ? Kind::Missing : Kind::Unreadable;
        r.detail = QString::fromLocal8Bit(std::strerror(err));
        return r;
    }
    r.size = st.st_size;
    // A fifo would block the open, and SQLite keeps its own books of a -wal
    // or -shm file apart from the book's: closing them would drop its locks.
    if (!S_ISREG(st.st_mode) || isCompanionName(path)) {
        r.kind = Kind::Foreign;
        r.detail = QStringLiteral("no regular file of its own");
        return r;
    }
    if (st.st_size == 0) {
        r.kind = Kind::Empty;
        r.detail = QStringLiteral("empty file");
        return r;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        r.kind = Kind::Unreadable;
        r.detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return r;
    }
    // The header straight from SQLite's own descriptor: no lock is taken and
    // nothing of a log is read, so a book in any state answers.
    sqlite3_file *file = nullptr;
    char head[16] = {};
    int rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    if (rc == SQLITE_OK && file && file->pMethods)
        rc = file->pMethods->xRead(file, head, int(sizeof head), 0);
    else
        rc = SQLITE_ERROR;
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ) {
        const bool header = rc == SQLITE_OK && std::memcmp(head, "SQLite format 3", 16) == 0;
        r.kind = header ? Kind::Database : Kind::Foreign;
        r.detail = header ? QString() : QStringLiteral("no SQLite header");
    } else {
        r.kind = Kind::Unreadable;
        r.detail = QStringLiteral("read: ") + QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close(db);
    return r;
}

} // namespace BookProbe
