#pragma once

#include <QByteArray>
#include <QString>

class ServerClient;

namespace Online {
// The updater's file name on this platform.
QString updaterFileName();

// Asks for the archive of version, downloads it and its detached signature
// (<archive>.sig beside it) into tempFolder, checks the signature against
// trustedKey and unpacks the archive there, overwriting. Nothing is unpacked
// from an archive that fails the check, and such an archive is deleted.
// False on any failure.
bool downloadUpdate(ServerClient &client, const QString &version, const QString &tempFolder,
                    const QByteArray &trustedKey, QString *error = nullptr);
} // namespace Online
