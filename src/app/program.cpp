/*
 * Runs the program's start-up as a fixed sequence, then the main loop. run() finishes interrupted
 * work, checks the data folder and takes the book lock. It then inspects the book file and either
 * logs the user in or enters no-data mode. Next it shows a splash, builds the data module and main
 * window, fills the shared AppContext, calls each registered wiring in order and enters exec().
 * Start-up failures go through startupError, which logs the detail, shows the message and sets
 * startFailed_, so run() returns StartupFailed instead of 0. wireShellEntries adds entries that
 * call back into the Program.
 */
#include "app/program.h"

#include <QApplication>
#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>

#include "maintenance/windows/tfmsetdate.h"
#include "common/clock.h"
#include "home/datalocation.h"
#include "home/startup.h"
#include "app/mainform.h"
#include "app/splash.h"
#include "uikit/widgetdialogs.h"
#include "store/bookcheck.h"
#include "desks/desks.h"
#include "vouchers/draftstore.h"
#include "store/booklocation.h"
#include "store/booklock.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/dblog.h"
#include "store/files.h"
#include "users/accounts.h"
#include "users/userswitch.h"
#include "users/windows/tfmchgpw.h"
#include "users/windows/tfmlock.h"
#include "users/windows/tfmlogin.h"
#include "vouchers/bankaccounts.h"

// An empty argument falls back to the default folder. Dialogs and the clock are created here, so
// both exist before run().
Program::Program(QString dataFolder, QString tempFolder)
    : dataFolder_(dataFolder.isEmpty() ? DataLocation::dataFolderForThisProgram() : dataFolder),
      tempFolder_(tempFolder.isEmpty() ? Startup::tempFolder() : tempFolder),
      dialogs_(std::make_unique<WidgetDialogs>()), clock_(std::make_unique<SystemClockSetter>())
{
}

void Program::setClock(std::unique_ptr<ClockSetter> clock)
{
    clock_ = std::move(clock);
    // ctx_.clock is updated as well, so a replacement made after run() has filled ctx_ still
    // reaches the context.
    ctx_.clock = clock_.get();
}

Program::~Program()
{
    // The window goes before the services it was handed.
    main_.reset();
}

QString Program::programFolder() const
{
    // The path gets a trailing separator and native separators, e.g. a folder ending in a
    // backslash on Windows.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/');
}

void Program::applySkin(const QString &styleSheet)
{
    // The cast yields null when only a QCoreApplication exists, and then no style sheet is
    // applied.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(styleSheet);
}

void Program::startupError(const QString &message, const QString &detail)
{
    DbLog::write(dataFolder_, QStringLiteral("start-up: ") + detail);
    dialogs_->message(message);
    // run() reads this flag to return StartupFailed instead of 0.
    startFailed_ = true;
}

bool Program::singleInstance()
{
    // Beside the book, so that other users and other computers see it too.
    lock_ = std::make_unique<BookLock>(dataFolder_);
    // Held and Free both let start-up continue. HeldElsewhere stops it with a plain message and no
    // startup error. Failed drops to the checks below.
    switch (lock_->acquire()) {
    case BookLock::State::Held:
    case BookLock::State::Free: return true;
    case BookLock::State::HeldElsewhere: {
        QString text = QStringLiteral("Dunvell流水帐已经在运行，不能同时运行两个程序。\n帐本 %1 正在被使用")
                           .arg(QDir::toNativeSeparators(QDir(dataFolder_).filePath(Files::MainBook)));
        // The holder is appended in parentheses only when the lock reports one.
        if (!lock_->holder().isEmpty())
            text += QStringLiteral("（%1）").arg(lock_->holder());
        dialogs_->message(text + QStringLiteral("。"));
        return false;
    }
    case BookLock::State::Failed: break;
    }
    // A data folder that cannot be written is the book all the same: say so.
    if (!QFileInfo(dataFolder_).isWritable()) {
        BookCheck::Result readOnly;
        readOnly.state = BookCheck::State::ReadOnly;
        startupError(BookCheck::message(readOnly, Files::MainBook),
                     QStringLiteral("lock: folder not writable: ") + lock_->error());
        return false;
    }
    startupError(QStringLiteral("无法在数据文件夹 %1 中建立锁文件%2，程序无法正常启动。"
                                "请检查文件夹的权限和磁盘空间后重新启动程序。")
                     .arg(QDir::toNativeSeparators(dataFolder_), BookLock::FileName),
                 QStringLiteral("lock: ") + lock_->error());
    return false;
}

