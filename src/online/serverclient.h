#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

class QIODevice;
#include <utility>

#include "online/onlineconfig.h"

// The update server's requests, each waited for in a local event loop. One
// per thread: its network access object belongs to the thread that made it.
class ServerClient {
public:
    explicit ServerClient(QUrl base, int timeoutMs = Online::ReadTimeoutMs);

    using Fields = QList<std::pair<QString, QString>>;
    // A form post to the request script; its body, or NETWORK_ERROR on any
    // failure (no connection, time-out, HTTP error).
    QString post(const Fields &fields);
    QString versionList();
    QString updateFile(const QString &version);
    QString newsDateReply();

    // A binary download bypassing every cache, written to out as it arrives;
    // more than limit bytes, declared or received, end it. False on any
    // failure, with the technical reason in why.
    bool download(const QUrl &url, QIODevice &out, qint64 limit, QString *why = nullptr);
    // The same into memory, for small files.
    bool download(const QUrl &url, QByteArray *data, qint64 limit, QString *why = nullptr);

    QUrl base() const { return base_; }

private:
    QUrl base_;
    int timeoutMs_;
    QNetworkAccessManager nam_;
};
