/*
 * Builds the backup archive of the data folder. make first sweeps leftovers of killed work, then
 * copies the books into a work folder: through SQLite for file books, or through BookTransfer from
 * a server. It writes a password-protected zip under a partial name in the target folder, reads it
 * back, links or copies a dated generation, renames the partial over backup.bak and prunes older
 * generations. plan reads the backup settings, and run combines plan with make, then stores the
 * folder and an audit entry in one transaction.
 */
#include "maintenance/backup.h"

#include "audit/audit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <unistd.h>

#include "maintenance/bookcopy.h"
#include "maintenance/workfiles.h"
#include "store/database.h"
#include "store/booklocation.h"
#include "store/booktransfer.h"
#include "store/dblog.h"
#include "store/fileerror.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/ziparchive.h"

namespace {
// Matches exactly the names datedName builds: eight digits, a dash, six digits.
const QRegularExpression DatedPattern(QStringLiteral("^backup-\\d{8}-\\d{6}\\.bak$"));
// Only lower-case resource names match, so a ".REZ" file stays out of the archive.
const QRegularExpression ResourcePattern(QStringLiteral("^[a-z0-9_-]+\\.rez$"));
// CompanyLogo keeps the picture's own suffix, in lower case.
const QRegularExpression LogoPattern(QStringLiteral("^logo(\\.[a-z0-9]{1,10})?$"));

// The sentence for the user; the technical text goes to the log.
Backup::Result failed(const QString &dataFolder, const QString &sentence, const QString &detail)
{
    // The technical detail goes to the log and the sentence to error. ok stays false and archive
    // and dated stay empty.
    DbLog::write(dataFolder, QStringLiteral("backup: ") + detail);
    Backup::Result r;
    r.error = sentence;
    return r;
}

// A second name for the finished archive: a hard link where the file system
// has them, a copy elsewhere (FAT sticks).
bool keepCopy(const QString &from, const QString &to, const QString &part)
{
    QFile::remove(to);
    // link fails when the target exists, hence the removal first. The fallback copies to the part
    // name and renames it, so the target appears only when complete.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    QFile::remove(part);
    if (QFile::copy(from, part) && QFile::rename(part, to))
        return true;
    QFile::remove(part);
    return false;
}
} // namespace

bool Backup::isBookName(const QString &fileName)
{
    return fileName == Files::MainBook || fileName == Files::ServerBook;
}

bool Backup::isArchived(const QString &fileName)
{
    return isBookName(fileName) || ResourcePattern.match(fileName).hasMatch()
           || LogoPattern.match(fileName).hasMatch();
}

QString Backup::withSeparator(const QString &folder)
{
    // Example: " a// " becomes "a", then "a/". A lone "/" is kept as it is, and an empty or blank
    // folder stays empty.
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
    case 0: return 0;
    case 1: return 1;
    case 2: return 6;
    case 3: return 9;
    default: return -1;
    }
}

QString Backup::datedName(const QDateTime &when)
{
    return QStringLiteral("backup-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"))
           + QStringLiteral(".bak");
}

