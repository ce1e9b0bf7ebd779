/*
 * Drives one run of the application. Program holds the data and temp folders, the dialog service
 * and the clock setter, and during run it also holds the data module and the main window, which
 * are handed to the window through ctx_. run takes the single-instance lock, checks the data
 * folder, logs a user in or enters no-data mode, builds the main window under a splash screen,
 * applies the registered wirings and then enters the event loop. endProgram and restart both leave
 * that loop; restart also releases the window, data module and lock, and starts a new copy of the
 * program.
 */
#include "shell/windows/program.h"

#include <QApplication>
#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPixmap>
#include <QProcess>

#include "maintenance/windows/tfmsetdate.h"
#include "common/clock.h"
#include "shell/datalocation.h"
#include "shell/startup.h"
#include "shell/windows/mainform.h"
#include "shell/windows/splash.h"
#include "shell/windows/widgetdialogs.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/files.h"
#include "users/userswitch.h"
#include "users/windows/tfmchgpw.h"
#include "users/windows/tfmlock.h"
#include "users/windows/tfmlogin.h"

Program::Program(QString dataFolder, QString tempFolder)
    : dataFolder_(dataFolder.isEmpty() ? DataLocation::dataFolderForThisProgram() : dataFolder),
      tempFolder_(tempFolder.isEmpty() ? Startup::tempFolder() : tempFolder),
      dialogs_(std::make_unique<WidgetDialogs>()), clock_(std::make_unique<SystemClockSetter>())
{
}

void Program::setClock(std::unique_ptr<ClockSetter> clock)
{
    // ctx_.clock is updated too, because the pointer it held dies with the replaced unique_ptr.
    clock_ = std::move(clock);
    ctx_.clock = clock_.get();
}

Program::~Program()
{
    // The window goes before the services it was handed.
    main_.reset();
}

QString Program::programFolder() const
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/');
}

void Program::applySkin(const QString &styleSheet)
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(styleSheet);
}

bool Program::singleInstance()
{
    // The lock file lives in the temp folder, so copies that share that folder exclude each other.
    // tryLock waits up to 100 ms; on failure the message is shown and run returns 0. lock_ stays
    // held until run resets it for a restart or until Program is destroyed.
    lock_ = std::make_unique<QLockFile>(QDir(tempFolder_).filePath(
        QStringLiteral("dunvell.lock")));
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(100))
        return true;
    dialogs_->message(QStringLiteral("Dunvell流水帐已经在运行，不能同时运行两个程序。"));
    return false;
}

std::optional<CurrentUser> Program::login()
{
    // Skins the application before the login dialog appears. A failed resource load or a failed
    // open of the main book gives nullopt, and so does a login dialog that is not completed.
    const Startup::Interface resources = Startup::loadInterface(dataFolder_, tempFolder_);
    if (!resources.ok)
        return std::nullopt;
    applySkin(resources.styleSheet);

    static QAtomicInt logins;
    // Each call takes a fresh connection name (login_0, login_1, and so on), so a repeated login,
    // such as the one from menu.logout, never reuses a name.
    Database db(QStringLiteral("login_%1").arg(logins.fetchAndAddRelaxed(1)));
    if (!db.open(QDir(dataFolder_).filePath(Files::MainBook)))
        return std::nullopt;
    WidgetDialogs loginDialogs; // the dialog's own message window
    std::optional<CurrentUser> user;
    {
        Tfmlogin dialog(&db, loginDialogs);
        if (dialog.run())
            user = dialog.user();
    }
    db.close();
    return user;
}

void Program::endProgram()
{
    QCoreApplication::exit(0);
}

void Program::restart()
{
    // This only sets the flag; run acts on it after exec returns.
    restart_ = true;
    QCoreApplication::exit(0);
}

