#include "maintenance/restore.h"

#include <QAtomicInt>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "maintenance/backup.h"
#include "maintenance/bookcopy.h"
#include "store/database.h"
#include "store/datevalue.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/ziparchive.h"

namespace {
const QString Foreign = QStringLiteral("这不是本程序的备份文件，不能恢复。");

QString connectionName()
{
    static QAtomicInt n;
    return QStringLiteral("restore_check_%1").arg(n.fetchAndAddRelaxed(1));
}

// A name under data/ that stays inside it, without the prefix; empty otherwise.
QString insideData(const QString &name)
{
    if (!name.startsWith(Backup::EntryPrefix, Qt::CaseInsensitive))
        return QString();
    const QString rest = QDir::cleanPath(name.mid(Backup::EntryPrefix.size()));
    if (rest.isEmpty() || rest == u"." || rest.startsWith(u'/') || rest.startsWith(QStringLiteral("..")))
        return QString();
    return rest;
}

// integrity_check and the tables a book of this program has.
QString checkBook(const QString &path, const QStringList &tables, Restore::Summary *summary)
{
    Database db(connectionName());
    QString why;
    if (!db.open(path, &why))
        return QStringLiteral("无法打开备份中的数据库：") + why;
    try {
        const Row r = db.selectOne(QStringLiteral("pragma integrity_check"));
        const QString verdict = r.record().isEmpty() ? QString() : r.record().value(0).toString();
        if (verdict != u"ok")
            return QStringLiteral("备份中的数据库 %1 已损坏，不能恢复。").arg(QFileInfo(path).fileName());
        const QStringList present = db.tables();
        for (const QString &t : tables)
            if (!present.contains(t, Qt::CaseInsensitive))
                return Foreign;
        if (summary) {
            summary->companyName = CompanyInfo(db).value(CompanyInfo::Name);
            summary->vouchers = db.selectOne(QStringLiteral("select count(*) as n from customer_lc"))
                                    .integer(QStringLiteral("n"));
            const Row last = db.selectOne(QStringLiteral(
                "select 日期 from customer_lc where datevalue(日期) is not null"
                " order by datevalue(日期) desc limit 1"));
            summary->lastVoucher = parseStoredDate(last.text(QStringLiteral("日期")));
        }
    } catch (const DbError &e) {
        // A file that SQLite reads but that lacks what this program keeps.
        return QStringLiteral("备份中的数据库不能读取：") + e.message();
    }
    return QString();
}
} // namespace