QStringList Backup::generations(const QString &folder)
{
    // The dated names hold the time as fixed-width digits, so reverse name order is newest first.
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
    const QString dataFolder = options.dataFolder;
    const QDir data(dataFolder);
    if (!QFileInfo(dataFolder).isDir())
        return failed(dataFolder, QStringLiteral("数据目录不存在：%1").arg(dataFolder),
                      QStringLiteral("no data folder ") + dataFolder);
    // Progress reports are optional and skipped when no callback was given.
    auto progress = [&](int percent) {
        if (options.progress)
            options.progress(percent);
    };
    progress(0);

    // What killed backups and compactions left goes before new work comes.
    WorkFiles::sweep(dataFolder);
    // Partial archives left in the target folder are swept as well as the data folder's work
    // files.
    WorkFiles::sweepPartials(folder, ArchiveName, dataFolder);
    WorkFiles::Item work(dataFolder, QStringLiteral("backup"));
    // An invalid work item carries the errno explaining why its folder could not be made.
    if (!work.isValid())
        return failed(dataFolder,
                      QStringLiteral("无法建立工作文件夹 %1%2，备份没有完成。")
                          .arg(QDir::toNativeSeparators(WorkFiles::folder(dataFolder)),
                               FileError::because(work.errnum())),
                      QStringLiteral("work folder: ") + FileError::technical(work.errnum()));

    // Books are copied through SQLite so that the archive holds what was
    // committed, the write-ahead log included; their -wal and -shm files
    // never go in on their own. A book on a server goes in as the SQLite
    // books made from its tables in one snapshot, so that any backup
    // restores anywhere.
    QList<ZipArchive::Entry> entries;
    PgConnection server;
    QString where;
    // where receives the reason when the location cannot be read.
    const BookLocation::Kind kind = BookLocation::of(dataFolder, &server, &where);
    if (kind == BookLocation::Kind::Invalid)
        return failed(dataFolder, QStringLiteral("无法读取帐本位置，备份没有完成：") + where,
                      QStringLiteral("location: ") + where);
    const QDir fromServer(work.filePath(QStringLiteral("book")));
    if (kind == BookLocation::Kind::Postgres) {
        BookTransfer::Place from;
        from.pg = server;
        BookTransfer::Place to;
        to.folder = fromServer.path();
        QString why;
        if (!BookTransfer::copy(from, to, &why))
            return failed(dataFolder,
                          QStringLiteral("无法复制服务器 %1 上的帐本，备份没有完成。").arg(server.describe()),
                          QStringLiteral("copy from server: ") + why);
        // Books taken from the server go in under the same entry names a file backup uses, so
        // either kind of archive restores the same way.
        for (const QString &name : {Files::MainBook, Files::ServerBook})
            entries.append({EntryPrefix + name, fromServer.filePath(name)});
    }
    // Hidden files are listed and symbolic links skipped. Only names isArchived accepts go in.
    for (const QString &name : data.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        if (!isArchived(name))
            continue;
        QString source = data.filePath(name);
        if (isBookName(name)) {
            // Files a folder naming a server book may still hold are not its book.
            if (kind == BookLocation::Kind::Postgres)
                continue;
            source = work.filePath(name);
            QString why;
            // The archive holds the work copy, not the live file.
            if (!BookCopy::copy(data.filePath(name), source, &why))
                return failed(dataFolder, QStringLiteral("无法复制帐本 %1，备份没有完成。").arg(name),
                              QStringLiteral("copy %1: %2").arg(name, why));
        }
        entries.append({EntryPrefix + name, source});
    }
    // By name, wherever the books came from.
    std::sort(entries.begin(), entries.end(),
              [](const ZipArchive::Entry &a, const ZipArchive::Entry &b) { return a.name < b.name; });
    progress(5);

    // The partial lives in the target folder, so the final rename stays within one file system.
    const QString partName = work.partial(folder, ArchiveName);
    ZipArchive::WriteOptions zo;
    zo.password = Password;
    zo.level = zipLevel(options.compressChoice);
    zo.comment = CommentPrefix + options.now.toString(Qt::ISODate);
    // Writing maps 0–100 onto 5–90: at 50 percent, 5 + 50*85/100 = 47.
    zo.progress = [&](int p) { progress(5 + p * 85 / 100); };
    QString why;
    int errnum = 0;
    if (!ZipArchive::write(partName, entries, zo, &why, &errnum))
        return failed(dataFolder,
                      QStringLiteral("无法在 %1 写入备份文件%2，原来的备份没有改变。")
                          .arg(QDir::toNativeSeparators(folder), FileError::because(errnum)),
                      why);
    if (options.beforeReadBack)
        options.beforeReadBack(partName);
    // What is not read back is not a backup.
    ZipArchive::ExtractOptions check;
    check.password = Password;
    // Reading back maps onto 90–99 (50 gives 94), leaving 100 for the very end.
    check.progress = [&](int p) { progress(90 + p * 9 / 100); };
    const ZipArchive::Outcome readBack = ZipArchive::extract(partName, check);
    if (readBack.status != ZipArchive::Status::Ok)
        return failed(dataFolder, QStringLiteral("备份文件写入后读回校验失败，原来的备份没有改变。"),
                      QStringLiteral("read back: ") + readBack.detail);

    Result r;
    r.archive = folder + ArchiveName;
    // With kept at 0, no dated copy is made and dated stays empty.
    if (options.kept > 0) {
        r.dated = folder + datedName(options.now);
        // The dated copy is made from the partial before the rename, so both names hold the same
        // read-back archive.
        if (!keepCopy(partName, r.dated, partName + QStringLiteral(".dated"))) {
            // errno is taken at once, before later calls can change it.
            const int e = errno;
            return failed(
                dataFolder,
                QStringLiteral("无法写入 %1，原来的备份没有改变。").arg(QDir::toNativeSeparators(r.dated)),
                QStringLiteral("dated copy %1: %2").arg(r.dated, FileError::technical(e)));
        }
    }
    // rename(2) replaces the old archive in one step.
    if (::rename(QFile::encodeName(partName).constData(), QFile::encodeName(r.archive).constData()) != 0) {
        const int e = errno;
        // A dated copy already made is removed, so a failed replace leaves the previous set of
        // files.
        if (!r.dated.isEmpty())
            QFile::remove(r.dated);
        return failed(dataFolder,
                      QStringLiteral("无法替换 %1%2，原来的备份没有改变。")
                          .arg(QDir::toNativeSeparators(r.archive), FileError::because(e)),
                      QStringLiteral("rename %1: %2").arg(r.archive, FileError::technical(e)));
    }
    const QStringList old = generations(folder);
    // Entries from index kept onward are deleted. With kept 3 and five dated files, the two oldest
    // go; a negative kept counts as 0.
    for (int i = qMax(0, options.kept); i < old.size(); ++i)
        QFile::remove(folder + old.at(i));
    r.ok = true;
    progress(100);
    return r;
}

Backup::Plan Backup::plan(const Database &db)
{
    // Settings needs a non-const Database; plan only reads through it.
    Settings s(const_cast<Database &>(db));
    Plan p;
    p.folder = withSeparator(s.text(QStringLiteral("backuppath")));
    bool ok = false;
    const int level = s.text(QStringLiteral("compresslevel")).trimmed().toInt(&ok);
    // A compresslevel that is not a number gives -1, which zipLevel turns into the deflate
    // default.
    p.compressChoice = ok ? level : -1;
    const QString kept = s.text(KeptKey).trimmed();
    const int k = kept.toInt(&ok);
    // A missing, unparsable or negative backupkeep falls back to DefaultKept (7).
    p.kept = ok && k >= 0 ? k : DefaultKept;
    return p;
}

Backup::Result Backup::run(Database &db, const QString &dataFolder, const QString &folder,
                           const std::function<void(int)> &progress, const QDateTime &now)
{
    const Plan p = plan(db);
    Options o;
    o.dataFolder = dataFolder;
    // The caller's folder is used, not the plan's backuppath; it is stored only after a successful
    // backup.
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
                          r.dated.isEmpty() ? QStringLiteral("备份完成")
                                            : QStringLiteral("备份完成，另存 ") + r.dated);
        });
    return r;
}
