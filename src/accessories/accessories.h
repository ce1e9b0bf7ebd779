#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class Dialogs;

// The small conveniences of the 辅助 and 帮助 menus. Starting programs and
// opening documents go through the functions handed in, so that tests start
// nothing; the windows library supplies the desktop's own.
namespace Accessories {

// Calculator programs looked for on PATH, in this order.
QStringList calculatorPrograms();
// Full path of the first calculator found in paths (PATH when empty), or empty.
QString findCalculator(const QStringList &paths = {});

using ProgramStarter = std::function<bool(const QString &program)>;
using UrlOpener = std::function<bool(const QUrl &url)>;

// Starts the calculator without waiting for it; says so when none can serve.
bool startCalculator(Dialogs &dialogs, const ProgramStarter &start, const QStringList &paths = {});
// Starts a program detached from this one.
bool startDetached(const QString &program);

// help/help.chm in the program folder.
QString helpFilePath(const QString &programFolder);
bool openHelp(Dialogs &dialogs, const QString &programFolder, const UrlOpener &open);

QUrl webSite();
bool openWebSite(Dialogs &dialogs, const UrlOpener &open);

// The perpetual calendar's page: data/misc.rez unpacked into the temporary
// folder (overwriting). The page's path, or empty when the archive is
// missing or cannot be unpacked.
inline const QString CalendarArchive = QStringLiteral("misc.rez");
inline const QString CalendarPassword = QStringLiteral("qelvomtrp_kdn5816");
inline const QString CalendarPage = QStringLiteral("wnlist.htm");
inline const QString CalendarMissing = QStringLiteral("文件丢失，无法打开万年历");
QString unpackCalendar(const QString &dataFolder, const QString &tempFolder);

inline const QString ProductName = QStringLiteral("Dunvell流水帐  1.0");
inline const QString BuildLabel = QStringLiteral("Build  387");

// The about box's scrolling notice and the publisher's contact lines.
QString noticeText();
QStringList contactLines();

// Physical memory as the about box shows it.
struct MemoryStatus {
    bool valid = false;
    qint64 totalKb = 0;
    qint64 availableKb = 0;
    int loadPercent = 0; // memory in use, 0-100
};
MemoryStatus memoryStatus(const QString &meminfoPath = QStringLiteral("/proc/meminfo"));

} // namespace Accessories
