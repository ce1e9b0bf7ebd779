/*
 * Creates the folder for each download using POSIX calls. makeUpdateFolder() first makes the
 * parent and checks that it belongs to the effective user. It then tightens the parent to 0700 if
 * others have any access and removes leftovers that carry the update- prefix. Finally it makes a
 * new folder with mkdtemp and checks it again with isPrivateFolder().
 */
#include "online/updatefolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "home/datalocation.h"

namespace Online {

namespace {
const QString Prefix = QStringLiteral("update-");

bool ownFolder(const QByteArray &name, struct stat &st)
{
    // lstat does not follow links, so a link to a directory does not count as one.
    return ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

QString failed(QString *why, const QString &text)
{
    // Reads errno at the time of the call, which is why callers set errno before failing on their
    // own checks.
    if (why)
        *why = text + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return {};
}
} // namespace

bool isPrivateFolder(const QString &path)
{
    struct stat st;
    // 077 masks the group and other bits: 0700 passes, 0750 does not.
    return ownFolder(QFile::encodeName(path), st) && (st.st_mode & 077) == 0;
}

QString makeUpdateFolder(const QString &parent, QString *why)
{
    if (parent.isEmpty() || !QDir().mkpath(parent))
        return failed(why, QStringLiteral("cannot make ") + parent);
    const QByteArray parentName = QFile::encodeName(parent);
    struct stat st;
    if (!ownFolder(parentName, st)) {
        errno = EPERM;
        return failed(why, parent + QStringLiteral(" is not a folder of this user"));
    }
    // Nobody else may swap our folder for theirs.
    if ((st.st_mode & 077) != 0 && ::chmod(parentName.constData(), 0700) != 0)
        return failed(why, QStringLiteral("cannot close ") + parent);

    // The updater of an earlier download has run by now.
    const QDir folder(parent);
    for (const QString &name :
         folder.entryList({Prefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System)) {
        const QString path = folder.filePath(name);
        struct stat old;
        // A directory of ours is removed with its content. Anything else, links included, has only
        // its entry removed, so nothing a link points to is touched.
        if (ownFolder(QFile::encodeName(path), old))
            QDir(path).removeRecursively();
        else
            QFile::remove(path); // a link or a file: only the name goes
    }

    QByteArray templ = QFile::encodeName(folder.filePath(Prefix + QStringLiteral("XXXXXX")));
    // mkdtemp replaces the six X with unique characters and creates the folder with mode 0700,
    // failing rather than reusing an existing name.
    if (!::mkdtemp(templ.data()))
        return failed(why, QStringLiteral("cannot make a folder in ") + parent);
    const QString made = QFile::decodeName(templ);
    // The new folder is checked again all the same and removed if the check fails.
    if (!isPrivateFolder(made)) {
        errno = EPERM;
        QDir(made).removeRecursively();
        return failed(why, made + QStringLiteral(" is not private"));
    }
    return made;
}

QString updateParentFolder()
{
    return DataLocation::userCacheFolder();
}

} // namespace Online