QString Restore::asideFolder(const QString &dataFolder, const QDateTime &when)
{
    QString base = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    return base + QStringLiteral("-before-restore-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

Restore::Staged::Staged(const QString &archive, const QString &dataFolder,
                        const std::function<void(int)> &progress)
    : dataFolder_(QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()))
{
    const ZipArchive::Listing listing = ZipArchive::list(archive);
    if (listing.status == ZipArchive::Status::CannotOpen) {
        error_ = QStringLiteral("无法打开备份文件 %1。").arg(archive);
        return;
    }
    if (listing.status != ZipArchive::Status::Ok) {
        error_ = QStringLiteral("备份文件已损坏，不能恢复：") + listing.error;
        return;
    }
    bool hasMain = false;
    bool hasServer = false;
    QDateTime newest;
    for (const ZipArchive::EntryInfo &e : listing.entries) {
        if (e.directory)
            continue;
        const QString rest = insideData(e.name);
        if (rest.isEmpty() || BookCopy::isCompanionFile(rest)) {
            error_ = Foreign;
            return;
        }
        hasMain = hasMain || rest.compare(Files::MainBook, Qt::CaseInsensitive) == 0;
        hasServer = hasServer || rest.compare(Files::ServerBook, Qt::CaseInsensitive) == 0;
        if (e.modified.isValid() && (!newest.isValid() || e.modified > newest))
            newest = e.modified;
    }
    if (!hasMain || !hasServer) {
        error_ = Foreign;
        return;
    }
    if (listing.comment.startsWith(Backup::CommentPrefix))
        summary_.archived = QDateTime::fromString(listing.comment.mid(Backup::CommentPrefix.size()),
                                                  Qt::ISODate);
    if (!summary_.archived.isValid())
        summary_.archived = newest.isValid() ? newest : QFileInfo(archive).lastModified();

    // Beside the data folder, so that putting it in place is a rename.
    const QString parent = QFileInfo(dataFolder_).absolutePath();
    staging_ = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/.restore-XXXXXX"));
    if (!staging_->isValid()) {
        error_ = QStringLiteral("无法在 %1 建立临时目录：%2").arg(parent, staging_->errorString());
        return;
    }
    const QDir stage(staging_->path());
    QString why;
    const ZipArchive::Status s = ZipArchive::extract(
        archive, Backup::Password,
        [&](const QString &name) {
            const QString rest = insideData(name);
            return rest.isEmpty() ? QString() : stage.filePath(rest);
        },
        &why, progress);
    switch (s) {
    case ZipArchive::Status::Ok:
        break;
    case ZipArchive::Status::WrongPassword:
        error_ = QStringLiteral("备份文件的密码不对，这不是本程序的备份文件，不能恢复。");
        return;
    case ZipArchive::Status::WriteFailed:
        error_ = QStringLiteral("无法解开备份文件：") + why;
        return;
    default:
        error_ = QStringLiteral("备份文件已损坏，不能恢复：") + why;
        return;
    }
    for (QDirIterator it(stage.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const QString rel = stage.relativeFilePath(path);
        QStringList tables;
        Summary *summary = nullptr;
        if (rel == Files::MainBook) {
            tables = {QStringLiteral("setting"), QStringLiteral("customer_coinfo"),
                      QStringLiteral("customer_members"), QStringLiteral("customer_qx"),
                      QStringLiteral("customer_kjkm"), QStringLiteral("customer_lc")};
            summary = &summary_;
        } else if (rel == Files::ServerBook) {
            tables = {QStringLiteral("prod_class")};
        } else if (!BookCopy::isBook(path)) {
            continue;
        }
        if (!BookCopy::isBook(path)) {
            error_ = Foreign;
            return;
        }
        const QString bad = checkBook(path, tables, summary);
        if (!bad.isEmpty()) {
            error_ = bad;
            return;
        }
    }
    // Program resources an archive may lack come from the current folder.
    const QDir current(dataFolder_);
    for (const QString &name : current.entryList(QDir::Files | QDir::Hidden)) {
        if (BookCopy::isCompanionFile(name) || stage.exists(name)
            || BookCopy::isBook(current.filePath(name)))
            continue;
        QFile::copy(current.filePath(name), stage.filePath(name));
    }
}

Restore::Staged::~Staged() = default;

QString Restore::Staged::mainBook() const
{
    return staging_ ? QDir(staging_->path()).filePath(Files::MainBook) : QString();
}

QString Restore::Staged::apply(QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    if (!ok() || applied_)
        return fail(error_.isEmpty() ? QStringLiteral("已经恢复过") : error_);
    const QString aside = asideFolder(dataFolder_, QDateTime::currentDateTime());
    const QByteArray data = QFile::encodeName(dataFolder_);
    const QByteArray asideName = QFile::encodeName(aside);
    const QByteArray staged = QFile::encodeName(staging_->path());
    const bool hadData = QFileInfo::exists(dataFolder_);
    if (hadData && std::rename(data.constData(), asideName.constData()) != 0)
        return fail(QStringLiteral("无法移开原来的数据目录：%1").arg(QString::fromLocal8Bit(strerror(errno))));
    if (std::rename(staged.constData(), data.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        if (hadData)
            std::rename(asideName.constData(), data.constData());
        return fail(QStringLiteral("无法放入恢复的数据：%1").arg(why));
    }
    // QTemporaryDir made it private; it is the data folder now.
    QFile::setPermissions(dataFolder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           | QFile::ReadGroup | QFile::ExeGroup
                                           | QFile::ReadOther | QFile::ExeOther);
    staging_->setAutoRemove(false);
    applied_ = true;
    return hadData ? aside : QString();
}
