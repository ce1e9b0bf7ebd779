/*
 * Reads and writes the text of imported files. UTF-8 decodes through Qt, while GBK goes through
 * iconv as GB18030. detect tries both readings and keeps the one with more Chinese characters.
 * parseCsv then splits the decoded text in a single pass, using a small state machine.
 */
#include "common/textencoding.h"

#include <QStringDecoder>
#include <iconv.h>

namespace {
// Qt 6.4 without ICU has no GBK codec; glibc's iconv has. GB18030 is a
// superset of GBK, so every GBK file reads.
bool convert(const char *from, const char *to, const QByteArray &in, QByteArray &out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // The buffer is sized at four output bytes per input byte plus slack, so one iconv call
    // converts everything. If it still ran short, the call fails and so does the conversion.
    out.resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = in.size();
    char *dst = out.data();
    size_t dstLeft = out.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Input left unconverted, such as a multibyte sequence cut off at the end, counts as a
    // failure.
    if (r == static_cast<size_t>(-1) || srcLeft != 0)
        return false;
    out.resize(out.size() - static_cast<qsizetype>(dstLeft));
    return true;
}

// Share of the non-ASCII characters that are Chinese text or its punctuation.
double chineseShare(const QString &text)
{
    int other = 0, chinese = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            continue;
        // CJK unified ideographs, CJK symbols and punctuation, and full-width forms count as
        // Chinese.
        if ((u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3000 && u <= 0x303f) || (u >= 0xff00 && u <= 0xffef))
            ++chinese;
        else
            ++other;
    }
    // Text without non-ASCII characters scores 1.0, so a tie in detect goes to UTF-8.
    return chinese + other == 0 ? 1.0 : double(chinese) / (chinese + other);
}
} // namespace

QString TextEncoding::encodingName(Encoding e)
{
    return e == Encoding::Gbk ? QStringLiteral("GBK") : QStringLiteral("UTF-8");
}

TextEncoding::Encoding TextEncoding::detect(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    QString utf8;
    // Bytes that are not valid UTF-8 are taken as GBK without testing them.
    if (!decode(bytes, Encoding::Utf8, utf8))
        return Encoding::Gbk;
    // Short GBK text can be valid UTF-8 too; it then reads as odd letters.
    QString gbk;
    if (!decode(bytes, Encoding::Gbk, gbk))
        return Encoding::Utf8;
    return chineseShare(utf8) >= chineseShare(gbk) ? Encoding::Utf8 : Encoding::Gbk;
}

bool TextEncoding::decode(const QByteArray &bytes, Encoding e, QString &text)
{
    if (e == Encoding::Utf8) {
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString t = d.decode(bytes);
        if (d.hasError())
            return false;
        if (t.startsWith(QChar(0xFEFF)))
            t.remove(0, 1);
        text = t;
        return true;
    }
    QByteArray utf8;
    if (!convert("GB18030", "UTF-8", bytes, utf8))
        return false;
    text = QString::fromUtf8(utf8);
    return true;
}

QByteArray TextEncoding::encodeGbk(const QString &text)
{
    QByteArray out;
    convert("UTF-8", "GB18030", text.toUtf8(), out);
    return out;
}

QList<QStringList> TextEncoding::parseCsv(const QString &text, QChar delimiter)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    // quoted means inside a quoted cell, where delimiters and line ends are plain text. any means
    // the current line has begun, so input ending right after a line end adds no empty row.
    bool quoted = false;
    bool any = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // Blanks before the opening quote are dropped, and text after the closing quote is
        // appended to the same cell.
        if (c == u'"' && cell.trimmed().isEmpty()) {
            cell.clear();
            quoted = true;
            any = true;
        } else if (c == delimiter) {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end, and an empty line still gives a row of one empty cell.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}
