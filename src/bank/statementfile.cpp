#include "bank/statementfile.h"

#include <QFile>
#include <QHash>

QString StatementFile::encodingName(Encoding e)
{
    return TextEncoding::encodingName(e);
}

StatementFile::Encoding StatementFile::detect(const QByteArray &bytes)
{
    return TextEncoding::detect(bytes);
}

bool StatementFile::decode(const QByteArray &bytes, Encoding e, QString &text, QString *error)
{
    if (TextEncoding::decode(bytes, e, text))
        return true;
    if (error)
        *error = e == Encoding::Utf8 ? QStringLiteral("文件不是有效的UTF-8文本") : QStringLiteral("文件不是有效的GBK文本");
    return false;
}

bool StatementFile::decodeGbkWithIconv(const QByteArray &bytes, QString &text)
{
    return TextEncoding::decode(bytes, Encoding::Gbk, text);
}

QByteArray StatementFile::encodeGbk(const QString &text)
{
    return TextEncoding::encodeGbk(text);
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
