/*
 * Wraps libzip to write, list and unpack zip archives, and turns its error codes into the Status
 * values of the header. extractAll and the short extract overload both fill ExtractOptions and
 * hand them to the options-based extract, which does the work. It first sums the declared sizes
 * against the limit, then streams each file entry through a 64 KiB buffer into the path target()
 * gives, checking the declared size, the limit and write errors as it goes. write builds a fresh
 * archive from a list of entries and removes the partial file on any failure; createFromFolder
 * only gathers the entries for it. list opens the archive read-only with consistency checks and
 * reports each entry's stat fields.
 */
#include "store/ziparchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

namespace {

void fail(QString *error, const QString &text)
{
    // Callers may pass a null error pointer when they do not want the text.
    if (error)
        *error = text;
}

QString entryName(const char *raw)
{
    QString name = QString::fromUtf8(raw);
    // Backslashes become slashes, so the trailing-slash directory test and the cleanPath check in
    // extractAll treat both separators alike.
    name.replace(u'\\', u'/');
    return name;
}

void reportProgress(zip_t *, double done, void *state)
{
    // libzip passes back the state pointer given at registration, here the address of the
    // std::function copy in write. done runs from 0.0 to 1.0 and is rounded to a whole percent, so
    // 0.736 gives 74.
    const auto *fn = static_cast<const std::function<void(int)> *>(state);
    if (fn && *fn)
        (*fn)(qBound(0, int(done * 100.0 + 0.5), 100));
}

} // namespace

bool ZipArchive::extractAll(const QString &archive, const QString &password, const QString &folder,
                            QString *error, qint64 limit)
{
    const QDir dest(folder);
    ExtractOptions o;
    o.password = password;
    o.limit = limit;
    // The lambda captures dest by reference; it is only called inside the extract call below,
    // while dest still lives.
    o.target = [&dest](const QString &name) {
        const QString clean = QDir::cleanPath(name);
        // Never write outside the destination.
        if (clean.startsWith(u'/') || clean.startsWith(QStringLiteral("..")))
            return QString();
        return dest.filePath(clean);
    };
    const Outcome out = extract(archive, o);
    // The detail is copied even on success, when it is empty, so the caller's error string is
    // cleared.
    fail(error, out.detail);
    return out.status == Status::Ok;
}

bool ZipArchive::createFromFolder(const QString &archive, const QString &password, const QString &folder,
                                  QString *error)
{
    const QDir base(folder);
    QList<Entry> entries;
    // Only files are listed, so empty subfolders do not appear in the archive.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Names are relative to folder, so folder/sub/a.txt is stored as sub/a.txt.
        entries.append({base.relativeFilePath(path), path});
    }
    WriteOptions options;
    options.password = password;
    return write(archive, entries, options, error);
}

bool ZipArchive::write(const QString &archive, const QList<Entry> &entries, const WriteOptions &options,
                       QString *error, int *errnum)
{
    if (errnum)
        *errnum = 0;
    // Removing the file first and opening with ZIP_TRUNCATE both make the result hold only the
    // given entries.
    QFile::remove(archive);
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        // errno is saved at once, before later calls can overwrite it.
        const int e = errno;
        fail(error, QStringLiteral("cannot create %1: %2").arg(archive, QString::fromLocal8Bit(strerror(e))));
        if (errnum)
            *errnum = e;
        return false;
    }
    const QByteArray pw = options.password.toUtf8();
    bool ok = true;
    QString why;
    for (const Entry &e : entries) {
        // Start 0 and length -1 take the whole file. libzip reads the file when zip_close writes
        // the archive, so an unreadable file can also surface there.
        zip_source_t *src = zip_source_file(za, QFile::encodeName(e.sourcePath).constData(), 0, -1);
        if (!src) {
            why = QStringLiteral("cannot read %1: %2").arg(e.sourcePath, QString::fromUtf8(zip_strerror(za)));
            ok = false;
            break;
        }
        const QByteArray name = e.name.toUtf8();
        // ZIP_FL_OVERWRITE lets a later entry with the same name replace an earlier one instead of
        // failing.
        const zip_int64_t idx = zip_file_add(za, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            // When zip_file_add fails, the archive has not taken ownership of the source, so it is
            // freed here.
            zip_source_free(src);
            ok = false;
            break;
        }
        const zip_uint64_t i = zip_uint64_t(idx);
        // Level 0 stores the entry; any other level is clamped to 0..9 for deflate. The default -1
        // becomes 0, libzip's default level, and 12 becomes 9.
        const int rc =
            options.level == 0
                ? zip_set_file_compression(za, i, ZIP_CM_STORE, 0)
                : zip_set_file_compression(za, i, ZIP_CM_DEFLATE, zip_uint32_t(qBound(0, options.level, 9)));
        if (rc < 0) {
            ok = false;
            break;
        }
        if (!options.password.isEmpty()
            && zip_file_set_encryption(za, i, ZIP_EM_TRAD_PKWARE, pw.constData()) < 0) {
            ok = false;
            break;
        }
    }
    if (ok && !options.comment.isEmpty()) {
        const QByteArray c = options.comment.toUtf8();
        // The comment length is a 16-bit field, so longer text is cut at 65535 bytes.
        zip_set_archive_comment(za, c.constData(), zip_uint16_t(qMin(c.size(), qsizetype(65535))));
    }
    // A local copy keeps the pointer handed to libzip valid until zip_close returns, which is when
    // the progress reports happen.
    std::function<void(int)> progress = options.progress;
    if (ok && progress)
        zip_register_progress_callback_with_state(za, 0.01, reportProgress, nullptr, &progress);
    if (ok && zip_close(za) == 0)
        return true;
    // why holds the more specific message when a source file could not be opened; otherwise
    // libzip's last error text is used.
    fail(error,
         why.isEmpty() ? QStringLiteral("%1: %2").arg(archive, QString::fromUtf8(zip_strerror(za))) : why);
    zip_error_t *ze = zip_get_error(za);
    // Only system-level errors carry an errno; libzip's own errors leave errnum at 0.
    if (errnum && zip_error_system_type(ze) == ZIP_ET_SYS)
        *errnum = zip_error_code_system(ze);
    // zip_discard frees the handle without writing; the removal then drops any partial file.
    zip_discard(za);
    QFile::remove(archive);
    return false;
}

