/*
 * Writes, reads and settles the journal that guards the two folder renames of a restore.
 * Writer::begin writes the plan under a ".new" name, syncs it, renames it into place and keeps the
 * descriptor open with an exclusive flock for the whole swap; finish syncs the data folder's
 * parent, deletes the journal and closes. recover opens a journal left behind and takes the same
 * lock without waiting. It checks that the plan names only the data folder, a sibling aside folder
 * and a folder in the work folder, then decides from which folders exist whether to finish the
 * swap, undo it or leave it alone. sweep deletes a half-written ".new" file that no writer still
 * locks.
 */
#include "maintenance/restorejournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "maintenance/workfiles.h"
#include "store/dblog.h"
#include "store/fileerror.h"

namespace {
const QString Unfinished = QStringLiteral(".new"); // the journal while it is written

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString clean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString journalPath(const QString &dataFolder)
{
    return QDir(WorkFiles::folder(dataFolder)).filePath(RestoreJournal::FileName);
}

// Loops because write may take fewer bytes than asked; a call cut off by a signal (EINTR) is
// retried, while an error or a zero-byte write fails the whole.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads by offset with pread from the start, so the descriptor's position does not matter; it
// stops at end of file or at the first error and returns what it has, and decode then rejects a
// short text.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buf[4096];
    for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, bytes.size())) > 0;)
        bytes.append(buf, n);
    return bytes;
}

// Only a directory counts: a plain file at one of the plan's paths is treated as absent.
bool exists(const QString &path)
{
    return QFileInfo(path).isDir();
}

// std::rename, so a move works only within one file system; on failure errno is left for the
// caller's message.
bool move(const QString &from, const QString &to)
{
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

// The work folder is synced after the unlink so the deletion itself reaches the disk; a journal
// that is already gone is not an error.
void removeJournal(const QString &dataFolder)
{
    ::unlink(native(journalPath(dataFolder)).constData());
    WorkFiles::syncPath(WorkFiles::folder(dataFolder));
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

QByteArray RestoreJournal::encode(const Plan &plan)
{
    // Paths cannot hold a line break here: the folders are ours.
    return native(QStringLiteral("dunvell restore 1\ndata=%1\naside=%2\nstaged=%3\nend\n")
                      .arg(plan.data, plan.aside, plan.staged));
}

// For example "dunvell restore 1\ndata=/d\naside=\nstaged=/w/x\nend\n" splits into six lines, the
// last one empty; lines after "end" are ignored, an empty aside passes, and an empty data or
// staged path fails.
bool RestoreJournal::decode(const QByteArray &text, Plan *plan)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 5 || lines.at(0) != "dunvell restore 1" || lines.at(4) != "end")
        return false;
    auto field = [&](int i, const char *key, QString *value) {
        const QByteArray prefix = QByteArray(key) + '=';
        if (!lines.at(i).startsWith(prefix))
            return false;
        *value = QFile::decodeName(lines.at(i).mid(prefix.size()));
        return true;
    };
    return field(1, "data", &plan->data) && field(2, "aside", &plan->aside)
           && field(3, "staged", &plan->staged) && !plan->data.isEmpty() && !plan->staged.isEmpty();
}

RestoreJournal::Writer::Writer(const QString &dataFolder) : dataFolder_(dataFolder) {}

