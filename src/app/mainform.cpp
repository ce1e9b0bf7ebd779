/*
 * Runs the main window: a frameless window with its own title bar, menus and board, whose entries
 * are string keys resolved to actions registered by the wiring functions. trigger maps a tile,
 * link or title key to the menu entry it stands for, applies the backup and closing checks, and
 * hands over to runAction, which calls the registered action or falls back to exit, silence for
 * hooks, or a not-provided message. The first show connects the book, runs the show hooks and
 * applies the book's settings, falling back to no-data mode when the book cannot be opened;
 * closing saves the maximised state and runs the close hook.
 */
#include "app/mainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/dates.h"
#include "common/dialogs.h"
#include "home/mainsettings.h"
#include "home/startup.h"
#include "uikit/guard.h"
#include "store/dblog.h"
#include "app/titlebar.h"
#include "store/booklocation.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "users/rightsstore.h"

namespace {
const QString NotProvided = QStringLiteral("该功能暂未提供。");

// Keys that do nothing while no action is registered.
bool isHook(const QString &key)
{
    // Hook keys mark points in startup, timers and closing where wiring may attach work, so an
    // unregistered one is skipped without the not-provided message.
    return key.startsWith(u"show.") || key.startsWith(u"timer.") || key.startsWith(u"close.");
}

// "tile.income" -> "menu.income", "title.backup" -> "menu.backup", ...
QString standsFor(const QString &key)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("tile.cashexpense"), QStringLiteral("menu.cashexpense")},
        {QStringLiteral("tile.income"), QStringLiteral("menu.income")},
        {QStringLiteral("tile.partnerpayment"), QStringLiteral("menu.partnerpayment")},
        {QStringLiteral("tile.partners"), QStringLiteral("menu.partners")},
        {QStringLiteral("tile.staff"), QStringLiteral("menu.staff")},
        {QStringLiteral("tile.drafts"), QStringLiteral("menu.drafts")},
        {QStringLiteral("link.reconciliation"), QStringLiteral("menu.reconciliation")},
        {QStringLiteral("link.ledger"), QStringLiteral("menu.ledger")},
        {QStringLiteral("title.backup"), QStringLiteral("menu.backup")},
        {QStringLiteral("title.calculator"), QStringLiteral("menu.calculator")},
        {QStringLiteral("title.calendar"), QStringLiteral("menu.calendar")},
        {QStringLiteral("title.password"), QStringLiteral("menu.password")},
        {QStringLiteral("title.logout"), QStringLiteral("menu.logout")},
    };
    // Keys not in the map give an empty string, which trigger reads as standing for themselves.
    return map.value(key);
}
} // namespace

QString Tmainform::objectNameOf(const QString &key)
{
    // The part before the first dot picks the prefix: "menu.backup" gives "mi_backup" and
    // "title.backup" gives "btn_backup". A key without a dot makes indexOf return -1, so left
    // keeps the whole key, mid(0) repeats it, and "foo" becomes "btn_foo".
    const qsizetype dot = key.indexOf(u'.');
    const QString kind = key.left(dot);
    const QString rest = key.mid(dot + 1);
    if (kind == u"menu")
        return QStringLiteral("mi_") + rest;
    if (kind == u"tile")
        return QStringLiteral("tile_") + rest;
    if (kind == u"link")
        return QStringLiteral("lnk_") + rest;
    return QStringLiteral("btn_") + rest;
}

const QStringList &Tmainform::entryKeys()
{
    // The keys are built once on first call and returned by reference.
    static const QStringList keys = {
        QStringLiteral("menu.logout"),         QStringLiteral("menu.backup"),
        QStringLiteral("menu.restore"),        QStringLiteral("menu.download"),
        QStringLiteral("menu.upload"),         QStringLiteral("menu.exit"),
        QStringLiteral("menu.calculator"),     QStringLiteral("menu.calendar"),
        QStringLiteral("menu.onlineupdate"),   QStringLiteral("menu.password"),
        QStringLiteral("menu.settings"),       QStringLiteral("menu.booklocation"),
        QStringLiteral("menu.maintenance"),    QStringLiteral("menu.undomonth"),
        QStringLiteral("menu.rebuild"),        QStringLiteral("menu.help"),
        QStringLiteral("menu.news"),           QStringLiteral("menu.website"),
        QStringLiteral("menu.onlinehelp"),     QStringLiteral("menu.about"),
        QStringLiteral("menu.partners"),       QStringLiteral("menu.staff"),
        QStringLiteral("menu.incomesubjects"), QStringLiteral("menu.expensesubjects"),
        QStringLiteral("menu.bankaccounts"),   QStringLiteral("menu.income"),
        QStringLiteral("menu.cashexpense"),    QStringLiteral("menu.partnerpayment"),
        QStringLiteral("menu.transfer"),       QStringLiteral("menu.monthend"),
        QStringLiteral("menu.yearend"),        QStringLiteral("menu.drafts"),
        QStringLiteral("menu.reminder"),       QStringLiteral("menu.reconciliation"),
        QStringLiteral("menu.ledger"),         QStringLiteral("menu.closings"),
        QStringLiteral("menu.bankrecon"),      QStringLiteral("tile.cashexpense"),
        QStringLiteral("tile.income"),         QStringLiteral("tile.partnerpayment"),
        QStringLiteral("tile.partners"),       QStringLiteral("tile.staff"),
        QStringLiteral("tile.drafts"),         QStringLiteral("link.opening"),
        QStringLiteral("link.reconciliation"), QStringLiteral("link.ledger"),
        QStringLiteral("link.search"),         QStringLiteral("search.voucher"),
        QStringLiteral("search.partner"),      QStringLiteral("title.backup"),
        QStringLiteral("title.calculator"),    QStringLiteral("title.calendar"),
        QStringLiteral("title.password"),      QStringLiteral("title.lock"),
        QStringLiteral("title.logout"),        QStringLiteral("show.setdate"),
        QStringLiteral("timer.update"),        QStringLiteral("timer.reminder"),
        QStringLiteral("close.after")};
    return keys;
}

