#pragma once

#include <QString>
#include <QStringList>

// Where the books live, for the window and the command line alike. A data/
// folder beside the program is the book, whatever it allows (a read-only one
// is said so at the start, never replaced by a copy elsewhere); an installed
// copy keeps its books in the user's data location, laid out from the
// delivered template on the window's first start. An existing data folder is
// never overwritten.
namespace DataLocation {

inline const QString AppId = QStringLiteral("dunvell");

// <programFolder>/data is used whenever it exists.
bool isPortable(const QString &programFolder);

// The user's data location for this program (QStandardPaths::AppDataLocation
// under the name AppId, whatever the window title is).
QString userDataFolder();
// The user's cache location for this program, the same way.
QString userCacheFolder();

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
// The data folder of a program in programFolder, nothing laid out: the one
// rule by which the window and the command line find the book.
// userFolder defaults to userDataFolder().
Choice locate(const QString &programFolder, const QString &userFolder = QString());
// The same, the user's folder laid out from the template when needed.
Choice prepare(const QString &programFolder, const QString &userFolder = QString());

// The data folder of the running program (prepare() on its own folder);
// a failed layout is logged and the start-up file checks then say what is missing.
QString dataFolderForThisProgram();
// The same without laying anything out, for the command line: a missing
// book is its own message there.
QString existingDataFolderForThisProgram();

} // namespace DataLocation