RestoreJournal::Writer::~Writer()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RestoreJournal::Writer::begin(const Plan &plan, int *errnum)
{
    const QString path = journalPath(dataFolder_);
    const QString part = path + Unfinished;
    // errno is saved first because unlink and close may change it; the partial file is removed
    // only once it was opened.
    auto fail = [&](int fd) {
        const int e = errno;
        if (fd >= 0) {
            ::unlink(native(part).constData());
            ::close(fd);
        }
        if (errnum)
            *errnum = e;
        return false;
    };
    // The work folder may not exist yet; 0700 keeps it to the owner.
    if (::mkdir(native(WorkFiles::folder(dataFolder_)).constData(), 0700) != 0 && errno != EEXIST)
        return fail(-1);
    // Written whole under another name: a journal is there complete or not at all.
    ::unlink(native(part).constData());
    const int fd = ::open(native(part).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(-1);
    // The lock is taken before anything is written, so sweep in another process, which only
    // deletes a ".new" file it can lock, leaves this one alone.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeAll(fd, encode(plan)) || ::fsync(fd) != 0)
        return fail(fd);
    // A flock belongs to the open descriptor, so it stays held on the file after it is renamed to
    // the journal name.
    if (std::rename(native(part).constData(), native(path).constData()) != 0)
        return fail(fd);
    // When the rename cannot be made durable, the journal is deleted and false returned, so no
    // swap starts without a journal on disk.
    if (!WorkFiles::syncPath(WorkFiles::folder(dataFolder_))) {
        const int e = errno;
        ::unlink(native(path).constData());
        ::close(fd);
        if (errnum)
            *errnum = e;
        return false;
    }
    // Keeping fd_ open keeps the lock, and recover reports Busy for as long as it is held.
    fd_ = fd;
    return true;
}

void RestoreJournal::Writer::finish()
{
    // Does nothing unless begin succeeded; the closing rmdir removes the work folder only when it
    // is empty.
    if (fd_ < 0)
        return;
    // The renames first, then the journal that speaks of them.
    WorkFiles::syncPath(QFileInfo(clean(dataFolder_)).absolutePath());
    removeJournal(dataFolder_);
    ::close(fd_);
    fd_ = -1;
    ::rmdir(native(WorkFiles::folder(dataFolder_)).constData());
}

RestoreJournal::Recovery RestoreJournal::recover(const QString &dataFolder)
{
    Recovery r;
    const QString path = journalPath(dataFolder);
    // O_NOFOLLOW refuses a symbolic link at the journal path; with no journal the default outcome
    // Nothing is returned.
    const int fd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return r;
    // A live Writer holds the lock, so the file is left untouched.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        r.outcome = Recovery::Outcome::Busy;
        return r;
    }
    Plan plan;
    const bool readable = decode(readAll(fd), &plan);
    const QString data = clean(dataFolder);
    const QString work = WorkFiles::folder(dataFolder);
    // Only our own folders are moved: the data folder, a sibling "-before-
    // restore-" folder and a folder staged in the work folder.
    const bool ours = readable && clean(plan.data) == data && clean(plan.staged).startsWith(work + u'/')
                      && (plan.aside.isEmpty()
                          || (QFileInfo(clean(plan.aside)).absolutePath() == QFileInfo(data).absolutePath()
                              && clean(plan.aside).startsWith(data + QStringLiteral("-before-restore-"))));
    QString detail;
    // For data /home/u/books the aside must be /home/u/books-before-restore-… directly in /home/u.
    // A journal that fails this check or does not decode is deleted without touching any folder.
    if (!ours) {
        detail = QStringLiteral("not a journal of this data folder, removed");
        removeJournal(dataFolder);
        r.outcome = Recovery::Outcome::Nothing;
    } else {
        const bool hasData = exists(data);
        const bool hasAside = !plan.aside.isEmpty() && exists(plan.aside);
        const bool hasStaged = exists(plan.staged);
        r.aside = hasAside ? plan.aside : QString();
        const QString kept =
            hasAside ? QStringLiteral("原来的数据保存在：%1").arg(shown(plan.aside)) : QString();
        // Data and staged are present and the aside is not: the first rename never happened.
        if (hasData && hasStaged && !hasAside) {
            r.outcome = Recovery::Outcome::Undone;
            r.message = QStringLiteral("上次的数据恢复被中断，数据没有改变。");
        } else if (hasData && !hasStaged) {
            r.outcome = Recovery::Outcome::WasDone;
            r.message = QStringLiteral("上次的数据恢复已经完成。") + kept;
        } else if (!hasData && hasStaged) {
            // Data was moved aside but staged was not yet moved in: the second rename is done now.
            if (move(plan.staged, data)) {
                r.outcome = Recovery::Outcome::Finished;
                r.message =
                    QStringLiteral("上次的数据恢复被中断，现在已经完成，数据已恢复为备份中的内容。") + kept;
            } else {
                detail = QStringLiteral("rename staged: ") + FileError::technical(errno);
                r.outcome = Recovery::Outcome::Unclear;
            }
        } else if (!hasData && hasAside) {
            // No data and no staged folder, but the aside: the restored data is lost, so the old
            // data goes back.
            if (move(plan.aside, data)) {
                r.outcome = Recovery::Outcome::PutBack;
                r.aside.clear();
                r.message = QStringLiteral(
                    "上次的数据恢复被中断，恢复的数据已经丢失，原来的数据已经放回数据文件夹。");
            } else {
                detail = QStringLiteral("rename aside back: ") + FileError::technical(errno);
                r.outcome = Recovery::Outcome::Unclear;
            }
        } else if (hasData || hasStaged || hasAside) {
            // Any other mix, for example data, staged and aside all present.
            r.outcome = Recovery::Outcome::Unclear;
        } else {
            // None of the folders is present: the outcome stays Nothing and the journal is still
            // removed.
            detail = QStringLiteral("none of the folders is there");
        }
        if (r.outcome == Recovery::Outcome::Unclear) {
            // A person has to look: the journal stays, and so do the folders.
            r.message = QStringLiteral("上次的数据恢复被中断，无法自动完成。恢复的数据在：%1。%2"
                                       "请不要删除这些文件夹，并请求技术支持协助。")
                            .arg(shown(plan.staged), kept.isEmpty() ? QString() : kept + u'。');
        } else {
            // The renames just made reach the disk before the journal that describes them goes.
            WorkFiles::syncPath(QFileInfo(data).absolutePath());
            removeJournal(dataFolder);
        }
        // The log line records the outcome number (3 for Finished) and which folders were found.
        detail = QStringLiteral("outcome %1 (data %2, aside %3, staged %4)%5")
                     .arg(int(r.outcome))
                     .arg(hasData)
                     .arg(hasAside)
                     .arg(hasStaged)
                     .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
    }
    ::close(fd);
    // Foreign journals are logged too; a missing journal and Busy returned earlier without a log
    // line.
    DbLog::write(data, QStringLiteral("restore journal: ") + detail);
    return r;
}

// Checks existence only, with no lock or decode; a journal still being written under ".new" does
// not count.
bool RestoreJournal::isPending(const QString &dataFolder)
{
    return QFileInfo::exists(journalPath(dataFolder));
}

// Gives the first component of staged relative to the work folder, so work/abc/data yields "abc";
// a staged path outside it (starting with "..") yields empty. It reads at most 64 KiB and takes no
// lock.
QString RestoreJournal::stagedItem(const QString &dataFolder)
{
    QFile f(journalPath(dataFolder));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    Plan plan;
    if (!decode(f.read(64 * 1024), &plan))
        return QString();
    const QString rel = QDir(WorkFiles::folder(dataFolder)).relativeFilePath(clean(plan.staged));
    return rel.startsWith(QStringLiteral("..")) ? QString() : rel.section(u'/', 0, 0);
}

void RestoreJournal::sweep(const QString &dataFolder)
{
    const QString part = journalPath(dataFolder) + Unfinished;
    const int fd = ::open(native(part).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    // The lock fails while the writer still holds the file, which is then left in place.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(native(part).constData());
    ::close(fd);
}
