#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Text files people bring from spreadsheets: UTF-8 (with or without a byte
// order mark) or GBK, the code page Chinese Windows writes.
namespace TextEncoding {
enum class Encoding { Utf8, Gbk };
QString encodingName(Encoding e); // "UTF-8", "GBK"
// UTF-8 when the bytes start with its byte order mark or are valid UTF-8
// only; GBK when they are valid GBK only; when both, the reading with the
// larger share of Chinese characters.
Encoding detect(const QByteArray &bytes);
// False when the bytes are not valid in that encoding. A UTF-8 byte order
// mark is dropped.
bool decode(const QByteArray &bytes, Encoding e, QString &text);
QByteArray encodeGbk(const QString &text);

// CSV rows: cells split by the delimiter, quoted with double quotes (a
// quote opens a quoted cell only where nothing but blanks came before it in
// the cell), quotes doubled inside; line ends LF, CRLF or CR, also inside
// quotes. Cells are not trimmed.
QList<QStringList> parseCsv(const QString &text, QChar delimiter = u',');
} // namespace TextEncoding