Tmainform::Tmainform(AppContext ctx, QWidget *parent) : QWidget(parent), ctx_(std::move(ctx))
{
    setObjectName(QStringLiteral("Tmainform"));
    setWindowTitle(Startup::AppTitle);
    // The window draws its own caption.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    buildTitleBar();
    layout->addWidget(titleBar_);
    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("img_banner"));
    banner_->hide();
    layout->addWidget(banner_);
    buildMenus();
    layout->addWidget(menuBar_);
    layout->addWidget(buildBoard(), 1);
    // Takes the room the board leaves when it is hidden (no-data mode), so
    // that the bars keep their height.
    titleBar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    menuBar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addStretch(0);
    // Without a system frame the corner grip is what resizes the window.
    grip_ = new QSizeGrip(this);
    grip_->setObjectName(QStringLiteral("grip"));
    layout->addWidget(grip_, 0, Qt::AlignBottom | Qt::AlignRight);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // The window starts filling the primary screen's work area rather than at a default size.
        setGeometry(screen->availableGeometry());
        // A change of display resolution maximises the window again.
        connect(screen, &QScreen::availableGeometryChanged, this, [this] {
            if (isVisible() && !isMinimized())
                showMaximized();
        });
    }
}

Tmainform::~Tmainform() = default;

void Tmainform::setEntryAction(const QString &key, std::function<void()> fn)
{
    // An empty function unregisters the key, so runAction falls back to its default handling
    // again.
    if (fn)
        actions_.insert(key, std::move(fn));
    else
        actions_.remove(key);
}

void Tmainform::runAction(const QString &key)
{
    if (auto it = actions_.constFind(key); it != actions_.constEnd()) {
        const auto fn = *it; // the action may replace itself
        fn();
        return;
    }
    // Exit works even when no action is registered for it.
    if (key == u"menu.exit") {
        close();
        return;
    }
    // The message needs the dialogs; without them an unregistered key does nothing.
    if (!isHook(key) && ctx_.dialogs)
        ctx_.dialogs->message(NotProvided);
}

void Tmainform::trigger(const QString &key)
{
    // A tile, link or title button stands for its menu entry.
    const QString meaning = standsFor(key).isEmpty() ? key : standsFor(key);
    // The backup confirmation is asked only when a backup action exists, so an unregistered backup
    // goes straight to the not-provided message.
    if (meaning == u"menu.backup" && actions_.contains(meaning)) {
        if (!ctx_.dialogs->confirm(QStringLiteral("确定要进行数据备份吗？")))
            return;
    } else if (meaning == u"menu.monthend" || meaning == u"menu.yearend") {
        if (!booksOpen()) {
            ctx_.dialogs->message(QStringLiteral("未开帐,不需要结算"));
            return;
        }
    }
    // The key itself runs when it has an action of its own; otherwise its menu meaning does, so
    // "tile.income" without an action runs "menu.income". The checks above used the meaning either
    // way.
    runAction(actions_.contains(key) ? key : meaning);
}

bool Tmainform::booksOpen()
{
    bool open = false;
    // Books count as open when the "createion" setting is non-zero; a failed read leaves the
    // answer false, which stops the closes.
    guarded(*ctx_.dialogs, [&] { open = Settings(ctx_.db()).integer(QStringLiteral("createion")) != 0; });
    return open;
}

// ---- show and close -------------------------------------------------------

void Tmainform::applyNoDataMode()
{
    // The named children are looked up by object name and dereferenced directly, so the board,
    // title bar and menus must have been built first.
    board_->hide();
    findChild<QLabel *>(QStringLiteral("lbl_qlgl"))->hide();
    for (const char *name :
         {"btn_backup", "btn_calculator", "btn_calendar", "btn_password", "btn_lock", "btn_logout"})
        findChild<QToolButton *>(QLatin1String(name))->hide();
    for (const char *name : {"menu_aux", "menu_adv", "menu_help"})
        findChild<QMenu *>(QLatin1String(name))->menuAction()->setVisible(false);
    for (const char *name : {"mi_logout", "sep_logout", "mi_backup", "mi_upload"})
        findChild<QAction *>(QLatin1String(name))->setVisible(false);
}