int Program::run()
{
    QCoreApplication::setApplicationName(Startup::AppTitle);
    if (!singleInstance())
        return 0;

    const Startup::FolderCheck check = Startup::checkDataFolder(dataFolder_);
    if (check.state == Startup::FolderState::NoData) {
        // The message comes before any login could skin the windows.
        const Startup::Interface resources = Startup::loadInterface(dataFolder_, tempFolder_);
        if (resources.ok)
            applySkin(resources.styleSheet);
    }
    if (check.state == Startup::FolderState::Missing) {
        dialogs_->message(check.message);
        return 0;
    }
    if (check.state == Startup::FolderState::NoData) {
        dialogs_->message(check.message);
        // In no-data mode the login dialog runs with no database and its result is ignored. The
        // run goes on with noDataMode set and no user.
        Tfmlogin(nullptr, *dialogs_).run();
        state_.noDataMode = true;
    } else {
        const auto user = login();
        if (!user)
            return 0;
        state_.user = *user;
    }

    // Splash while the main window is built.
    Startup::Interface resources = Startup::loadInterface(dataFolder_, tempFolder_);
    QPixmap splashPicture;
    splashPicture.loadFromData(resources.picture(QStringLiteral("splash.png")));
    Tfmsplash splash(splashPicture);
    splash.show();
    splash.setProgress(QStringLiteral("正在加载软件界面(OfficeBlue)..."));
    if (resources.ok)
        applySkin(resources.styleSheet);

    dm_ = std::make_unique<DataModule>(dataFolder_);
    // ctx_ must be complete before Tmainform is built from it.
    ctx_.dm = dm_.get();
    ctx_.dialogs = dialogs_.get();
    ctx_.state = &state_;
    ctx_.clock = clock_.get();
    main_ = std::make_unique<Tmainform>(ctx_);
    main_->setInterface(resources);
    splash.setProgress(QStringLiteral("正在初始化程序..."));
    const QString banner = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("banner.bmp"));
    if (QFile::exists(banner))
        main_->setBanner(QPixmap(banner));
    Startup::recordProgramFolder(tempFolder_, programFolder());
    dialogs_->setParentWindow(main_.get());
    dialogs_->threeAskWindow(); // created once for the run

    // Wirings run only after the window and ctx_ exist, because they reach both through mainWindow
    // and context.
    for (const Wiring &wire : wirings_)
        wire(*this);

    splash.hide();
    main_->show();
    const int code = QCoreApplication::exec();
    if (restart_) {
        // The new copy must find the single-instance lock free.
        main_.reset();
        dm_.reset();
        lock_.reset();
        QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                QCoreApplication::arguments().mid(1));
    }
    return code;
}

void wireShellEntries(Program &program)
{
    Tmainform &form = program.mainWindow();
    AppContext &ctx = program.context();
    Program *p = &program;

    // Each action captures the form and the context by reference, so it relies on both outliving
    // the window's entries.
    form.setEntryAction(QStringLiteral("show.setdate"), [&form, &ctx] {
        Tfmsetdate dialog(*ctx.dialogs, ctx.clock, ctx.today(), &form);
        dialog.exec();
    });
    form.setEntryAction(QStringLiteral("menu.logout"), [&form, &ctx, p] {
        const auto result = UserSwitch::run(
            *ctx.dialogs, ctx.state->user, [p] { return p->login(); }, [p] { p->endProgram(); });
        if (result == UserSwitch::Result::Switched)
            form.applyUser();
    });
    form.setEntryAction(QStringLiteral("title.lock"), [&form, &ctx, p] {
        Tfmlock window(ctx.db(), *ctx.dialogs, ctx.state->user.staffNo, [p] { p->endProgram(); },
                       &form);
        window.exec();
    });
    form.setEntryAction(QStringLiteral("menu.password"), [&form, &ctx, p] {
        Tfmchgpw window(ctx.db(), *ctx.dialogs, ctx.state->user.staffNo,
                        [p] { p->endProgram(); }, &form);
        window.exec();
    });
}
