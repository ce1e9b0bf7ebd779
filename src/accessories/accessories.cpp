/*
 * Implements the accessory and help actions: finding and starting a calculator, opening the help
 * file and the web site, unpacking the calendar page, the about box's texts, and a memory reading.
 * Programs are started and URLs opened only through the ProgramStarter and UrlOpener passed in.
 * startCalculator, openHelp and openWebSite report each failure through Dialogs::message before
 * returning false. Search paths and file paths are parameters, so callers can point lookups
 * elsewhere.
 */
#include "accessories/accessories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "common/dialogs.h"
#include "store/ziparchive.h"

namespace Accessories {

// The order matters, because findCalculator returns the first name found, not the first PATH
// entry.
QStringList calculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),     QStringLiteral("galculator"),
            QStringLiteral("qalculate-gtk"),    QStringLiteral("mate-calc"), QStringLiteral("xcalc")};
}

// With empty paths, QStandardPaths::findExecutable searches the system PATH.
QString findCalculator(const QStringList &paths)
{
    for (const QString &name : calculatorPrograms()) {
        const QString found = QStandardPaths::findExecutable(name, paths);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Returns false in two cases, when no calculator is found and when the starter fails, and each
// case gets its own message.
bool startCalculator(Dialogs &dialogs, const ProgramStarter &start, const QStringList &paths)
{
    const QString program = findCalculator(paths);
    if (program.isEmpty()) {
        dialogs.message(QStringLiteral("没有找到计算器程序，请先安装一个计算器"
                                       "（例如 gnome-calculator、kcalc 或 galculator）。"));
        return false;
    }
    if (!start(program)) {
        dialogs.message(QStringLiteral("无法启动计算器程序：") + program);
        return false;
    }
    return true;
}

// Starts the program with no arguments and does not wait for it; the result is Qt's start result.
bool startDetached(const QString &program)
{
    return QProcess::startDetached(program, {});
}

QString helpFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("help/help.chm"));
}

bool openHelp(Dialogs &dialogs, const QString &programFolder, const UrlOpener &open)
{
    const QString path = helpFilePath(programFolder);
    // Checking for the file first keeps a missing file apart from a missing viewer, each with its
    // own message.
    if (!QFileInfo(path).isFile()) {
        dialogs.message(QStringLiteral("找不到帮助文件：") + QDir::toNativeSeparators(path));
        return false;
    }
    if (!open(QUrl::fromLocalFile(path))) {
        dialogs.message(QStringLiteral("没有可以打开帮助文件的程序，请先安装一个 CHM 文件阅读器"
                                       "（例如 xchm 或 kchmviewer）。"));
        return false;
    }
    return true;
}

#ifndef DUNVELL_HOMEPAGE
// Used only when the build defines no home page.
#define DUNVELL_HOMEPAGE "http://www.zevrasoftware.com/"
#endif

QUrl webSite()
{
    // The project's home page, set where the program is built.
    return QUrl(QString::fromUtf8(DUNVELL_HOMEPAGE));
}

bool openWebSite(Dialogs &dialogs, const UrlOpener &open)
{
    // The failure message carries the address, so the user can open it by hand.
    if (!open(webSite())) {
        dialogs.message(QStringLiteral("无法打开浏览器，请手工访问 ") + webSite().toString());
        return false;
    }
    return true;
}

// Returns empty in three cases: the archive is absent, extraction fails, or the page is not among
// the extracted files.
QString unpackCalendar(const QString &dataFolder, const QString &tempFolder)
{
    const QString archive = QDir(dataFolder).filePath(CalendarArchive);
    if (!QFileInfo(archive).isFile())
        return {};
    if (!ZipArchive::extractAll(archive, CalendarPassword, tempFolder))
        return {};
    const QString page = QDir(tempFolder).filePath(CalendarPage);
    return QFileInfo(page).isFile() ? page : QString();
}

QString noticeText()
{
    return QStringLiteral("Dunvell流水帐：收入、现金支出、往来支出、提现转帐一本帐，月结算、年结算和统计报表"
                          "一应俱全。请定期进行数据备份。"
                          "本软件受著作权法保护，未经许可不得复制、传播。");
}

// The site line comes from webSite(), so it follows the build setting.
QStringList contactLines()
{
    return {QStringLiteral("网站：") + webSite().toString(),
            QStringLiteral("电子邮件：support@zevrasoftware.com"), QStringLiteral("电话：(0571) 8888 6666"),
            QStringLiteral("地址：浙江省杭州市西湖区文三路 100 号")};
}

MemoryStatus memoryStatus(const QString &meminfoPath)
{
    MemoryStatus m;
    QFile f(meminfoPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return m;
    // The -1 starting values let a missing MemTotal or MemAvailable line be detected below.
    qint64 total = -1, available = -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // simplified() collapses the padding, so "MemTotal:   8000 kB" splits into "MemTotal:",
        // "8000" and "kB"; the values stay in kB.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "MemTotal:")
            total = parts[1].toLongLong();
        else if (parts[0] == "MemAvailable:")
            available = parts[1].toLongLong();
    }
    // Leaves valid false if either key is missing, total is zero, or available exceeds total.
    if (total <= 0 || available < 0 || available > total)
        return m;
    m.valid = true;
    m.totalKb = total;
    m.availableKb = available;
    // Rounds to the nearest percent: total 3 and available 1 give (2*100+1)/3 = 67.
    m.loadPercent = static_cast<int>(((total - available) * 100 + total / 2) / total);
    return m;
}

} // namespace Accessories
