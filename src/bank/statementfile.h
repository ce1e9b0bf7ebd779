#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/textencoding.h"

// A statement file as a bank's online banking exports it: CSV text in UTF-8
// (with or without a byte-order mark) or GBK, cells split by comma, tab or
// semicolon, quoted the usual way.
namespace StatementFile {
using Encoding = TextEncoding::Encoding;
QString encodingName(Encoding e); // "UTF-8", "GBK"

// As TextEncoding::detect.
Encoding detect(const QByteArray &bytes);
// False when the text cannot be decoded (error filled).
bool decode(const QByteArray &bytes, Encoding e, QString &text, QString *error = nullptr);
QByteArray encodeGbk(const QString &text); // test files and round trips
// GBK through glibc's iconv: what decode() uses when Qt has no GBK codec.
bool decodeGbkWithIconv(const QByteArray &bytes, QString &text);

// The delimiter that splits the first lines most evenly.
QChar guessDelimiter(const QString &text);
// Rows of cells; blank lines are left out, cells trimmed.
QList<QStringList> parse(const QString &text, QChar delimiter);

struct Parsed {
    Encoding encoding = Encoding::Utf8;
    QChar delimiter = u',';
    QList<QStringList> rows;
    QString error; // non-empty when the file could not be read
};
Parsed read(const QByteArray &bytes);
Parsed readFile(const QString &path);
} // namespace StatementFile
