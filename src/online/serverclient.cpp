/*
 * Sends form posts and file downloads to the update server and blocks the calling thread until
 * each reply ends. Each request is built by request(), which sets the transfer time-out and a user
 * agent carrying the program's own version, and turns off both reading from and saving to the
 * cache. The reply then goes to receive(). It runs a local event loop and streams the body into a
 * QIODevice in chunks. It enforces a byte limit on both the declared length and the bytes that
 * actually arrive. post() and the in-memory download() collect into a QBuffer and copy its data
 * out only on success.
 */
#include "online/serverclient.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Both post() and download() build their requests here, so time-out, user agent and cache policy
// are the same for both.
QNetworkRequest request(const QUrl &url, int timeoutMs)
{
    QNetworkRequest r(url);
    r.setTransferTimeout(timeoutMs);
    r.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Dunvell/%1").arg(Online::ownVersionText()));
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return r;
}

// Waits for the reply, its body written to out as it arrives: never more
// than limit bytes, whatever the server declares or sends.
bool receive(QNetworkReply *reply, QIODevice &out, qint64 limit, QString *why)
{
    // Each read takes at most 256 KiB and the reply's own buffer is capped at the same size, so
    // memory held per reply stays near one chunk.
    constexpr qint64 Chunk = 256 * 1024;
    enum class Stop { No, TooLarge, WriteFailed } stop = Stop::No;
    qint64 received = 0;
    reply->setReadBufferSize(Chunk);
    QObject context; // ends the connections below with this function
    // Records why reading stopped and aborts the reply. The abort makes the reply finish, which in
    // turn quits the event loop below.
    const auto end = [&](Stop why) {
        stop = why;
        if (!reply->isFinished())
            reply->abort();
    };
    // Rejects early on the Content-Length header: a declared 10 000 000 bytes against a limit of 1
    // 000 000 aborts before any body is read. Without the header the limit is left to take().
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (stop == Stop::No && length.isValid() && length.toLongLong() > limit)
            end(Stop::TooLarge);
    });
    // Drains whatever is buffered. The running total is checked before writing: with a limit of
    // 1000 and two chunks of 600, the second brings the total to 1200 and is dropped, so out holds
    // exactly 600 bytes.
    const auto take = [&] {
        while (stop == Stop::No && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(Chunk);
            received += chunk.size();
            if (received > limit)
                end(Stop::TooLarge);
            else if (out.write(chunk) != chunk.size())
                end(Stop::WriteFailed);
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &context, take);
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // User input is held back while the thread waits. Other events, including the reply's
        // signals, still run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Reads data that came in together with finished, or before the connections existed. The stop
    // flag inside take() still prevents reading on after an abort.
    if (reply->isFinished())
        take();
    // Status 0 means there is no HTTP status, as for other schemes, and it is accepted. A status
    // of 400 or above fails even when Qt reports no error.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A loop ended by its thread quitting leaves the reply unfinished.
    const bool ok = stop == Stop::No && reply->isFinished() && reply->error() == QNetworkReply::NoError
                    && (status == 0 || status < 400);
    if (!ok && why) {
        switch (stop) {
        case Stop::TooLarge:
            *why = QStringLiteral("%1: more than %2 bytes").arg(reply->url().toString()).arg(limit);
            break;
        case Stop::WriteFailed: *why = QStringLiteral("cannot write: ") + out.errorString(); break;
        case Stop::No:
            *why = QStringLiteral("%1: HTTP %2 %3")
                       .arg(reply->url().toString())
                       .arg(status)
                       .arg(reply->errorString());
            break;
        }
    }
    if (!reply->isFinished())
        reply->abort();
    // The reply is released here on every path, so callers must not use the pointer after this
    // returns.
    reply->deleteLater();
    return ok;
}

// Collects the body in memory. body is only assigned on success, so it keeps its old contents on
// failure.
bool receive(QNetworkReply *reply, QByteArray *body, qint64 limit, QString *why = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!receive(reply, buffer, limit, why))
        return false;
    *body = buffer.data();
    return true;
}

} // namespace

ServerClient::ServerClient(QUrl base, int timeoutMs) : base_(std::move(base)), timeoutMs_(timeoutMs) {}

// Any failure returns the NetworkError text rather than an empty string, so callers compare
// against it. An invalid base address fails before any request is sent.
QString ServerClient::post(const Fields &fields)
{
    if (!base_.isValid())
        return Online::NetworkError;
    // Builds a urlencoded form: names and values are percent-encoded and pairs joined by '&', so a
    // = "x y" and b = "1" give a=x%20y&b=1.
    QByteArray form;
    for (const auto &[name, value] : fields) {
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkRequest r = request(Online::scriptUrl(base_), timeoutMs_);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QByteArray body;
    // The reply is capped at MaxReplyBytes and its body is decoded as UTF-8.
    if (!receive(nam_.post(r, form), &body, Online::MaxReplyBytes))
        return Online::NetworkError;
    return QString::fromUtf8(body);
}

QString ServerClient::versionList()
{
    // Each named request is a post carrying a fixed command field. updateFile() also passes the
    // version as verhao.
    return post({{QStringLiteral("qzf_msgcommand"), QStringLiteral("qzf_mc_getver_dunvell")}});
}

QString ServerClient::updateFile(const QString &version)
{
    return post({{QStringLiteral("qzf_msgcommand"), QStringLiteral("qzf_mc_getupdatefile_dunvell")},
                 {QStringLiteral("verhao"), version}});
}

QString ServerClient::newsDateReply()
{
    return post({{QStringLiteral("qzf_msgcommand"), QStringLiteral("qzf_mc_getnewsdate")}});
}

bool ServerClient::download(const QUrl &url, QIODevice &out, qint64 limit, QString *why)
{
    // An invalid URL fails without a request, with why still set.
    if (!url.isValid()) {
        if (why)
            *why = QStringLiteral("invalid address");
        return false;
    }
    return receive(nam_.get(request(url, timeoutMs_)), out, limit, why);
}

// Same contract as the streaming form. data is left unchanged on failure.
bool ServerClient::download(const QUrl &url, QByteArray *data, qint64 limit, QString *why)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!download(url, buffer, limit, why))
        return false;
    *data = buffer.data();
    return true;
}