bool Program::checkBook(bool &noData)
{
    // A book on a server has no file to look at; the log-in connects to it.
    if (BookLocation::of(dataFolder_) == BookLocation::Kind::Postgres)
        return true;
    const BookCheck::Result check = BookCheck::inspect(QDir(dataFolder_).filePath(Files::MainBook));
    switch (check.state) {
    case BookCheck::State::Ok: return true;
    // A missing book switches to no-data mode but lets start-up continue.
    case BookCheck::State::Missing: noData = true; return true;
    case BookCheck::State::NotABook:
    case BookCheck::State::Damaged: {
        DbLog::write(dataFolder_, QStringLiteral("start-up: data.dat: ") + check.detail);
        // The restore of the no-data mode is the way out.
        const Startup::Interface resources = Startup::loadInterface(dataFolder_, tempFolder_);
        if (resources.ok)
            applySkin(resources.styleSheet);
        dialogs_->message(BookCheck::message(check, Files::MainBook));
        noData = true;
        return true;
    }
    case BookCheck::State::ReadOnly:
    case BookCheck::State::Unreadable:
        // Read-only and unreadable books stop start-up with StartupFailed.
        startupError(BookCheck::message(check, Files::MainBook), QStringLiteral("data.dat: ") + check.detail);
        return false;
    }
    // Reached only for a state value outside the listed cases.
    return false;
}

std::optional<CurrentUser> Program::login()
{
    // The interface and skin are reloaded on each call, including calls made later by a user
    // switch.
    const Startup::Interface resources = Startup::loadInterface(dataFolder_, tempFolder_);
    if (!resources.ok) {
        startupError(QStringLiteral("无法解开界面文件%1，程序无法正常启动。"
                                    "请检查临时文件夹的磁盘空间和权限，或者重新安装程序。")
                         .arg(Files::InterfaceArchive),
                     QStringLiteral("interface: ") + resources.error);
        return std::nullopt;
    }
    applySkin(resources.styleSheet);

    // The static counter gives each login connection its own name, e.g. login_0 and then login_1,
    // because fetchAndAddRelaxed returns the old value.
    static QAtomicInt logins;
    Database db(QStringLiteral("login_%1").arg(logins.fetchAndAddRelaxed(1)));
    QString error;
    if (!BookLocation::openMain(db, dataFolder_, &error)) {
        const bool onServer = BookLocation::of(dataFolder_) == BookLocation::Kind::Postgres;
        startupError(onServer ? QStringLiteral("无法连接帐本所在的数据库服务器，程序无法正常启动。"
                                               "请检查网络和服务器，或者请求技术支持协助。\n")
                                    + error
                              : QStringLiteral("无法打开数据文件%1，程序无法正常启动。"
                                               "请恢复备份数据或者请求技术支持协助。")
                                    .arg(Files::MainBook),
                     QStringLiteral("login open: ") + error);
        return std::nullopt;
    }
    // Read before the dialog shows: a dialog that closes itself from its
    // show event would leave an invisible loop behind.
    try {
        // The result is discarded; the call only proves that the staff rows can be read before the
        // dialog opens.
        Accounts::staffNumbers(db);
    } catch (const DbError &e) {
        db.close();
        startupError(QStringLiteral("无法读取数据文件%1中的职员资料，程序无法正常启动。"
                                    "请恢复备份数据或者请求技术支持协助。")
                         .arg(Files::MainBook),
                     QStringLiteral("login staff: ") + e.message());
        return std::nullopt;
    }
    WidgetDialogs loginDialogs; // the dialog's own message window
    std::optional<CurrentUser> user;
    {
        Tfmlogin dialog(&db, loginDialogs);
        if (dialog.run())
            user = dialog.user();
    }
    // On success, failure or cancel after opening, the login connection is closed before
    // returning.
    db.close();
    return user;
}

void Program::endProgram()
{
    QCoreApplication::exit(0);
}

void Program::restart()
{
    // run() reads this flag after exec() returns to decide whether to start a new copy.
    restart_ = true;
    QCoreApplication::exit(0);
}

