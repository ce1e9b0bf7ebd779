/*
 * Fetches an update archive and its signature, verifies the archive and unpacks it. Any failure
 * goes through fail(), which deletes the folder made so far. The order matters. The archive name
 * is asked for first, then a new private folder is made and the archive streamed into a new file
 * there. The .sig is fetched next, and only a valid signature lets the archive be extracted and
 * its updater marked executable.
 */
#include "online/updatedownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "online/replies.h"
#include "online/serverclient.h"
#include "online/signature.h"
#include "online/updatefolder.h"
#include "store/ziparchive.h"

namespace Online {

QString updaterFileName()
{
#ifdef Q_OS_WIN
    return UpdaterName + QStringLiteral(".exe");
#else
    return UpdaterName;
#endif
}

namespace {
// The signature checked over the file as it lies on the disk, mapped rather
// than read: the archive may be large.
bool signedBy(const QByteArray &key, const QString &path, const QByteArray &signature)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    // An empty file cannot be mapped, so the empty message is verified directly.
    if (size == 0)
        return Signature::verify(key, QByteArray(), signature);
    const uchar *bytes = f.map(0, size);
    if (!bytes)
        return false;
    // fromRawData copies nothing; the mapping stays valid as long as f, which outlives the call.
    return Signature::verify(key, QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), size),
                             signature);
}
} // namespace

Download downloadUpdate(ServerClient &client, const QString &version, const QString &parentFolder,
                        const QByteArray &trustedKey, qint64 limit)
{
    Download d;
    // Returns a copy of d with folder cleared and error set; ok stays false.
    const auto fail = [&](const QString &why) {
        if (!d.folder.isEmpty())
            QDir(d.folder).removeRecursively();
        d.folder.clear();
        d.error = why;
        return d;
    };
    const QString name = updateFileName(client.updateFile(version));
    if (name.isEmpty())
        return fail(QStringLiteral("no archive named"));
    QString why;
    d.folder = makeUpdateFolder(parentFolder, &why);
    if (d.folder.isEmpty())
        return fail(why);

    const QUrl url = updateFileUrl(client.base(), name);
    const QString path = QDir(d.folder).filePath(name);
    {
        // The file is closed when out leaves this block, before signedBy() opens and maps it
        // again.
        QFile out(path);
        // NewOnly refuses an existing file, so a file already at this path is never reused.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + out.errorString());
        if (!client.download(url, out, limit, &why))
            return fail(QStringLiteral("archive not downloaded: ") + why);
        if (!out.flush() || out.size() == 0)
            return fail(QStringLiteral("archive empty or not written: ") + out.errorString());
    }

    QUrl sigUrl = url;
    // The signature sits beside the archive, so .../u.zip becomes .../u.zip.sig. The query and
    // fragment are kept from url.
    sigUrl.setPath(url.path() + QStringLiteral(".sig"));
    QByteArray sigFile;
    if (!client.download(sigUrl, &sigFile, MaxSignatureBytes, &why))
        return fail(QStringLiteral("signature not downloaded: ") + why);
    // A malformed signature file gives an empty array, which verify() refuses on its size.
    if (!signedBy(trustedKey, path, Signature::fromFile(sigFile)))
        return fail(QStringLiteral("signature refused"));

    // Only the updater that this archive brings may be started: the folder
    // is new, so nothing else is there.
    if (!ZipArchive::extractAll(path, QString(), d.folder, &why))
        return fail(why);
    const QString updater = QDir(d.folder).filePath(updaterFileName());
    const QFileInfo info(updater);
    // A symbolic link with the updater's name is refused, so the file that gets made executable is
    // the unpacked one.
    if (!info.isFile() || info.isSymLink())
        return fail(QStringLiteral("no updater in the archive"));
    // Zip entries carry no permissions that libzip restores.
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    d.ok = true;
    return d;
}

} // namespace Online
