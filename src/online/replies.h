#pragma once

#include <QString>
#include <QStringList>

// Reading the update server's text replies.
namespace Online {
// Items each ended by "#"; text after the last "#" is dropped, so a reply
// without any "#" (NETWORK_ERROR among them) gives none.
QStringList splitReply(const QString &reply);
// The first item that reads as a number greater than own, or empty.
QString newerVersion(const QString &reply, double own);
// The news date of a news-date reply: its last character dropped, kept only
// when it reads as a date-time. Empty otherwise.
QString newsDate(const QString &reply);
// The archive's file name from an update-file reply; empty when the reply is
// an error or names anything but a plain file.
QString updateFileName(const QString &reply);
} // namespace Online
