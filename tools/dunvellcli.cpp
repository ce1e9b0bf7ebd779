// dunvell-cli: check, backup, restore, import and export without the window,
// on the same core library as the program.
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>
#include <pwd.h>
#include <unistd.h>

#include "audit/audit.h"
#include "cli/cli.h"
#include "home/startup.h"

namespace {
struct Command {
    const char *name;
    int (*run)(const QStringList &);
    const char *summary;
};

const Command Commands[] = {
    {"check", Cli::check, "检查帐本（integrity_check 与帐目规则）"},
    {"create", Cli::create, "建立新帐本（文件，或 --postgres 在数据库服务器上）"},
    {"copy", Cli::copy, "在文件与数据库服务器之间复制整个帐本"},
    {"backup", Cli::backup, "备份数据文件夹到 backup.bak"},
    {"restore", Cli::restore, "用备份文件恢复数据文件夹"},
    {"import", Cli::importVouchers, "从 CSV 文件导入单据并过帐"},
    {"export", Cli::exportReport, "导出报表为 CSV、xlsx 或 PDF"},
};

void usage()
{
    QStringList lines{QStringLiteral("用法：dunvell-cli <命令> [选项]"), QString(), QStringLiteral("命令：")};
    for (const Command &c : Commands)
        lines << QStringLiteral("  %1  %2")
                     .arg(QString::fromLatin1(c.name), -8)
                     .arg(QString::fromUtf8(c.summary));
    lines << QString() << QStringLiteral("每个命令的选项和退出码：dunvell-cli <命令> --help") << QString()
          << Cli::exitCodeHelp(
                 {Cli::Ok, Cli::Problems, Cli::Usage, Cli::CannotOpen, Cli::InUse, Cli::NotConfirmed});
    Cli::out(lines.join(u'\n'));
}

// The offscreen platform complains about a missing runtime folder it never needs.
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("QStandardPaths:")))
        return;
    Cli::err(qFormatLogMessage(type, context, text));
}

bool wantsPdf(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = QByteArray(argv[i]).toLower();
        if (a == "pdf" || a.endsWith(".pdf") || a == "--format=pdf")
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    // Pages are painted only for PDF files, and never on a screen.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && QByteArray(argv[1]) == "export" && wantsPdf(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietPlatform);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("dunvell-cli"));
    // The operation log names who worked without the window: the system's
    // user, which a scheduler has too.
    const passwd *account = getpwuid(geteuid());
    Audit::setCurrentUser(
        QStringLiteral("dunvell-cli（%1）")
            .arg(account ? QString::fromLocal8Bit(account->pw_name) : QString::number(geteuid())));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2 || args[1] == u"--help" || args[1] == u"-h" || args[1] == u"help") {
        usage();
        return args.size() < 2 ? Cli::Usage : Cli::Ok;
    }
    for (const Command &c : Commands) {
        if (args[1] == QLatin1String(c.name))
            return c.run(args.mid(1));
    }
    Cli::err(QStringLiteral("未知的命令：%1").arg(args[1]));
    usage();
    return Cli::Usage;
}
