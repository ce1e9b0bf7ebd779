/*
 * Restores a data folder from a backup archive in two stages. Staged's constructor only validates
 * and prepares. It checks the listing, makes a work item beside the folder, checks free space,
 * unpacks the wanted entries, checks both books with SQLite and copies in the resources the
 * archive lacks. Any refusal stores the user's sentence in error_, logs the detail and stops
 * there. apply then puts the result in place: for an SQLite book by renaming the current folder
 * aside and the staged one in under a restore journal; for a PostgreSQL book by copying the
 * server's book aside and replacing its contents from the staged folder.
 */
#include "maintenance/restore.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <cerrno>
#include <cstdio>

#include "maintenance/backup.h"
#include "maintenance/bookcopy.h"
#include "maintenance/restorejournal.h"
#include "maintenance/workfiles.h"
#include "store/booklocation.h"
#include "store/booktransfer.h"
#include "store/database.h"
#include "store/datevalue.h"
#include "store/dblog.h"
#include "store/fileerror.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/ziparchive.h"

namespace {
// The sentence for every archive that does not look like one of this program's backups.
const QString Foreign = QStringLiteral("这不是本程序的备份文件，不能恢复。");

QString connectionName()
{
    // A fresh name for each check, so checks never share a connection name.
    static QAtomicInt n;
    return QStringLiteral("restore_check_%1").arg(n.fetchAndAddRelaxed(1));
}

// A name under data/ that stays inside it, without the prefix; empty otherwise.
QString insideData(const QString &name)
{
    // Example: prefix + "a/../b.dat" gives "b.dat"; prefix + "../x" cleans to "../x" and is
    // refused. Any name starting with ".." is refused, "..x" included.
    if (!name.startsWith(Backup::EntryPrefix))
        return QString();
    const QString rest = QDir::cleanPath(name.mid(Backup::EntryPrefix.size()));
    if (rest.isEmpty() || rest == u"." || rest.startsWith(u'/') || rest.startsWith(QStringLiteral("..")))
        return QString();
    return rest;
}

// integrity_check and the tables a book of this program has; the sentence
// for the user, the technical text in detail.
QString checkBook(const QString &path, const QStringList &tables, Restore::Summary *summary, QString *detail)
{
    // Each check opens its own connection to the unpacked file, away from the live book.
    Database db(connectionName());
    if (!db.open(path, detail))
        return QStringLiteral("无法打开备份中的数据库 %1，不能恢复。").arg(QFileInfo(path).fileName());
    try {
        const Row r = db.selectOne(QStringLiteral("pragma integrity_check"));
        // No result row counts as not ok, like any verdict other than "ok".
        const QString verdict = r.record().isEmpty() ? QString() : r.record().value(0).toString();
        if (verdict != u"ok") {
            *detail = QStringLiteral("integrity_check: ") + verdict;
            return QStringLiteral("备份中的数据库 %1 已损坏，不能恢复。").arg(QFileInfo(path).fileName());
        }
        const QStringList present = db.tables();
        // Names are compared case-insensitively; the first missing table makes the file foreign.
        for (const QString &t : tables)
            if (!present.contains(t, Qt::CaseInsensitive)) {
                *detail = QStringLiteral("no table ") + t;
                return Foreign;
            }
        // Counts and dates are read only for the main book, whose summary is shown to the user.
        if (summary) {
            summary->companyName = CompanyInfo(db).value(CompanyInfo::Name);
            summary->vouchers = db.selectOne(QStringLiteral("select count(*) as n from customer_lc"))
                                    .integer(QStringLiteral("n"));
            const Row last =
                db.selectOne(QStringLiteral("select 日期 from customer_lc where datevalue(日期) is not null"
                                            " order by datevalue(日期) desc limit 1"));
            summary->lastVoucher = parseStoredDate(last.text(QStringLiteral("日期")));
        }
    } catch (const DbError &e) {
        // A file that SQLite reads but that lacks what this program keeps.
        *detail = e.message();
        return QStringLiteral("备份中的数据库 %1 不能读取，不能恢复。").arg(QFileInfo(path).fileName());
    }
    // An empty string means the book passed every check.
    return QString();
}
} // namespace