ZipArchive::Listing ZipArchive::list(const QString &archive)
{
    Listing result;
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on opening, so a damaged archive
    // already fails here.
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        // Open, not-found and read errors count as CannotOpen; every other open error is taken as
        // a damaged archive.
        result.status = code == ZIP_ER_OPEN || code == ZIP_ER_NOENT || code == ZIP_ER_READ
                            ? Status::CannotOpen
                            : Status::Damaged;
        result.error = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return result;
    }
    int len = 0;
    // ZIP_FL_ENC_GUESS has libzip guess the comment's encoding and hand it back as UTF-8.
    if (const char *c = zip_get_archive_comment(za, &len, ZIP_FL_ENC_GUESS))
        result.comment = QString::fromUtf8(c, len);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Entries that cannot be stat'ed or carry no name are left out without notice.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        EntryInfo e;
        e.name = entryName(st.name);
        e.directory = e.name.endsWith(u'/');
        if (st.valid & ZIP_STAT_SIZE)
            e.size = qint64(st.size);
        if (st.valid & ZIP_STAT_MTIME)
            e.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        // An entry counts as encrypted only when libzip reports its method and that method is not
        // ZIP_EM_NONE.
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        result.entries.append(e);
    }
    zip_discard(za);
    result.status = Status::Ok;
    return result;
}

qint64 ZipArchive::Listing::total() const
{
    // Entries whose size was not reported add 0.
    qint64 sum = 0;
    for (const EntryInfo &e : entries)
        sum += e.size;
    return sum;
}

ZipArchive::Status ZipArchive::extract(const QString &archive, const QString &password,
                                       const std::function<QString(const QString &)> &target, QString *error,
                                       const std::function<void(int)> &progress)
{
    ExtractOptions o;
    o.password = password;
    o.target = target;
    o.progress = progress;
    const Outcome out = extract(archive, o);
    // The error string is written only on failure, unlike extractAll, which always overwrites it.
    if (out.status != Status::Ok)
        fail(error, out.detail);
    return out.status;
}

