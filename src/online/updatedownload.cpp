#include "online/updatedownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "online/replies.h"
#include "online/serverclient.h"
#include "online/signature.h"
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
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

bool downloadUpdate(ServerClient &client, const QString &version, const QString &tempFolder,
                    const QByteArray &trustedKey, QString *error)
{
    const QString name = updateFileName(client.updateFile(version));
    if (name.isEmpty())
        return fail(error, QStringLiteral("no archive named"));
    const QUrl url = updateFileUrl(client.base(), name);
    QByteArray archive;
    if (!client.download(url, &archive) || archive.isEmpty())
        return fail(error, QStringLiteral("archive not downloaded"));

    const QString path = QDir(tempFolder).filePath(name);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(archive) != archive.size() || !out.commit())
        return fail(error, QStringLiteral("cannot write ") + path);

    QUrl sigUrl = url;
    sigUrl.setPath(url.path() + QStringLiteral(".sig"));
    QByteArray sigFile;
    if (!client.download(sigUrl, &sigFile)
        || !Signature::verify(trustedKey, archive, Signature::fromFile(sigFile))) {
        QFile::remove(path);
        return fail(error, QStringLiteral("signature refused"));
    }

    // Only the updater that this archive brings may be started.
    const QString updater = QDir(tempFolder).filePath(updaterFileName());
    QFile::remove(updater);
    QString unzipError;
    if (!ZipArchive::extractAll(path, QString(), tempFolder, &unzipError))
        return fail(error, unzipError);
    if (!QFileInfo(updater).isFile())
        return fail(error, QStringLiteral("no updater in the archive"));
    // Zip entries carry no permissions that libzip restores.
    QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner | QFile::ReadOwner);
    return true;
}

} // namespace Online
