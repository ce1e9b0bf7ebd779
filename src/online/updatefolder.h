#pragma once

#include <QString>

// The folder an update is downloaded to and its updater started from. A
// shared folder such as /tmp would let another local user plant the updater
// or the archive; this one belongs to the user alone.
namespace Online {

// A new folder for one download below parent: parent is made when missing
// and closed to others when it is ours; the new folder has mode 0700, is
// owned by this user and is no link. Folders of earlier downloads there go
// first. Empty on failure, with the technical reason in why.
QString makeUpdateFolder(const QString &parent, QString *why = nullptr);

// Whether path is a folder of this user's alone: no link, owned by the
// user, nobody else may enter it.
bool isPrivateFolder(const QString &path);

// Where the program makes its update folders: the user's cache location.
QString updateParentFolder();

} // namespace Online
