/*
 * Resolves the update server's base address from the settings and builds the script, update-file
 * and news URLs below it; the version comes from DUNVELL_VERSION at build time, or "1.0" without
 * it.
 */
#include "online/onlineconfig.h"

#include "store/settings.h"

#ifndef DUNVELL_VERSION
#define DUNVELL_VERSION "1.0"
#endif

namespace Online {

QString ownVersionText()
{
    return QStringLiteral(DUNVELL_VERSION);
}

double ownVersion()
{
    return ownVersionText().toDouble();
}

QUrl baseAddress(const Settings &settings)
{
    // A missing row falls back to the default address, while a row that trims to empty turns the
    // check off.
    const QString text = settings.exists(BaseSetting) ? settings.text(BaseSetting).trimmed() : DefaultBase;
    if (text.isEmpty())
        return {};
    QUrl url(text, QUrl::StrictMode);
    // Only http or https URLs with a host are accepted; anything else turns the check off, just
    // like a blank value.
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty())
        return {};
    return url;
}

namespace {
QUrl below(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString p = url.path();
    while (p.endsWith(u'/'))
        p.chop(1);
    url.setPath(p + path);
    return url;
}
} // namespace

QUrl scriptUrl(const QUrl &base)
{
    return below(base, QStringLiteral("/qzf/serverd.php"));
}

QUrl updateFileUrl(const QUrl &base, const QString &fileName)
{
    return below(base, QStringLiteral("/qzf/proupdate/") + fileName);
}

QUrl newsPageUrl(const QUrl &base)
{
    return below(base, QStringLiteral("/qzf/news/index.html"));
}

} // namespace Online
