#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "context/appcontext.h"
#include "context/session.h"

class BookLock;
class ClockSetter;
class DataModule;
class Tmainform;
class WidgetDialogs;

// The program from its start to the main loop: file checks, login, splash,
// the main window and the data module. Subsystems hook in through
// addWiring(), which runs once the main window and the data module exist and
// before the window is shown.
class Program {
public:
    // Folders default to <program folder>/data and the system's temporary folder.
    explicit Program(QString dataFolder = QString(), QString tempFolder = QString());
    ~Program();

    // Replaces the real clock (tests).
    void setClock(std::unique_ptr<ClockSetter> clock);

    using Wiring = std::function<void(Program &)>;
    void addWiring(Wiring wiring) { wirings_.push_back(std::move(wiring)); }

    // Runs the whole start-up and the main loop; the exit code.
    int run();

    // The whole login: archive, skin, its own connection. Nothing when it was
    // cancelled, failed three times or could not start.
    std::optional<CurrentUser> login();
    // Ends the program (lock window, failed switch of user, lost user row).
    void endProgram();
    // Ends the program and starts it again (after a restore of the data).
    void restart();

    AppContext &context() { return ctx_; }
    Tmainform &mainWindow() { return *main_; }
    WidgetDialogs &dialogs() { return *dialogs_; }
    QString dataFolder() const { return dataFolder_; }
    QString programFolder() const;

    // Exit code of a start-up that stopped on an error (message shown).
    static constexpr int StartupFailed = 1;

private:
    bool singleInstance();
    void applySkin(const QString &styleSheet);
    // Stops the start-up: the message, its detail in the log beside the book.
    void startupError(const QString &message, const QString &detail);
    // Recognises data.dat; false when the program must stop. A book that is
    // not ours or is damaged leads to the no-data mode, which offers restore.
    bool checkBook(bool &noData);

    QString dataFolder_;
    QString tempFolder_;
    std::unique_ptr<BookLock> lock_;
    bool startFailed_ = false;
    std::unique_ptr<WidgetDialogs> dialogs_;
    std::unique_ptr<ClockSetter> clock_;
    std::unique_ptr<DataModule> dm_;
    AppState state_;
    AppContext ctx_;
    std::unique_ptr<Tmainform> main_;
    std::vector<Wiring> wirings_;
    bool restart_ = false;
};

// The shell's own entries: log-out, lock, change password, the date dialog.
void wireShellEntries(Program &program);
