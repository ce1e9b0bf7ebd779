/*
 * Reads a bank statement export into rows of trimmed cells. read detects the encoding, decodes,
 * guesses the delimiter from the opening lines and parses; readFile puts the file checks in front
 * of it. The encoding helpers pass straight to TextEncoding, adding only the error text.
 */
#include "bank/statementfile.h"

#include <QFile>
#include <QHash>

#include "store/openbooks.h"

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
    // Any encoding other than Utf8 gets the GBK message.
    if (error)
        *error = e == Encoding::Utf8 ? QStringLiteral("文件不是有效的UTF-8文本")
                                     : QStringLiteral("文件不是有效的GBK文本");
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
    // Only the first 8192 characters are looked at, and of their non-empty lines only the first
    // 30; the cut can end the last line early.
    const QStringList lines = text.left(8192).split(u'\n', Qt::SkipEmptyParts);
    QChar best = u',';
    int bestScore = -1;
    for (QChar c : {QChar(u','), QChar(u'\t'), QChar(u';')}) {
        // The count most lines share, weighted by how many share it.
        QHash<int, int> counts;
        for (const QString &l : lines.mid(0, 30))
            ++counts[int(l.count(c))];
        // A candidate scores the largest count-times-lines over counts above zero: 20 lines with 5
        // commas and 10 with none score 100. Ties keep the earlier candidate, and text with none
        // of the three gives the comma.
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
    for (QStringList row : TextEncoding::parseCsv(text, delimiter)) {
        bool blank = true;
        for (QString &cell : row) {
            cell = cell.trimmed();
            blank = blank && cell.isEmpty();
        }
        if (!blank)
            rows << row;
    }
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
    // A file that decodes but holds only blank lines still returns its encoding and delimiter
    // along with the error.
    if (p.rows.isEmpty())
        p.error = QStringLiteral("文件中没有数据");
    return p;
}

StatementFile::Parsed StatementFile::readFile(const QString &path)
{
    // OpenBooks::refused is asked before the file is opened, and its error text is passed on
    // unchanged.
    if (QString error; OpenBooks::refused(path, &error)) {
        Parsed p;
        p.error = error;
        return p;
    }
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
