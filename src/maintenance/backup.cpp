#include "maintenance/backup.h"

#include "audit/audit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "maintenance/bookcopy.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/ziparchive.h"

namespace {
const QRegularExpression DatedPattern(QStringLiteral("^backup-\\d{8}-\\d{6}\\.bak$"));

Backup::Result failed(const QString &why)
{
    Backup::Result r;
    r.error = why;
    return r;
}

// A second name for the finished archive: a hard link where the file system
// has them, a copy elsewhere (FAT sticks).
bool keepCopy(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (QFile::copy(from, part) && QFile::rename(part, to))
        return true;
    QFile::remove(part);
    return false;
}
} // namespace

QString Backup::withSeparator(const QString &folder)
{
    QString f = QDir::fromNativeSeparators(folder.trimmed());
    if (f.isEmpty())
        return f;
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f.endsWith(u'/') ? f : f + u'/';
}

Backup::FolderState Backup::checkFolder(const QString &folder, const QString &dataFolder)
{
    const QString f = folder.trimmed();
    if (f.isEmpty())
        return FolderState::Empty;
    const QFileInfo info(f);
    if (!info.exists() || !info.isDir())
        return FolderState::Missing;
    // An archive inside the data folder would be archived by the next backup.
    const QString target = QDir(info.canonicalFilePath()).absolutePath() + u'/';
    const QString data = QDir(QFileInfo(dataFolder).canonicalFilePath()).absolutePath() + u'/';
    if (target.startsWith(data))
        return FolderState::InsideData;
    return FolderState::Ok;
}

int Backup::zipLevel(int compressChoice)
{
    switch (compressChoice) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 6;
    case 3:
        return 9;
    default:
        return -1;
    }
}

QString Backup::datedName(const QDateTime &when)
{
    return QStringLiteral("backup-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"))
           + QStringLiteral(".bak");
}

QStringList Backup::generations(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::Reversed);
    QStringList result;
    for (const QString &n : names)
        if (DatedPattern.match(n).hasMatch())
            result << n;
    return result;
}

Backup::Result Backup::make(const Options &options)
{
    const QString folder = withSeparator(options.folder);
    const QDir data(options.dataFolder);
    if (!data.exists())
        return failed(QStringLiteral("数据目录不存在：%1").arg(options.dataFolder));
    auto progress = [&](int percent) {
        if (options.progress)
            options.progress(percent);
    };
    progress(0);

    // Books are copied through SQLite so that the archive holds what was
    // committed, the write-ahead log included; their -wal and -shm files
    // never go in on their own.
    QTemporaryDir copies;
    if (!copies.isValid())
        return failed(QStringLiteral("无法建立临时目录：%1").arg(copies.errorString()));
    QList<ZipArchive::Entry> entries;
    QDirIterator it(options.dataFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int copied = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = data.relativeFilePath(path);
        if (BookCopy::isCompanionFile(rel))
            continue;
        QString source = path;
        if (BookCopy::isBook(path)) {
            source = QDir(copies.path()).filePath(QString::number(copied++));
            QString why;
            if (!BookCopy::copy(path, source, &why))
                return failed(why);
        }
        entries.append({EntryPrefix + rel, source});
    }
    std::sort(entries.begin(), entries.end(),
              [](const ZipArchive::Entry &a, const ZipArchive::Entry &b) { return a.name < b.name; });
    progress(5);

    QTemporaryFile part(folder + QStringLiteral("backup.bak.XXXXXX.part"));
    if (!part.open())
        return failed(QStringLiteral("无法在 %1 写入：%2").arg(folder, part.errorString()));
    part.close();
    const QString partName = part.fileName();

    ZipArchive::WriteOptions zo;
    zo.password = Password;
    zo.level = zipLevel(options.compressChoice);
    zo.comment = CommentPrefix + options.now.toString(Qt::ISODate);
    zo.progress = [&](int p) { progress(5 + p * 85 / 100); };
    QString why;
    if (!ZipArchive::write(partName, entries, zo, &why))
        return failed(why);
    if (options.beforeReadBack)
        options.beforeReadBack(partName);
    // What is not read back is not a backup.
    if (ZipArchive::extract(partName, Password, {}, &why,
                            [&](int p) { progress(90 + p * 9 / 100); })
        != ZipArchive::Status::Ok)
        return failed(QStringLiteral("备份文件校验失败：") + why);

    Result r;
    r.archive = folder + ArchiveName;
    if (options.kept > 0) {
        r.dated = folder + datedName(options.now);
        if (!keepCopy(partName, r.dated))
            return failed(QStringLiteral("无法写入 %1").arg(r.dated));
    }
    // rename(2) replaces the old archive in one step.
    if (::rename(QFile::encodeName(partName).constData(), QFile::encodeName(r.archive).constData())
        != 0) {
        if (!r.dated.isEmpty())
            QFile::remove(r.dated);
        return failed(QStringLiteral("无法替换 %1：%2").arg(r.archive, QString::fromLocal8Bit(strerror(errno))));
    }
    part.setAutoRemove(false);
    const QStringList old = generations(folder);
    for (int i = qMax(0, options.kept); i < old.size(); ++i)
        QFile::remove(folder + old.at(i));
    r.ok = true;
    progress(100);
    return r;
}

Backup::Plan Backup::plan(const Database &db)
{
    Settings s(const_cast<Database &>(db));
    Plan p;
    p.folder = withSeparator(s.text(QStringLiteral("backuppath")));
    bool ok = false;
    const int level = s.text(QStringLiteral("compresslevel")).trimmed().toInt(&ok);
    p.compressChoice = ok ? level : -1;
    const QString kept = s.text(KeptKey).trimmed();
    const int k = kept.toInt(&ok);
    p.kept = ok && k >= 0 ? k : DefaultKept;
    return p;
}

Backup::Result Backup::run(Database &db, const QString &dataFolder, const QString &folder,
                           const std::function<void(int)> &progress, const QDateTime &now)
{
    const Plan p = plan(db);
    Options o;
    o.dataFolder = dataFolder;
    o.folder = withSeparator(folder);
    o.compressChoice = p.compressChoice;
    o.kept = p.kept;
    o.now = now;
    o.progress = progress;
    Result r = make(o);
    if (r.ok)
        db.transaction([&] {
            Settings(db).set(QStringLiteral("backuppath"), o.folder);
            Audit::record(db, Audit::Kind::Backup, r.archive,
                          r.dated.isEmpty() ? QStringLiteral("备份完成") : QStringLiteral("备份完成，另存 ") + r.dated);
        });
    return r;
}
