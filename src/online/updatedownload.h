#pragma once

#include <QByteArray>
#include <QString>

#include "online/onlineconfig.h"

class ServerClient;

namespace Online {
// The updater's file name on this platform.
QString updaterFileName();

struct Download {
    bool ok = false;
    QString folder; // where the archive was unpacked and the updater waits
    QString error;  // technical, for the log
};

// Asks for the archive of version and downloads it (at most limit bytes,
// streamed to the file) and its detached signature (<archive>.sig beside it)
// into a new private folder below parentFolder (makeUpdateFolder), checks
// the signature against trustedKey and unpacks the archive there. On any
// failure nothing of the download is left.
Download downloadUpdate(ServerClient &client, const QString &version, const QString &parentFolder,
                        const QByteArray &trustedKey, qint64 limit = MaxUpdateBytes);
} // namespace Online
