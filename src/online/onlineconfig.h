#pragma once

#include <QString>
#include <QUrl>

class Settings;

// Where the update server lives and which version this program is.
namespace Online {
// Setting that holds the server's base address; an empty value switches the
// check off, a missing row means the maker's own server.
inline const QString BaseSetting = QStringLiteral("updateurl");
inline const QString DefaultBase = QStringLiteral("https://www.zevrasoftware.com");
inline const QString NewsSetting = QStringLiteral("news");

inline const QString NetworkError = QStringLiteral("NETWORK_ERROR");
inline const QString OfferQuestion = QStringLiteral("检测到有新的软件版本,现在就更新吗?");
inline const QString DownloadFailed = QStringLiteral("无法下载更新程序");
inline const QString UpdaterName = QStringLiteral("qvupdate");
constexpr int ReadTimeoutMs = 30000;
// The most any answer of the server may bring: an update archive, its
// signature file, a text reply.
constexpr qint64 MaxUpdateBytes = 64 * 1024 * 1024;
constexpr qint64 MaxSignatureBytes = 64 * 1024;
constexpr qint64 MaxReplyBytes = 1024 * 1024;

// The program's own version, as the build knows it.
QString ownVersionText();
double ownVersion();

// Empty when the check is switched off.
QUrl baseAddress(const Settings &settings);
QUrl scriptUrl(const QUrl &base);
QUrl updateFileUrl(const QUrl &base, const QString &fileName);
QUrl newsPageUrl(const QUrl &base);
} // namespace Online
