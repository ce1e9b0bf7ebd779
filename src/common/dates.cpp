/*
 * Writes dates as year-month-day without leading zeros, and reads stored dates whose separator may
 * be any run of non-digits.
 */
#include "common/dates.h"

QString Dates::toText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-M-d"));
}

// Returns the first run of non-digits after the leading digits, or "error" when the text is all
// digits or ends before a second number begins.
QString Dates::separatorOf(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isDigit())
        ++i;
    if (i >= text.size())
        return QStringLiteral("error");
    const qsizetype start = i;
    while (i < text.size() && !text[i].isDigit())
        ++i;
    if (i >= text.size())
        return QStringLiteral("error");
    return text.mid(start, i - start);
}

QDate Dates::readStored(const QString &text)
{
    const QString t = text.trimmed();
    const QString sep = separatorOf(t);
    if (sep == u"error")
        return {};
    QString normal = t;
    normal.replace(sep, QStringLiteral("-"));
    return QDate::fromString(normal, QStringLiteral("yyyy-M-d"));
}

QString Dates::titleText(const QDate &date)
{
    return date.toString(QStringLiteral("MM月dd日，yyyy年"));
}