int Program::run()
{
    QCoreApplication::setApplicationName(Startup::AppTitle);
    Startup::finishInterruptedWork(dataFolder_, *dialogs_);
    const Startup::FolderCheck check = Startup::checkDataFolder(dataFolder_);
    if (check.state == Startup::FolderState::Missing) {
        dialogs_->message(check.message);
        return 0;
    }
    if (!singleInstance())
        return startFailed_ ? StartupFailed : 0;

    bool noData = check.state == Startup::FolderState::NoData;
    if (noData) {
        // The message comes before any login could skin the windows.
        const Startup::Interface resources = Startup::loadInterface(dataFolder_, tempFolder_);
        if (resources.ok)
            applySkin(resources.styleSheet);
        dialogs_->message(check.message);
    } else if (!checkBook(noData)) {
        return StartupFailed;
    }
    if (noData) {
        // In no-data mode the login dialog runs without a database and its result is ignored.
        Tfmlogin(nullptr, *dialogs_).run();
        state_.noDataMode = true;
    } else {
        const auto user = login();
        if (!user)
            return startFailed_ ? StartupFailed : 0;
        state_.user = *user;
    }

    // Splash while the main window is built.
    Startup::Interface resources = Startup::loadInterface(dataFolder_, tempFolder_);
    QPixmap splashPicture;
    // The splash picture is requested even when the interface failed to load; an empty picture
    // shows the title instead.
    splashPicture.loadFromData(resources.picture(QStringLiteral("splash.png")));
    Tfmsplash splash(splashPicture);
    splash.show();
    splash.setProgress(QStringLiteral("正在加载软件界面(OfficeBlue)..."));
    if (resources.ok)
        applySkin(resources.styleSheet);

    dm_ = std::make_unique<DataModule>(dataFolder_);
    // Each book the data module opens gets the bank-account, desk and draft schemas ensured.
    dm_->setUpgrade([](Database &db) {
        BankAccounts::ensureSchema(db);
        Desks::ensureSchema(db);
        DraftStore::ensureSchema(db);
    });
    // ctx_ must be complete before Tmainform is constructed from it.
    ctx_.dm = dm_.get();
    ctx_.dialogs = dialogs_.get();
    ctx_.state = &state_;
    ctx_.clock = clock_.get();
    main_ = std::make_unique<Tmainform>(ctx_);
    main_->setInterface(resources);
    splash.setProgress(QStringLiteral("正在初始化程序..."));
    const QString banner =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("banner.bmp"));
    if (QFile::exists(banner))
        main_->setBanner(QPixmap(banner));
    Startup::recordProgramFolder(tempFolder_, programFolder());
    // Messages are parented to the main window from here on.
    dialogs_->setParentWindow(main_.get());
    dialogs_->threeAskWindow(); // created once for the run

    // The wirings run in the order they were added, after the window and data module exist and
    // before the window shows.
    for (const Wiring &wire : wirings_)
        wire(*this);

    splash.hide();
    main_->show();
    // endProgram() and restart() both exit with 0, so the code alone does not tell them apart;
    // restart_ does.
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

    form.setEntryAction(QStringLiteral("show.setdate"), [&form, &ctx] {
        Tfmsetdate dialog(*ctx.dialogs, ctx.clock, ctx.today(), &form);
        dialog.exec();
    });
    form.setEntryAction(QStringLiteral("menu.logout"), [&form, &ctx, p] {
        // The switch gets login() for the new user and endProgram() for failure. The window
        // refreshes only when the result is Switched.
        const auto result = UserSwitch::run(
            *ctx.dialogs, ctx.state->user, [p] { return p->login(); }, [p] { p->endProgram(); });
        if (result == UserSwitch::Result::Switched)
            form.applyUser();
    });
    form.setEntryAction(QStringLiteral("title.lock"), [&form, &ctx, p] {
        // Both the lock and password windows receive endProgram(), so either one can end the
        // program.
        Tfmlock window(
            ctx.db(), *ctx.dialogs, ctx.state->user.staffNo, [p] { p->endProgram(); }, &form);
        window.exec();
    });
    form.setEntryAction(QStringLiteral("menu.password"), [&form, &ctx, p] {
        Tfmchgpw window(
            ctx.db(), *ctx.dialogs, ctx.state->user.staffNo, [p] { p->endProgram(); }, &form);
        window.exec();
    });
}
