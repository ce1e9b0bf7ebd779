#include "bank/statementfile.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <iconv.h>

namespace {

// glibc's iconv stands in where Qt was built without a GBK codec.
bool iconvConvert(const char *from, const char *to, const QByteArray &in, QByteArray &out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return false;
    out.resize(out.size() - qsizetype(dstLeft));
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
        if ((u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3000 && u <= 0x303f) || (u >= 0xff00 && u <= 0xffef))
            ++chinese;
        else
            ++other;
    }
    return chinese + other == 0 ? 1.0 : double(chinese) / (chinese + other);
}

} // namespace

QString StatementFile::encodingName(Encoding e)
{
    return e == Encoding::Gbk ? QStringLiteral("GBK") : QStringLiteral("UTF-8");
}

StatementFile::Encoding StatementFile::detect(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    QString utf8;
    if (!decode(bytes, Encoding::Utf8, utf8))
        return Encoding::Gbk;
    // Short GBK text can be valid UTF-8 too; it then reads as odd letters.
    QString gbk;
    if (!decode(bytes, Encoding::Gbk, gbk))
        return Encoding::Utf8;
    return chineseShare(utf8) >= chineseShare(gbk) ? Encoding::Utf8 : Encoding::Gbk;
}

bool StatementFile::decode(const QByteArray &bytes, Encoding e, QString &text, QString *error)
{
    if (e == Encoding::Utf8) {
        QStringDecoder d(QStringDecoder::Utf8);
        text = d.decode(bytes);
        if (d.hasError()) {
            if (error)
                *error = QStringLiteral("文件不是有效的UTF-8文本");
            return false;
        }
    } else {
        QStringDecoder d("GBK");
        if (d.isValid()) {
            text = d.decode(bytes);
            if (d.hasError()) {
                if (error)
                    *error = QStringLiteral("文件不是有效的GBK文本");
                return false;
            }
        } else if (!decodeGbkWithIconv(bytes, text)) {
            if (error)
                *error = QStringLiteral("文件不是有效的GBK文本");
            return false;
        }
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return true;
}

bool StatementFile::decodeGbkWithIconv(const QByteArray &bytes, QString &text)
{
    QByteArray utf8;
    if (!iconvConvert("GB18030", "UTF-8", bytes, utf8))
        return false;
    text = QString::fromUtf8(utf8);
    return true;
}

QByteArray StatementFile::encodeGbk(const QString &text)
{
    QStringEncoder e("GBK");
    if (e.isValid())
        return e.encode(text);
    QByteArray out;
    iconvConvert("UTF-8", "GB18030", text.toUtf8(), out);
    return out;
}

QChar StatementFile::guessDelimiter(const QString &text)
{
    const QStringList lines = text.left(8192).split(u'\n', Qt::SkipEmptyParts);
    QChar best = u',';
    int bestScore = -1;
    for (QChar c : {QChar(u','), QChar(u'\t'), QChar(u';')}) {
        // The count most lines share, weighted by how many share it.
        QHash<int, int> counts;
        for (const QString &l : lines.mid(0, 30))
            ++counts[int(l.count(c))];
        int score = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.key() > 0)
                score = qMax(score, it.key() * it.value());
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

QList<QStringList> StatementFile::parse(const QString &text, QChar delimiter)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false;
    auto endCell = [&] {
        row << cell.trimmed();
        cell.clear();
    };
    auto endRow = [&] {
        endCell();
        bool blank = true;
        for (const QString &c : row)
            if (!c.isEmpty())
                blank = false;
        if (!blank)
            rows << row;
        row.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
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
        if (c == u'"' && cell.trimmed().isEmpty()) {
            cell.clear();
            quoted = true;
            any = true;
        } else if (c == delimiter) {
            endCell();
            any = true;
        } else if (c == u'\n') {
            endRow();
        } else if (c != u'\r') {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

StatementFile::Parsed StatementFile::read(const QByteArray &bytes)
{
    Parsed p;
    p.encoding = detect(bytes);
    QString text;
    if (!decode(bytes, p.encoding, text, &p.error))
        return p;
    p.delimiter = guessDelimiter(text);
    p.rows = parse(text, p.delimiter);
    if (p.rows.isEmpty())
        p.error = QStringLiteral("文件中没有数据");
    return p;
}

StatementFile::Parsed StatementFile::readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Parsed p;
        p.error = QStringLiteral("无法打开文件：") + path;
        return p;
    }
    // A statement is small; a larger file is not one.
    if (f.size() > 64 * 1024 * 1024) {
        Parsed p;
        p.error = QStringLiteral("文件太大，不是银行对帐单");
        return p;
    }
    return read(f.readAll());
}
