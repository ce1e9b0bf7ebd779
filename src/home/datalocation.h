#pragma once

#include <QString>
#include <QStringList>

// Where the books live. A copy that runs from a writable folder holding data/
// keeps its books there (the portable layout); an installed copy keeps them
// in the user's data location, laid out from the delivered template on the
// first start. An existing data folder is never overwritten.
namespace DataLocation {

inline const QString AppId = QStringLiteral("dunvell");

// <programFolder>/data is used when it exists and programFolder is writable.
bool isPortable(const QString &programFolder);

// The user's data location for this program (QStandardPaths::AppDataLocation
// under the name AppId, whatever the window title is).
QString userDataFolder();

// Where the delivered data folder may be found, in the order they are tried:
// <programFolder>/../share/dunvell/data (installed), <programFolder>/data.
QStringList templateFolders(const QString &programFolder);
QString findTemplate(const QString &programFolder);

enum class Layout { Existing, LaidOut, NoTemplate, Failed };

// Copies templateFolder to dataFolder when dataFolder is missing or empty; a
// folder with anything in it is left alone. The copy is made beside the
// target and renamed into place, so that a data folder is whole or absent.
Layout layOut(const QString &dataFolder, const QString &templateFolder, QString *error = nullptr);

struct Choice {
    QString dataFolder;
    bool portable = false;
    Layout layout = Layout::Existing;
    QString error;
};
// The data folder of a program in programFolder, laid out when needed.
// userFolder defaults to userDataFolder().
Choice prepare(const QString &programFolder, const QString &userFolder = QString());

// The data folder of the running program (prepare() on its own folder);
// a failed layout is logged and the start-up file checks then say what is missing.
QString dataFolderForThisProgram();

} // namespace DataLocation