void Tmainform::runShowStep()
{
    // shown_ is set before any work, so a show event during the dialogs below does not start the
    // steps again.
    if (shown_)
        return;
    shown_ = true;
    AppState &state = *ctx_.state;
    dateLabel_->setText(Dates::titleText(ctx_.today()));
    if (state.noDataMode) {
        applyNoDataMode();
        return;
    }
    // A connect failure is logged in the data folder and explained by book kind: a Postgres book
    // gets the connection error, a file book a fixed message about its data files.
    if (!ctx_.dm->isConnected()) {
        QString error;
        if (!ctx_.dm->connect(&error)) {
            // Nothing may reach a book that is not there: carry on as without data.
            DbLog::write(ctx_.dm->dataFolder(), QStringLiteral("connect: ") + error);
            if (BookLocation::of(ctx_.dm->dataFolder()) == BookLocation::Kind::Postgres)
                ctx_.dialogs->message(error
                                      + QStringLiteral("\n程序只能以无数据方式运行。请检查帐本位置的设置"
                                                       "或者请求技术支持协助。"));
            else
                ctx_.dialogs->message(
                    QStringLiteral("无法打开数据文件data.dat或sdata.dat，程序只能以无数据方式运行。"
                                   "请恢复备份数据或者请求技术支持协助。"));
            state.noDataMode = true;
            applyNoDataMode();
            return;
        }
    }
    // The order matters: the desk joins first, so a refused start stops before the date hook and
    // before any settings are read.
    runAction(QStringLiteral("show.desk"));
    if (startupFailed_)
        return; // this user works at this computer already
    runAction(QStringLiteral("show.setdate"));

    MainSettings settings;
    if (!guarded(*ctx_.dialogs, [&] { settings = MainSettings::read(ctx_.db(), ctx_.today()); })) {
        // A book that cannot give its settings must not be worked in.
        stopStartup();
        return;
    }
    setCompanyName(settings.companyName);
    reloadLogo();
    // Settings are applied to the shared state before the user is applied and the rights-dependent
    // link is shown.
    settings.applyTo(state);
    showOpeningLink(!settings.booksOpen);
    if (settings.maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    applyUser();
    findChild<QLabel *>(QStringLiteral("lbl_qlgl"))->setVisible(state.rights.has(QStringLiteral("ckkxxx")));
    // The update and reminder hooks run later, once the window is up: the reminder after one
    // second, the update hook after three.
    QTimer::singleShot(3000, this, [this] { runAction(QStringLiteral("timer.update")); });
    QTimer::singleShot(1000, this, [this] { runAction(QStringLiteral("timer.reminder")); });
    // Today may have been corrected by the date dialog.
    dateLabel_->setText(Dates::titleText(ctx_.today()));
}

void Tmainform::stopStartup()
{
    startupFailed_ = true;
    // The window hides at once and the application exits with code 1 from the event loop, after
    // the current step has returned.
    hide();
    QTimer::singleShot(0, this, [] { QCoreApplication::exit(1); });
}

void Tmainform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!shown_)
        runShowStep();
}

void Tmainform::closeEvent(QCloseEvent *event)
{
    // Without data, or after a failed start, the window closes with no guard, no saved state and
    // no close hook.
    if (ctx_.state->noDataMode || startupFailed_) {
        event->accept();
        return;
    }
    // A close guard returning false keeps the window open.
    if (closeGuard_ && !closeGuard_()) {
        event->ignore();
        return;
    }
    // The maximised state is stored in the book only while it is connected.
    if (ctx_.dm && ctx_.dm->isConnected())
        guarded(*ctx_.dialogs, [this] { MainWindowState::store(ctx_.db(), isMaximized()); });
    runAction(QStringLiteral("close.after"));
    event->accept();
}

void Tmainform::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Restoring a window that was sized to the work area gives a somewhat
        // smaller one, so that "restore" visibly does something.
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        const QRect work = screen() ? screen()->availableGeometry() : QRect();
        if ((change->oldState() & Qt::WindowMaximized) && windowState() == Qt::WindowNoState && work.isValid()
            && geometry() == work) {
            // The restored size is 85% of the work area, at least 800 by 560 but never larger than
            // the area: a 1920 by 1040 area gives 1632 by 884, an 800 by 600 area gives 800 by
            // 560, centred.
            QRect normal(0, 0, qMin(work.width(), qMax(800, work.width() * 17 / 20)),
                         qMin(work.height(), qMax(560, work.height() * 17 / 20)));
            normal.moveCenter(work.center());
            setGeometry(normal);
        } else if (isMaximized() && work.isValid() && geometry() != work
                   && QGuiApplication::platformName() == u"xcb") {
            // An X display without a window manager leaves the size alone.
            setGeometry(work);
        }
        // The state follows every change, and the grip shows only when the window is not
        // maximised.
        if (ctx_.state)
            ctx_.state->maximised = isMaximized();
        titleBar_->updateMaximiseButton();
        grip_->setVisible(!isMaximized());
    }
}
