/*
 * Shared plumbing for every command: UTF-8 output helpers, the terminal progress bar, the choice
 * of data folder and the argument parsing each command starts with. parse adds --help and --data
 * to the command's own options, appends the exit-code table to its description, and completes any
 * interrupted restore before the command runs.
 */
#include "cli/cli.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <unistd.h>

#include "maintenance/restorejournal.h"
#include "store/datamodule.h"
#include "home/datalocation.h"

namespace {
QString codeText(Cli::Exit code)
{
    switch (code) {
    case Cli::Ok: return QStringLiteral("成功");
    case Cli::Problems: return QStringLiteral("发现问题、有被拒绝的行或操作失败（详见标准错误）");
    case Cli::Usage: return QStringLiteral("命令行参数错误");
    case Cli::CannotOpen: return QStringLiteral("无法打开数据文件夹或帐本");
    case Cli::InUse: return QStringLiteral("帐本正被 Dunvell流水帐 打开，拒绝写入");
    case Cli::NotConfirmed: return QStringLiteral("需要确认：没有 --yes");
    }
    return QString();
}
} // namespace

QString Cli::exitCodeHelp(const QList<Exit> &codes)
{
    QStringList lines{QStringLiteral("退出码：")};
    for (Exit c : codes)
        lines << QStringLiteral("  %1  %2").arg(int(c)).arg(codeText(c));
    return lines.join(u'\n');
}

void Cli::out(const QString &line)
{
    // Each line is flushed at once so it interleaves in order with the progress bar and with the
    // other stream.
    const QByteArray b = (line + u'\n').toUtf8();
    fwrite(b.constData(), 1, b.size(), stdout);
    fflush(stdout);
}

void Cli::err(const QString &line)
{
    const QByteArray b = (line + u'\n').toUtf8();
    fwrite(b.constData(), 1, b.size(), stderr);
    fflush(stderr);
}

// The bar draws only when standard error is a terminal, so logs of scheduled runs get no
// carriage-return output.
Cli::Progress::Progress(QString label) : label_(std::move(label)), tty_(isatty(STDERR_FILENO) == 1) {}

Cli::Progress::~Progress()
{
    done();
}

void Cli::Progress::set(int percent)
{
    if (!tty_)
        return;
    // Percent is clamped to 0..100 and redrawn only on change; e.g. 47 fills 47*30/100 = 14 of the
    // 30 cells, and the leading \r makes each draw overwrite the last.
    percent = qBound(0, percent, 100);
    if (percent == shown_)
        return;
    shown_ = percent;
    const int width = 30;
    const int filled = percent * width / 100;
    const QString bar = QString(filled, u'#') + QString(width - filled, u'.');
    const QByteArray b = QStringLiteral("\r%1 [%2] %3%").arg(label_, bar).arg(percent, 3).toUtf8();
    fwrite(b.constData(), 1, b.size(), stderr);
    fflush(stderr);
}

std::function<void(int)> Cli::Progress::callback()
{
    // The callback captures this, so it must not run after the Progress is destroyed.
    return [this](int p) { set(p); };
}

void Cli::Progress::done()
{
    // The line is cleared only if something was drawn; resetting shown_ to -1 makes a second
    // done(), such as the destructor's, a no-op and lets a later set draw again.
    if (tty_ && shown_ >= 0) {
        fputs("\r\033[K", stderr);
        fflush(stderr);
    }
    shown_ = -1;
}

QString Cli::dataFolder(const QCommandLineParser &parser)
{
    const QString given = parser.value(QStringLiteral("data"));
    // An empty --data falls back to the window's folder; a given one is made absolute.
    return given.isEmpty() ? DataLocation::existingDataFolderForThisProgram() : QDir(given).absolutePath();
}

std::optional<int> Cli::parse(QCommandLineParser &parser, const QStringList &args, const QString &description,
                              const QList<Exit> &codes)
{
    parser.setApplicationDescription(description + u'\n' + u'\n' + exitCodeHelp(codes));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("data"),
                      QStringLiteral("数据文件夹（默认与程序窗口相同：程序旁有 data 文件夹时用它，"
                                     "否则用用户数据文件夹，例如 ~/.local/share/dunvell）。"),
                      QStringLiteral("文件夹")});
    if (!parser.parse(args)) {
        err(parser.errorText());
        err(QStringLiteral("用 --help 查看用法。"));
        return Usage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out(parser.helpText());
        return Ok;
    }
    // Whatever the command: a restore cut off between its two moves is
    // completed before anything reads the data folder.
    const RestoreJournal::Recovery recovery = RestoreJournal::recover(dataFolder(parser));
    if (!recovery.message.isEmpty())
        err(recovery.message);
    return std::nullopt;
}
