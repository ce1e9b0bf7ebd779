#include "online/serverclient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

QNetworkRequest request(const QUrl &url, int timeoutMs)
{
    QNetworkRequest r(url);
    r.setTransferTimeout(timeoutMs);
    r.setHeader(QNetworkRequest::UserAgentHeader,
                QStringLiteral("Dunvell/%1").arg(Online::ownVersionText()));
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                   QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return r;
}

// Waits for the reply; its body when it succeeded.
bool finish(QNetworkReply *reply, QByteArray *body)
{
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A loop ended by its thread quitting leaves the reply unfinished.
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError
                    && (status == 0 || status < 400);
    if (!reply->isFinished())
        reply->abort();
    if (ok)
        *body = reply->readAll();
    reply->deleteLater();
    return ok;
}

} // namespace

ServerClient::ServerClient(QUrl base, int timeoutMs) : base_(std::move(base)), timeoutMs_(timeoutMs)
{
}

QString ServerClient::post(const Fields &fields)
{
    if (!base_.isValid())
        return Online::NetworkError;
    QByteArray form;
    for (const auto &[name, value] : fields) {
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkRequest r = request(Online::scriptUrl(base_), timeoutMs_);
    r.setHeader(QNetworkRequest::ContentTypeHeader,
                QStringLiteral("application/x-www-form-urlencoded"));
    QByteArray body;
    if (!finish(nam_.post(r, form), &body))
        return Online::NetworkError;
    return QString::fromUtf8(body);
}

QString ServerClient::versionList()
{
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

bool ServerClient::download(const QUrl &url, QByteArray *data)
{
    if (!url.isValid())
        return false;
    return finish(nam_.get(request(url, timeoutMs_)), data);
}
