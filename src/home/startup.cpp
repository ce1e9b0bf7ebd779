/*
 * Prepares the data folder and the interface before the first window. finishInterruptedWork
 * completes a restore that was cut off and sweeps work files, which is why it comes before
 * checkDataFolder looks at the files. checkDataFolder decides which files must exist from where
 * the book lives. loadInterface unpacks the interface archive into a freshly named temp folder,
 * reads every file into memory and deletes the folder. recordProgramFolder writes a small ini file
 * by hand.
 */
#include "home/startup.h"

#include "store/booklocation.h"
#include "common/randomdigits.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "common/dialogs.h"
#include "maintenance/restorejournal.h"
#include "maintenance/workfiles.h"
#include "store/files.h"
#include "store/ziparchive.h"

void Startup::finishInterruptedWork(const QString &dataFolder, Dialogs &dialogs)
{
    // The recovery runs before the sweep, so a restore cut off between its moves is completed
    // before any work file is removed. The user is told only when it returns a message.
    const RestoreJournal::Recovery recovery = RestoreJournal::recover(dataFolder);
    if (!recovery.message.isEmpty())
        dialogs.message(recovery.message);
    WorkFiles::sweep(dataFolder);
}

Startup::FolderCheck Startup::checkDataFolder(const QString &dataFolder)
{
    const QDir dir(dataFolder);
    QString why;
    // The book's location decides the checks. Invalid reports Missing with the reason BookLocation
    // filled in, Postgres needs only the interface archive, and Sqlite falls through to the file
    // loop.
    switch (BookLocation::of(dataFolder, nullptr, &why)) {
    case BookLocation::Kind::Invalid: return {FolderState::Missing, why};
    case BookLocation::Kind::Postgres:
        // The book is on the server; only the resources are files here.
        if (!QFile::exists(dir.filePath(Files::InterfaceArchive)))
            return {FolderState::Missing,
                    QStringLiteral("文件%1丢失，程序无法正常启动。").arg(Files::InterfaceArchive)};
        return {};
    case BookLocation::Kind::Sqlite: break;
    }
    // The interface archive is checked first, then the server book, stopping at the first file
    // that is absent; both cases stop the program.
    for (const QString &file : {Files::InterfaceArchive, Files::ServerBook}) {
        if (!QFile::exists(dir.filePath(file)))
            return {FolderState::Missing, QStringLiteral("文件%1丢失，程序无法正常启动。").arg(file)};
    }
    // The main book is looked at only after both required files exist, so a folder lacking
    // everything reports Missing rather than NoData.
    if (!QFile::exists(dir.filePath(Files::MainBook)))
        return {FolderState::NoData, QStringLiteral("数据文件data.dat丢失，程序无法正常运行。"
                                                    "请在程序启动后恢复备份数据或者请求技术支持协助。")};
    return {};
}

QString Startup::newResourceFolderName(const QString &tempFolder, QRandomGenerator &random)
{
    const QDir temp(tempFolder);
    QString name;
    // The name is drawn again while a folder of that name already exists, so the one returned was
    // free when it was checked.
    do {
        name = QStringLiteral("zevra") + randomDigitsWithoutNine(random, 10);
    } while (temp.exists(name));
    return name;
}

Startup::Interface Startup::loadInterface(const QString &dataFolder, const QString &tempFolder)
{
    Interface result;
    const QDir temp(tempFolder);
    const QString name = newResourceFolderName(tempFolder, *QRandomGenerator::global());
    // If the folder cannot be made, ok stays false and the error names the full path.
    if (!temp.mkpath(name)) {
        result.error = QStringLiteral("无法建立资源文件夹 %1").arg(temp.filePath(name));
        return result;
    }
    QDir folder(temp.filePath(name));
    const QString archive = QDir(dataFolder).filePath(Files::InterfaceArchive);
    result.ok = ZipArchive::extractAll(archive, Files::InterfacePassword, folder.path(), &result.error);
    if (result.ok) {
        // Files that cannot be opened are skipped without an error. skin.qss becomes the style
        // sheet, and every other file is kept as bytes under its file name.
        for (const QString &file : folder.entryList(QDir::Files)) {
            QFile f(folder.filePath(file));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            if (file == u"skin.qss")
                result.styleSheet = QString::fromUtf8(f.readAll());
            else
                result.pictures.insert(file, f.readAll());
        }
    }
    // The resources live only in memory from here on.
    folder.removeRecursively();
    return result;
}

bool Startup::recordProgramFolder(const QString &tempFolder, const QString &programFolder)
{
    // Written by hand: QSettings would escape the blank in the section name.
    QFile ini(QDir(tempFolder).filePath(IniFileName));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // For a program folder "/opt/x" the file holds the two lines "[application path]" and
    // "path=/opt/x".
    const QString text = QStringLiteral("[application path]\npath=") + programFolder + u'\n';
    // write returns -1 on error; any other count is taken as success.
    return ini.write(text.toUtf8()) >= 0;
}

QString Startup::tempFolder()
{
    return QDir::tempPath();
}
