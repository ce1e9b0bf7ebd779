#include "store/ziparchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace {

void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool ZipArchive::extractAll(const QString &archive, const QString &password,
                            const QString &folder, QString *error)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!za) {
        fail(error, QStringLiteral("无法打开 %1").arg(archive));
        return false;
    }
    const QByteArray pw = password.toUtf8();
    zip_set_default_password(za, pw.constData());
    const QDir dest(folder);
    bool ok = true;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        const char *rawName = zip_get_name(za, i, ZIP_FL_ENC_GUESS);
        if (!rawName)
            continue;
        const QString name = QString::fromUtf8(rawName);
        const QString clean = QDir::cleanPath(name);
        // Never write outside the destination.
        if (clean.startsWith(u'/') || clean.startsWith(QStringLiteral("..")))
            continue;
        const QString target = dest.filePath(clean);
        if (name.endsWith(u'/')) {
            QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        zip_file_t *zf = zip_fopen_index(za, i, 0);
        if (!zf) {
            fail(error, QStringLiteral("无法解开 %1").arg(name));
            ok = false;
            break;
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            zip_fclose(zf);
            fail(error, QStringLiteral("无法写入 %1").arg(target));
            ok = false;
            break;
        }
        char buf[65536];
        zip_int64_t got;
        while ((got = zip_fread(zf, buf, sizeof buf)) > 0)
            out.write(buf, got);
        if (got < 0) {
            fail(error, QStringLiteral("无法解开 %1").arg(name));
            ok = false;
        }
        zip_fclose(zf);
    }
    zip_discard(za);
    return ok;
}

bool ZipArchive::createFromFolder(const QString &archive, const QString &password,
                                  const QString &folder, QString *error)
{
    QFile::remove(archive);
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        fail(error, QStringLiteral("无法创建 %1").arg(archive));
        return false;
    }
    const QByteArray pw = password.toUtf8();
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext() && ok) {
        const QString path = it.next();
        const QByteArray rel = base.relativeFilePath(path).toUtf8();
        zip_source_t *src = zip_source_file(za, QFile::encodeName(path).constData(), 0, -1);
        if (!src) {
            ok = false;
            break;
        }
        const zip_int64_t idx = zip_file_add(za, rel.constData(), src,
                                             ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            ok = false;
            break;
        }
        if (!password.isEmpty()
            && zip_file_set_encryption(za, zip_uint64_t(idx), ZIP_EM_TRAD_PKWARE, pw.constData())
                   < 0)
            ok = false;
    }
    if (!ok) {
        fail(error, QString::fromUtf8(zip_strerror(za)));
        zip_discard(za);
        QFile::remove(archive);
        return false;
    }
    if (zip_close(za) < 0) {
        fail(error, QString::fromUtf8(zip_strerror(za)));
        zip_discard(za);
        QFile::remove(archive);
        return false;
    }
    return true;
}