ZipArchive::Outcome ZipArchive::extract(const QString &archive, const ExtractOptions &options)
{
    Outcome result;
    // stop records a failure, and the loops below test result.status to end early. errnum stays 0
    // unless a system error is given.
    auto stop = [&](Status status, const QString &detail, int errnum = 0) {
        result.status = status;
        result.detail = detail;
        result.errnum = errnum;
    };
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        // Unlike in list, a ZIP_ER_READ here counts as Damaged.
        stop(code == ZIP_ER_OPEN || code == ZIP_ER_NOENT ? Status::CannotOpen : Status::Damaged,
             QStringLiteral("cannot open %1: %2").arg(archive, QString::fromUtf8(zip_error_strerror(&ze))));
        zip_error_fini(&ze);
        return result;
    }
    const QByteArray pw = options.password.toUtf8();
    // The default password applies to every entry opened later. Without one, encrypted entries
    // fail to open with a no-password error.
    if (!options.password.isEmpty())
        zip_set_default_password(za, pw.constData());
    const zip_int64_t n = zip_get_num_entries(za, 0);
    qint64 total = 0;
    // The sizes are summed before anything is written, so an archive whose headers claim too much
    // is refused with no file touched. Each size is capped at 2^62 so that a huge declared size
    // does not turn negative in the cast.
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
    }
    // A limit of -1 turns off both this check and the running one below.
    if (options.limit >= 0 && total > options.limit) {
        zip_discard(za);
        stop(Status::TooLarge, QStringLiteral("%1: entries claim %2 bytes, limit %3")
                                   .arg(archive)
                                   .arg(total)
                                   .arg(options.limit));
        return result;
    }
    qint64 done = 0;
    int lastPercent = -1;
    for (zip_int64_t i = 0; i < n && result.status == Status::Ok; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        const QString name = entryName(st.name);
        // Directory entries are skipped; folders come from the mkpath of each file's parent.
        if (name.endsWith(u'/'))
            continue;
        // -1 marks an unknown size, which turns off the per-entry overrun check.
        const qint64 declared = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        const QString path = options.target ? options.target(name) : QString();
        zip_file_t *zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf) {
            // A missing or wrong password maps to WrongPassword; any other failure to open counts
            // as Damaged.
            const int ze = zip_error_code_zip(zip_get_error(za));
            stop(ze == ZIP_ER_WRONGPASSWD || ze == ZIP_ER_NOPASSWD ? Status::WrongPassword : Status::Damaged,
                 QStringLiteral("cannot open entry %1: %2").arg(name, QString::fromUtf8(zip_strerror(za))));
            break;
        }
        int out = -1;
        if (!path.isEmpty()) {
            // Parent folders are made as needed; if mkpath fails, it shows up as the open failure
            // below.
            QDir().mkpath(QFileInfo(path).absolutePath());
            // O_TRUNC replaces an existing file. O_CLOEXEC keeps the descriptor out of child
            // processes. Mode 0644 is still subject to the umask.
            out = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (out < 0) {
                const int e = errno;
                // The entry is closed before stopping, so only za is left to discard after the
                // loop.
                zip_fclose(zf);
                stop(Status::WriteFailed,
                     QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(e))), e);
                break;
            }
        }
        char buf[65536];
        zip_int64_t got = 0;
        qint64 entryDone = 0;
        // Reading continues even when out is -1, so a check-only entry is still fully decompressed
        // and its CRC verified.
        while (result.status == Status::Ok && (got = zip_fread(zf, buf, sizeof buf)) > 0) {
            entryDone += got;
            done += got;
            // A header that lies about the size must not let more through.
            if (declared >= 0 && entryDone > declared) {
                stop(Status::Damaged, QStringLiteral("entry %1 yields more than its declared %2 bytes")
                                          .arg(name)
                                          .arg(declared));
                break;
            }
            // The check comes before the buffer is written, so no byte past the limit reaches the
            // disk. With limit 100000 and reads of 65536, the second read (done 131072) stops
            // before its write.
            if (options.limit >= 0 && done > options.limit) {
                stop(Status::TooLarge,
                     QStringLiteral("%1: more than %2 bytes unpacked").arg(archive).arg(options.limit));
                break;
            }
            // The loop repeats on partial writes and retries on EINTR. A write that returns 0 is
            // reported as ENOSPC.
            for (qint64 written = 0; out >= 0 && written < got;) {
                const ssize_t w = ::write(out, buf + written, size_t(got - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    const int e = w < 0 ? errno : ENOSPC;
                    stop(Status::WriteFailed,
                         QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(e))),
                         e);
                    // This break leaves only the write loop; result.status is no longer Ok, so the
                    // outer while ends too.
                    break;
                }
                written += w;
            }
            // The percentage is taken of the declared total, so 30000 of 120000 gives 25, and a
            // total of 0 gives 100. A value equal to the last one reported is not sent again.
            const int percent = total > 0 ? int(qMin<qint64>(done * 100 / total, 100)) : 100;
            if (options.progress && percent != lastPercent)
                options.progress(lastPercent = percent);
        }
        // A read error after an earlier stop is ignored, which keeps the first cause.
        if (got < 0 && result.status == Status::Ok) {
            // A wrong password that passes the one-byte check ends in a CRC error.
            const int ze = zip_error_code_zip(zip_file_get_error(zf));
            stop(ze == ZIP_ER_CRC && !options.password.isEmpty() ? Status::WrongPassword : Status::Damaged,
                 QStringLiteral("cannot unpack %1: %2").arg(name, QString::fromUtf8(zip_file_strerror(zf))));
        }
        zip_fclose(zf);
        // close can report a delayed write error. It is recorded only when nothing failed before,
        // and the descriptor is closed either way.
        if (out >= 0 && ::close(out) != 0 && result.status == Status::Ok) {
            const int e = errno;
            stop(Status::WriteFailed,
                 QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(e))), e);
        }
    }
    // The archive was opened read-only, so discarding it loses nothing.
    zip_discard(za);
    return result;
}
