/*
 * Converts between dates and the texts a book stores or a user types. Dates are written unpadded
 * as "yyyy-M-d" and read back by one byte-level parser that accepts whatever separator the text
 * uses. The QString reader converts to UTF-8 and delegates to it, so C++ code and SQL's
 * datevalue() read dates the same way.
 */
#include "store/dates.h"

#include <algorithm>

QString Dates::toText(const QDate &date)
{
    // Example: 5 March 2007 gives "2007-3-5", with no zero padding.
    return date.toString(QStringLiteral("yyyy-M-d"));
}

// Example: "2007/3/5" skips "2007" and returns "/"; "2007" and "2007/" give "error" because no
// digit follows.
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

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

bool Dates::readStored(const char *s, qsizetype n, int &year, int &month, int &day)
{
    // Blanks at either end are dropped, so " 2007-3-5\n" still reads.
    qsizetype begin = 0, end = n;
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    // The separator finder: the non-digit run after the leading digits. A text
    // that does not start with a digit ("-2007-4-5") has no year and no date.
    qsizetype i = begin;
    while (i < end && isDigit(s[i]))
        ++i;
    if (i == begin || i >= end)
        return false;
    const qsizetype sepStart = i;
    while (i < end && !isDigit(s[i]))
        ++i;
    if (i >= end)
        return false;
    const qsizetype sepLen = i - sepStart;

    // Every occurrence of the separator stands for "-"; then "yyyy-M-d".
    int parts[3] = {0, 0, 0};
    // Year up to four digits, month and day up to two: "2007-003-5" fails.
    const int maxDigits[3] = {4, 2, 2};
    int part = 0, digits = 0;
    i = begin;
    while (i < end) {
        if (isDigit(s[i])) {
            if (++digits > maxDigits[part])
                return false;
            parts[part] = parts[part] * 10 + (s[i] - '0');
            ++i;
            continue;
        }
        // The length check keeps the comparison inside the text. Besides the found separator a
        // plain "-" also splits parts, so "2007/3-5" reads as 2007, 3, 5.
        const bool isSep = end - i >= sepLen && std::equal(s + sepStart, s + sepStart + sepLen, s + i);
        if (isSep)
            i += sepLen;
        else if (s[i] == '-')
            ++i;
        else
            return false;
        // A separator with no digits before it ("2007//3") or a fourth part ("2007-3-5-1") rejects
        // the text.
        if (digits == 0 || part == 2)
            return false;
        ++part;
        digits = 0;
    }
    // Three non-empty parts and a year of at least 1 are required: "2007-3" fails here.
    if (part != 2 || digits == 0 || parts[0] < 1)
        return false;
    year = parts[0];
    month = parts[1];
    day = parts[2];
    // Ranges are checked only here: "2007-2-30" parses but is no valid day.
    return QDate::isValid(year, month, day);
}

QDate Dates::readStored(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    int y, m, d;
    if (!readStored(bytes.constData(), bytes.size(), y, m, d))
        return {};
    return QDate(y, m, d);
}

QDate Dates::readTyped(const QString &text)
{
    const QString t = text.trimmed();
    // "20260305" reads as 5 March 2026. An eight-digit text that is no date, such as "20261305",
    // gives an invalid date instead of falling back to readStored.
    if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    return readStored(t);
}

QString Dates::titleText(const QDate &date)
{
    return date.toString(QStringLiteral("MM月dd日，yyyy年"));
}
