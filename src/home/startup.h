#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class Dialogs;
class QRandomGenerator;

// What the program does before its first window: file checks, the interface
// archive and the recorded program folder. No widgets here.
namespace Startup {
inline const QString AppTitle = QStringLiteral("Dunvell流水帐  1.0");

enum class FolderState { Ok, NoData, Missing };

struct FolderCheck {
    FolderState state = FolderState::Ok;
    QString message; // empty when Ok
};

// Before anything else looks at the data folder: completes a restore that was
// cut off between its two moves (and says so), and removes what killed
// backups, restores and compactions left in the work folder. Work of a
// program still running is left alone.
void finishInterruptedWork(const QString &dataFolder, Dialogs &dialogs);

// interface.rez, then sdata.dat (both stop the program), then data.dat
// (no-data mode), in that order.
FolderCheck checkDataFolder(const QString &dataFolder);

// A name "zevra" + ten digits 0-8 that does not exist yet in tempFolder.
QString newResourceFolderName(const QString &tempFolder, QRandomGenerator &random);

// The interface resources, read into memory; the unpacked files are gone again.
struct Interface {
    bool ok = false;
    QString error;
    QString styleSheet;                 // skin.qss
    QMap<QString, QByteArray> pictures; // every other file by name
    QByteArray picture(const QString &name) const { return pictures.value(name); }
};

// Unpacks data/interface.rez into a fresh resource folder in tempFolder,
// reads it, deletes the files and removes the folder.
Interface loadInterface(const QString &dataFolder, const QString &tempFolder);

// Writes the program folder into _marvick_tolvan_propath.ini in tempFolder,
// section "application path", key "path".
bool recordProgramFolder(const QString &tempFolder, const QString &programFolder);
inline const QString IniFileName = QStringLiteral("_marvick_tolvan_propath.ini");

// The system's temporary folder.
QString tempFolder();
} // namespace Startup
