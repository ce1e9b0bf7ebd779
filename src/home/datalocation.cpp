/*
 * Decides which folder holds the books and, for an installed copy, builds it from the delivered
 * template. locate() picks <program>/data when isPortable() finds it, or finds a pending restore
 * for it, and otherwise the user folder. prepare() adds layOut() for the non-portable case only:
 * layOut() copies the template with copyTree() into a temporary sibling folder and renames that
 * over an absent or empty target. dataFolderForThisProgram() and
 * existingDataFolderForThisProgram() apply these to the running program's folder; the first lays
 * out and logs any error, the second only locates.
 */
#include "home/datalocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtDebug>

#include "maintenance/restorejournal.h"

namespace DataLocation {

namespace {
const QString DataName = QStringLiteral("data");

// Copies every entry below from, hidden and system ones included, to the same relative path under
// to. It stops at the first folder or file that cannot be made and writes *error, so error must
// not be null.
bool copyTree(const QString &from, const QString &to, QString *error)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    const QDir target(to);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = source.relativeFilePath(path);
        if (info.isDir()) {
            if (!target.mkpath(rel)) {
                *error = QStringLiteral("无法建立文件夹 %1").arg(target.filePath(rel));
                return false;
            }
            continue;
        }
        const QString dest = target.filePath(rel);
        // The file's folder is made here as well, so the copy does not depend on the folder having
        // been listed first; if this fails, the copy below fails and reports it.
        target.mkpath(QFileInfo(dest).path());
        // QFile::copy does not overwrite, so a name already present in the target also stops the
        // copy.
        if (!QFile::copy(path, dest)) {
            *error = QStringLiteral("无法复制文件 %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
        // The template is read-only where it is installed; the books must not be.
        QFile::setPermissions(dest,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    return true;
}
} // namespace

bool isPortable(const QString &programFolder)
{
    // A restore cut off between its two moves leaves no data/ until the
    // start completes it: it is still this copy's data folder.
    const QString data = QDir(programFolder).filePath(DataName);
    return QFileInfo(data).isDir() || RestoreJournal::isPending(data);
}

namespace {
QString standardFolder(QStandardPaths::StandardLocation location)
{
    // The application name is the window title (with blanks and a version);
    // the folder is named after the program instead.
    const QString title = QCoreApplication::applicationName();
    // The name is swapped only for this call and put back at once, because writableLocation builds
    // its path from the application name.
    QCoreApplication::setApplicationName(AppId);
    const QString folder = QStandardPaths::writableLocation(location);
    QCoreApplication::setApplicationName(title);
    return folder;
}
} // namespace

QString userDataFolder()
{
    return standardFolder(QStandardPaths::AppDataLocation);
}

QString userCacheFolder()
{
    return standardFolder(QStandardPaths::CacheLocation);
}

QStringList templateFolders(const QString &programFolder)
{
    const QDir program(programFolder);
    return {QDir::cleanPath(program.filePath(QStringLiteral("../share/dunvell/data"))),
            QDir::cleanPath(program.filePath(DataName))};
}

QString findTemplate(const QString &programFolder)
{
    // The installed share folder is tried before data/ beside the program, and a folder that
    // exists but is empty is skipped. An empty string means neither holds anything.
    for (const QString &folder : templateFolders(programFolder)) {
        if (QFileInfo(folder).isDir() && !QDir(folder).isEmpty())
            return folder;
    }
    return {};
}

Layout layOut(const QString &dataFolder, const QString &templateFolder, QString *error)
{
    QString ignored;
    // err lets the steps below write a message whether or not the caller passed one.
    QString &err = error ? *error : ignored;
    const QDir data(dataFolder);
    // A folder holding anything, hidden entries included, is left as it is.
    if (data.exists() && !data.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        return Layout::Existing;
    // Nor over a restore cut off between its moves, which the start completes.
    if (RestoreJournal::isPending(dataFolder))
        return Layout::Existing;
    if (templateFolder.isEmpty() || !QFileInfo(templateFolder).isDir()) {
        err = QStringLiteral("找不到数据文件模板，无法建立数据文件夹 %1")
                  .arg(QDir::toNativeSeparators(dataFolder));
        return Layout::NoTemplate;
    }
    // Staging is made in the target's parent so that the final rename stays within one folder. For
    // example, for .../share/dunvell the staging folder is .../share/dunvell.new-XXXXXX.
    const QString parent = QFileInfo(QDir::cleanPath(dataFolder)).path();
    if (!QDir().mkpath(parent)) {
        err = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(parent));
        return Layout::Failed;
    }
    // QTemporaryDir deletes the staging folder on every failure path below; the Xs become a unique
    // suffix.
    QTemporaryDir staging(
        QDir(parent).filePath(QFileInfo(dataFolder).fileName() + QStringLiteral(".new-XXXXXX")));
    if (!staging.isValid()) {
        err = QStringLiteral("无法在 %1 中建立文件").arg(QDir::toNativeSeparators(parent));
        return Layout::Failed;
    }
    if (!copyTree(QFileInfo(templateFolder).absoluteFilePath(), staging.path(), &err))
        return Layout::Failed;
    // The owner gets read, write and enter rights on the top folder, which a copy of a read-only
    // template could lack.
    QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // An empty folder is taken over; rmdir refuses one that has filled meanwhile.
    if (data.exists())
        QDir().rmdir(dataFolder);
    // Renaming the whole folder leaves either no data folder or a complete one, never a
    // half-filled one.
    if (!QDir().rename(staging.path(), dataFolder)) {
        // Another copy of the program may have laid it out first.
        if (QDir(dataFolder).exists() && !QDir(dataFolder).isEmpty())
            return Layout::Existing;
        err = QStringLiteral("无法建立数据文件夹 %1").arg(QDir::toNativeSeparators(dataFolder));
        return Layout::Failed;
    }
    // This happens only after a successful rename: the staging path now names the data folder,
    // which must not be deleted.
    staging.setAutoRemove(false);
    return Layout::LaidOut;
}

Choice locate(const QString &programFolder, const QString &userFolder)
{
    Choice choice;
    if (isPortable(programFolder)) {
        choice.portable = true;
        choice.dataFolder = QDir(programFolder).filePath(DataName);
        return choice;
    }
    // An empty userFolder falls back to the standard location.
    choice.dataFolder = userFolder.isEmpty() ? userDataFolder() : userFolder;
    return choice;
}

Choice prepare(const QString &programFolder, const QString &userFolder)
{
    Choice choice = locate(programFolder, userFolder);
    // A portable data/ is used as it is and keeps layout Existing; only the user folder is laid
    // out.
    if (!choice.portable)
        choice.layout = layOut(choice.dataFolder, findTemplate(programFolder), &choice.error);
    return choice;
}

QString dataFolderForThisProgram()
{
    const Choice choice = prepare(QCoreApplication::applicationDirPath());
    // The error is only logged; the folder is returned even when the layout failed.
    if (!choice.error.isEmpty())
        qWarning().noquote() << choice.error;
    return choice.dataFolder;
}

QString existingDataFolderForThisProgram()
{
    return locate(QCoreApplication::applicationDirPath()).dataFolder;
}

} // namespace DataLocation
