/*
 * Sorts engine failures into the few kinds the program tells apart, and gives each kind the
 * sentence a user sees. SQLite failures are classified by result code, with the system errno
 * consulted so that a write refused for lack of room counts as DiskFull; PostgreSQL failures are
 * classified by SQLSTATE. Engine gets the general sentence that points to dunvell.log.
 */
#include "store/dberror.h"

#include <sqlite3.h>

#include "store/fileerror.h"

DbError::DbError(const QString &message, Kind kind) : std::runtime_error(message.toStdString()), kind_(kind)
{
}

QString DbError::userText(Kind kind)
{
    switch (kind) {
    case Kind::DiskFull:
        // Said of every kind of work: a posting is only one of them.
        return QStringLiteral("磁盘空间已满，本次操作没有写入任何数据。"
                              "请清理磁盘空间后再试。");
    case Kind::Busy: return QStringLiteral("帐本正被另一个程序使用，本次操作没有完成。请稍后再试。");
    case Kind::Corrupt:
        return QStringLiteral("帐本文件已经损坏，本次操作没有完成。"
                              "请退出程序，恢复备份数据或者请求技术支持协助。");
    case Kind::ReadOnly:
        return QStringLiteral("帐本文件不能写入（只读或没有权限），本次操作没有完成。"
                              "请检查数据文件夹的权限后再试。");
    case Kind::Constraint:
        return QStringLiteral("要保存的数据与帐本中已有的记录冲突，本次操作没有完成。"
                              "请检查后再试。");
    case Kind::Range:
        return QStringLiteral("帐本中有超出范围的金额，无法正确读取，本次操作没有完成。"
                              "请请求技术支持协助。");
    case Kind::NotConnected: return QStringLiteral("帐本没有打开，本次操作没有完成。请重新启动程序。");
    case Kind::Engine: break;
    }
    return QStringLiteral("读写帐本时出错，本次操作没有完成。"
                          "详细情况已记入数据文件夹中的日志文件dunvell.log，请请求技术支持协助。");
}

DbError::Kind DbError::kindOfCode(int code, int systemErrno)
{
    // The shared-memory file of the write-ahead log cannot grow or be
    // mapped when the disk has no room left: the same full disk.
    switch (code) {
    // These extended codes have SQLITE_IOERR in their low byte, so they are matched before
    // masking; otherwise they would become Engine unless the errno showed a full disk.
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMMAP: return Kind::DiskFull;
    default: break;
    }
    // An extended code keeps its primary code in the low byte: SQLITE_IOERR_WRITE & 0xff is
    // SQLITE_IOERR. An I/O error counts as DiskFull only when FileError::isDiskFull accepts the
    // errno.
    if ((code & 0xff) == SQLITE_IOERR && FileError::isDiskFull(systemErrno))
        return Kind::DiskFull;
    switch (code & 0xff) {
    case SQLITE_FULL: return Kind::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Kind::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Kind::Corrupt;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    // A file that cannot be opened is reported like a permissions problem.
    case SQLITE_CANTOPEN: return Kind::ReadOnly;
    case SQLITE_CONSTRAINT: return Kind::Constraint;
    default: return Kind::Engine;
    }
}

DbError::Kind DbError::kindOfState(const QString &state)
{
    if (state == u"53100")
        return Kind::DiskFull;
    // Serialization failure, deadlock, an unavailable lock and a cancelled statement all count as
    // Busy.
    if (state == u"40001" || state == u"40P01" || state == u"55P03" || state == u"57014")
        return Kind::Busy;
    if (state == u"XX001" || state == u"XX002")
        return Kind::Corrupt;
    if (state == u"25006" || state == u"42501")
        return Kind::ReadOnly;
    // Any state of class 23, integrity-constraint violation (such as 23505), is a Constraint.
    if (state.startsWith(u"23"))
        return Kind::Constraint;
    // Class 08 covers connection failures; 57P01 is the server shutting the session down.
    if (state.startsWith(u"08") || state == u"57P01")
        return Kind::NotConnected;
    return Kind::Engine;
}
