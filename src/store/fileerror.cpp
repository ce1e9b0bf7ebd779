/*
 * Maps errno values to short Chinese reasons for messages, and to the system's text with its
 * number for the log.
 */
#include "store/fileerror.h"

#include <cerrno>
#include <cstring>

bool FileError::isDiskFull(int errnum)
{
    return errnum == ENOSPC || errnum == EDQUOT;
}

QString FileError::reason(int errnum)
{
    // A full disk and an exceeded quota share one reason, which is checked before the switch.
    if (isDiskFull(errnum))
        return QStringLiteral("磁盘空间已满");
    switch (errnum) {
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EACCES:
    case EPERM: return QStringLiteral("没有权限");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件或文件夹不存在");
    case EEXIST:
    case ENOTEMPTY: return QStringLiteral("同名的文件或文件夹已经存在");
    case EXDEV: return QStringLiteral("不在同一个磁盘上");
    case EFBIG: return QStringLiteral("文件超出了磁盘允许的大小");
    case EIO: return QStringLiteral("磁盘读写出错");
    case ENAMETOOLONG: return QStringLiteral("路径太长");
    default: return QStringLiteral("文件读写出错");
    }
}

QString FileError::because(int errnum)
{
    // Full-width parentheses suit the Chinese sentence the reason follows.
    return errnum ? QStringLiteral("（%1）").arg(reason(errnum)) : QString();
}

QString FileError::technical(int errnum)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(errnum))).arg(errnum);
}
