/*
 * Parses the update server's "#"-separated text replies into a newer version, a news date or an
 * update archive's file name, giving empty text whenever the reply does not fit.
 */
#include "online/replies.h"

#include <QDateTime>

#include "online/onlineconfig.h"

namespace Online {

QStringList splitReply(const QString &reply)
{
    QStringList items;
    QString current;
    // For example "1.2#1.3#x" gives "1.2" and "1.3"; the trailing "x" has no "#" after it and is
    // dropped.
    for (const QChar c : reply) {
        if (c == u'#') {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    return items;
}

QString newerVersion(const QString &reply, double own)
{
    for (const QString &item : splitReply(reply)) {
        bool ok = false;
        const double v = item.trimmed().toDouble(&ok);
        // The untrimmed item is returned; values compare as doubles, so "1.10" reads as 1.1 and is
        // lower than 1.2.
        if (ok && v > own)
            return item;
    }
    return {};
}

QString newsDate(const QString &reply)
{
    if (reply.isEmpty() || reply == NetworkError)
        return {};
    // Only the final character is removed before trimming, whatever it is; the formats allow
    // one-digit month, day, hour and minute fields.
    const QString text = reply.left(reply.size() - 1).trimmed();
    static const QStringList formats = {QStringLiteral("yyyy-M-d H:m:s"), QStringLiteral("yyyy-M-d H:m"),
                                        QStringLiteral("yyyy-M-d")};
    for (const QString &format : formats) {
        if (QDateTime::fromString(text, format).isValid())
            return text;
    }
    return {};
}

QString updateFileName(const QString &reply)
{
    if (reply == NetworkError)
        return {};
    const QStringList items = splitReply(reply);
    if (items.isEmpty())
        return {};
    const QString name = items.first().trimmed();
    // The name becomes a path in the temporary folder and a part of a URL.
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\')
        || name.contains(u'?') || name.contains(u'#') || name.contains(u'%') || name.contains(u':'))
        return {};
    for (const QChar c : name)
        if (c.unicode() < 0x20)
            return {};
    return name;
}

} // namespace Online