// Beside the data folder, never inside it: "…/data" becomes "…/data-before-restore-" plus the time
// stamp to the second.
QString Restore::asideFolder(const QString &dataFolder, const QDateTime &when)
{
    QString base = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    return base + QStringLiteral("-before-restore-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

Restore::Staged::Staged(const QString &archive, const QString &dataFolder,
                        const std::function<void(int)> &progress, const Limits &limits)
    : dataFolder_(QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()))
{
    // The constructor returns right after each refusal, so error_ holds the first reason found.
    auto refuse = [&](const QString &sentence, const QString &detail) {
        error_ = sentence;
        DbLog::write(dataFolder_, QStringLiteral("restore %1: %2").arg(archive, detail));
    };
    const ZipArchive::Listing listing = ZipArchive::list(archive);
    if (listing.status == ZipArchive::Status::CannotOpen) {
        refuse(QStringLiteral("无法打开备份文件 %1。").arg(QDir::toNativeSeparators(archive)), listing.error);
        return;
    }
    if (listing.status != ZipArchive::Status::Ok) {
        refuse(QStringLiteral("备份文件已损坏或者不是本程序的备份文件，不能恢复。"), listing.error);
        return;
    }
    QSet<QString> wanted;
    QSet<QString> seen;
    QStringList skipped;
    qint64 wantedSize = 0;
    QDateTime newest;
    for (const ZipArchive::EntryInfo &e : listing.entries) {
        if (e.directory)
            continue;
        const QString rest = insideData(e.name);
        // A single bad, companion or duplicate entry refuses the whole archive rather than being
        // skipped.
        if (rest.isEmpty() || BookCopy::isCompanionFile(rest) || seen.contains(rest)) {
            refuse(Foreign, QStringLiteral("entry ") + e.name);
            return;
        }
        seen.insert(rest);
        // Earlier versions archived the lock, the log and whatever lay in
        // the data folder: those stay in the archive.
        if (!Backup::isArchived(rest)) {
            skipped << e.name;
            continue;
        }
        wanted.insert(rest);
        wantedSize += e.size;
        if (e.modified.isValid() && (!newest.isValid() || e.modified > newest))
            newest = e.modified;
    }
    if (!skipped.isEmpty())
        DbLog::write(dataFolder_,
                     QStringLiteral("restore %1: not unpacked: %2").arg(archive, skipped.join(u' ')));
    // Both books must be in the archive; resources alone are not a backup.
    if (!wanted.contains(Files::MainBook) || !wanted.contains(Files::ServerBook)) {
        refuse(Foreign, QStringLiteral("no data.dat or sdata.dat"));
        return;
    }
    const qint64 archiveSize = QFileInfo(archive).size();
    // Example: a 10 MB archive with a ratio of 20 allows 200 MB unpacked, unless the floor is
    // higher.
    const qint64 allowed = qMax(limits.floor, archiveSize * limits.ratio);
    if (listing.total() > allowed) {
        refuse(
            QStringLiteral("备份文件解开后的大小（%1 MB）与备份文件本身（%2 MB）不相称，"
                           "这不是本程序做的备份，不能恢复。")
                .arg(listing.total() >> 20)
                .arg((archiveSize + (1 << 20) - 1) >> 20),
            QStringLiteral("entries claim %1 bytes, archive %2 bytes").arg(listing.total()).arg(archiveSize));
        return;
    }
    // The time shown comes from the archive comment, else the newest entry, else the archive
    // file's own modification time.
    if (listing.comment.startsWith(Backup::CommentPrefix))
        summary_.archived =
            QDateTime::fromString(listing.comment.mid(Backup::CommentPrefix.size()), Qt::ISODate);
    if (!summary_.archived.isValid())
        summary_.archived = newest.isValid() ? newest : QFileInfo(archive).lastModified();

    // In the work folder beside the data folder, so that putting it in place
    // is a rename.
    work_ = std::make_unique<WorkFiles::Item>(dataFolder_, QStringLiteral("restore"));
    // The work item also holds the unpacked files, so all of them stay on the data folder's disk.
    if (!work_->isValid()) {
        refuse(QStringLiteral("无法建立工作文件夹 %1%2，不能恢复。")
                   .arg(QDir::toNativeSeparators(WorkFiles::folder(dataFolder_)),
                        FileError::because(work_->errnum())),
               QStringLiteral("work folder: ") + FileError::technical(work_->errnum()));
        return;
    }
    staged_ = work_->filePath(QStringLiteral("data"));
    const QDir stage(staged_);
    if (!QDir().mkpath(staged_)) {
        refuse(QStringLiteral("无法建立工作文件夹 %1，不能恢复。").arg(QDir::toNativeSeparators(staged_)),
               QStringLiteral("mkdir ") + staged_);
        return;
    }
    // Program resources an archive lacks come from the current folder.
    const QDir current(dataFolder_);
    QStringList resources;
    // Room for the wanted entries, 1 MiB to spare, and each resource copied below.
    qint64 needed = wantedSize + (qint64(1) << 20);
    for (const QString &name : current.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        // Resources are files the program archives that are neither a book nor in the archive.
        if (Backup::isArchived(name) && !Backup::isBookName(name) && !wanted.contains(name)) {
            resources << name;
            needed += QFileInfo(current.filePath(name)).size();
        }
    }
    // A negative free size means it is unknown, which does not refuse the restore.
    const qint64 free = limits.freeSpace ? limits.freeSpace(staged_) : QStorageInfo(staged_).bytesAvailable();
    if (free >= 0 && free < needed) {
        refuse(QStringLiteral("磁盘空间不足：恢复需要 %1 MB，%2 所在的磁盘只有 %3 MB。请清理磁盘空间后再试。")
                   .arg((needed + (1 << 20) - 1) >> 20)
                   .arg(QDir::toNativeSeparators(QFileInfo(dataFolder_).absolutePath()))
                   .arg(free >> 20),
               QStringLiteral("needs %1 bytes, %2 free").arg(needed).arg(free));
        return;
    }

    ZipArchive::ExtractOptions unpack;
    unpack.password = Backup::Password;
    // The same limit as the listing check also bounds the actual unpacked bytes, whatever sizes
    // the entries claim.
    unpack.limit = allowed;
    unpack.progress = progress;
    unpack.target = [&](const QString &name) {
        const QString rest = insideData(name);
        // Unwanted entries get an empty path, so only wanted ones have a place in the stage.
        return wanted.contains(rest) ? stage.filePath(rest) : QString();
    };
    const ZipArchive::Outcome out = ZipArchive::extract(archive, unpack);
    switch (out.status) {
    case ZipArchive::Status::Ok: break;
    case ZipArchive::Status::WrongPassword:
        refuse(QStringLiteral("备份文件的密码不对，这不是本程序的备份文件，不能恢复。"), out.detail);
        return;
    case ZipArchive::Status::WriteFailed:
        refuse(QStringLiteral("无法解开备份文件%1，不能恢复。").arg(FileError::because(out.errnum)),
               out.detail);
        return;
    case ZipArchive::Status::TooLarge:
        refuse(QStringLiteral("备份文件解开后的大小与备份文件本身不相称，这不是本程序做的备份，不能恢复。"),
               out.detail);
        return;
    default: refuse(QStringLiteral("备份文件已损坏，不能恢复。"), out.detail); return;
    }
    // Checked only after unpacking: the SQLite file signature, then integrity and the required
    // tables.
    for (const QString &name : {Files::MainBook, Files::ServerBook}) {
        const QString path = stage.filePath(name);
        if (!BookCopy::isBook(path)) {
            refuse(Foreign, name + QStringLiteral(" is not an SQLite file"));
            return;
        }
        const bool main = name == Files::MainBook;
        const QStringList tables =
            main ? QStringList{QStringLiteral("setting"),          QStringLiteral("customer_coinfo"),
                               QStringLiteral("customer_members"), QStringLiteral("customer_qx"),
                               QStringLiteral("customer_kjkm"),    QStringLiteral("customer_lc")}
                 : QStringList{QStringLiteral("prod_class")};
        QString detail;
        const QString bad = checkBook(path, tables, main ? &summary_ : nullptr, &detail);
        if (!bad.isEmpty()) {
            refuse(bad, detail);
            return;
        }
    }
    // Resources are copied last, so an archive refused above copies none.
    for (const QString &name : std::as_const(resources)) {
        if (!QFile::copy(current.filePath(name), stage.filePath(name))) {
            refuse(QStringLiteral("无法复制 %1，不能恢复。").arg(name), QStringLiteral("copy ") + name);
            return;
        }
    }
}

Restore::Staged::~Staged() = default;

QString Restore::Staged::mainBook() const
{
    return staged_.isEmpty() ? QString() : QDir(staged_).filePath(Files::MainBook);
}

QString Restore::Staged::apply(QString *error)
{
    auto fail = [&](const QString &why, const QString &detail) {
        DbLog::write(dataFolder_, QStringLiteral("restore apply: ") + detail);
        if (error)
            *error = why;
        return QString();
    };
    // apply works once: a failed staging, a second call or a missing work item all return empty
    // with an error.
    if (!ok() || applied_ || !work_) {
        if (error)
            *error = error_.isEmpty() ? QStringLiteral("已经恢复过") : error_;
        return QString();
    }
    PgConnection server;
    QString where;
    // Where the live book is decides the path; the SQLite path goes on below.
    switch (BookLocation::of(dataFolder_, &server, &where)) {
    case BookLocation::Kind::Sqlite: break;
    case BookLocation::Kind::Postgres: return applyToServer(server, error);
    case BookLocation::Kind::Invalid:
        return fail(QStringLiteral("无法读取帐本位置，数据没有改变：") + where,
                    QStringLiteral("location: ") + where);
    }
    // Without a current folder there is nothing to move aside, and the returned path is empty.
    const bool hadData = QFileInfo::exists(dataFolder_);
    QString aside;
    if (hadData) {
        // A second restore within the same second must not meet the first one's.
        const QString base = asideFolder(dataFolder_, QDateTime::currentDateTime());
        aside = base;
        // Suffixes -2, -3 … keep a second restore in the same second from meeting the first one's
        // folder.
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = base + QStringLiteral("-%1").arg(n);
    }
    const QByteArray data = QFile::encodeName(dataFolder_);
    const QByteArray asideName = QFile::encodeName(aside);
    const QByteArray staged = QFile::encodeName(staged_);
    RestoreJournal::Writer journal(dataFolder_);
    int errnum = 0;
    // The journal is written before the first rename and finished after the last, so it covers the
    // moment between them.
    if (!journal.begin({dataFolder_, aside, staged_}, &errnum))
        return fail(QStringLiteral("无法记录恢复的步骤%1，数据没有改变。").arg(FileError::because(errnum)),
                    QStringLiteral("journal: ") + FileError::technical(errnum));
    // The first rename moves the current folder aside; if it fails, nothing has moved.
    if (hadData && std::rename(data.constData(), asideName.constData()) != 0) {
        const int e = errno;
        journal.finish();
        return fail(QStringLiteral("无法移开原来的数据目录%1，数据没有改变。").arg(FileError::because(e)),
                    QStringLiteral("rename data aside: ") + FileError::technical(e));
    }
    // On failure here the aside folder is renamed back before the error returns.
    if (std::rename(staged.constData(), data.constData()) != 0) {
        const int e = errno;
        if (hadData)
            std::rename(asideName.constData(), data.constData());
        journal.finish();
        return fail(QStringLiteral("无法放入恢复的数据%1，数据没有改变。").arg(FileError::because(e)),
                    QStringLiteral("rename staged in: ") + FileError::technical(e));
    }
    journal.finish();
    applied_ = true;
    work_.reset();
    // The aside path on success, empty when there was no folder before; failures also return empty
    // but set error.
    return aside;
}

QString Restore::Staged::applyToServer(const PgConnection &server, QString *error)
{
    auto fail = [&](const QString &why, const QString &detail) {
        DbLog::write(dataFolder_, QStringLiteral("restore apply: ") + detail);
        if (error)
            *error = why;
        return QString();
    };
    // The book as it is now, as an SQLite book in the work item until all
    // is done: a restore killed meanwhile leaves no half copy behind.
    const QString copy = work_->filePath(QStringLiteral("aside"));
    BookTransfer::Place from;
    from.pg = server;
    BookTransfer::Place to;
    to.folder = copy;
    QString why;
    if (!BookTransfer::copy(from, to, &why))
        return fail(QStringLiteral("无法保存服务器 %1 上现在的帐本，数据没有改变。").arg(server.describe()),
                    QStringLiteral("copy aside: ") + why);
    const QDir data(dataFolder_);
    const QDir stage(staged_);
    // Resources go with the saved copy, so the aside folder is complete on its own.
    for (const QString &name : data.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (Backup::isArchived(name) && !Backup::isBookName(name))
            QFile::copy(data.filePath(name), QDir(copy).filePath(name));

    BookTransfer::Place restored;
    restored.folder = staged_;
    // Only this step changes the server; a failure before it leaves the book as it was.
    if (!BookTransfer::replace(restored, server, &why))
        return fail(QStringLiteral("无法把备份写入服务器 %1 上的帐本，数据没有改变。").arg(server.describe()),
                    QStringLiteral("replace: ") + why);

    // The book is restored; the copy of the old one goes beside the folder.
    const QString base = asideFolder(dataFolder_, QDateTime::currentDateTime());
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    // A failed rename is only logged: the book is already restored, and the empty return tells
    // that no aside copy was kept.
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(aside).constData()) != 0) {
        const int e = errno;
        DbLog::write(dataFolder_, QStringLiteral("restore apply: keep aside: ") + FileError::technical(e));
        aside.clear();
    }
    // The archive's resources replace the folder's, each in one rename.
    for (const QString &name : stage.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!Backup::isArchived(name) || Backup::isBookName(name))
            continue;
        if (std::rename(QFile::encodeName(stage.filePath(name)).constData(),
                        QFile::encodeName(data.filePath(name)).constData())
            != 0) {
            const int e = errno;
            DbLog::write(dataFolder_,
                         QStringLiteral("restore apply: resource %1: %2").arg(name, FileError::technical(e)));
        }
    }
    // Marked applied even if some resources failed, since the book itself is in place.
    applied_ = true;
    work_.reset();
    return aside;
}
