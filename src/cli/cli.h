#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCommandLineParser;

// The command-line companion: every command of dunvell-cli is one function
// that takes its own arguments (the command name first) and returns the
// process's exit status.
namespace Cli {

enum Exit {
    Ok = 0,          // done; every check held
    Problems = 1,    // the work found problems, refused rows or failed
    Usage = 2,       // wrong arguments
    CannotOpen = 3,  // no data folder or book, or not readable
    InUse = 4,       // the window (or another copy) has the book open
    NotConfirmed = 5 // a question needs --yes
};

// The exit codes as the help of every command lists them.
QString exitCodeHelp(const QList<Exit> &codes);

// Standard output and standard error in UTF-8.
void out(const QString &line);
void err(const QString &line);

// A bar on standard error while the work runs, only on a terminal.
class Progress {
public:
    explicit Progress(QString label);
    ~Progress();
    void set(int percent);
    std::function<void(int)> callback();
    void done();

private:
    QString label_;
    bool tty_ = false;
    int shown_ = -1;
};

// The data folder: --data, else the one the window uses (DataLocation).
QString dataFolder(const QCommandLineParser &parser);
// Parses the command's arguments; on --help prints it and returns Ok, on an
// error prints it and returns Usage; nothing when the command should run.
std::optional<int> parse(QCommandLineParser &parser, const QStringList &args, const QString &description,
                         const QList<Exit> &codes);

int check(const QStringList &args);
int create(const QStringList &args);
int copy(const QStringList &args);
int backup(const QStringList &args);
int restore(const QStringList &args);
int importVouchers(const QStringList &args);
int exportReport(const QStringList &args);
} // namespace Cli
