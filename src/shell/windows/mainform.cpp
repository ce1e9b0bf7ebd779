/*
 * Builds the frameless main window: a title bar, a hidden banner, a menu bar and a board of tiles,
 * links and search fields. Each clickable item carries a string key. A click goes to trigger,
 * which maps tile, link and title keys onto their menu twins and applies the backup confirmation
 * and the open-books check. It then calls runAction, which runs the action registered through
 * setEntryAction, closes on "menu.exit" or reports the entry as not provided. On first show,
 * runShowStep connects the database, reads settings and applies the user's rights, falling back to
 * no-data mode when the data cannot be opened. Object names come from objectNameOf, so rights and
 * no-data mode can find widgets with findChild.
 */
#include "shell/windows/mainform.h"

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

#include "common/dates.h"
#include "common/dialogs.h"
#include "shell/mainsettings.h"
#include "shell/startup.h"
#include "shell/windows/guard.h"
#include "store/dblog.h"
#include "shell/windows/titlebar.h"
#include "store/datamodule.h"
#include "store/settings.h"

namespace {
// Shown by runAction for a non-hook key that has no registered action and no built-in default.
const QString NotProvided = QStringLiteral("该功能暂未提供。");

// Keys that do nothing while no action is registered.
bool isHook(const QString &key)
{
    // Hook keys are fired by the window itself (the show step, the two timers, closing) rather
    // than by a click, so a hook with no action stays silent instead of showing NotProvided.
    return key.startsWith(u"show.") || key.startsWith(u"timer.") || key.startsWith(u"close.");
}

// "tile.income" -> "menu.income", "title.backup" -> "menu.backup", ...
QString standsFor(const QString &key)
{
    // Built once on first call. Only these thirteen keys are mapped; any other key, e.g.
    // "title.lock" or "link.opening", gets an empty string, which trigger reads as "the key stands
    // for itself".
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
    return map.value(key);
}

QString objectNameOf(const QString &key)
{
    // The text before the first dot picks the prefix and the rest is kept: "menu.income" gives
    // "mi_income", "tile.staff" gives "tile_staff", "link.opening" gives "lnk_opening", and any
    // other kind, e.g. "title.backup", gives "btn_backup". With no dot, indexOf is -1, so kind and
    // rest are both the whole key and "abc" becomes "btn_abc".
    const qsizetype dot = key.indexOf(u'.');
    const QString kind = key.left(dot);
    const QString rest = key.mid(dot + 1);
    // These prefixed names are what applyRights, applyNoDataMode, applyUser and showOpeningLink
    // look up with findChild, so a change to a prefix must be made there too.
    if (kind == u"menu")
        return QStringLiteral("mi_") + rest;
    if (kind == u"tile")
        return QStringLiteral("tile_") + rest;
    if (kind == u"link")
        return QStringLiteral("lnk_") + rest;
    return QStringLiteral("btn_") + rest;
}

// The link text colour, put into the style sheet built by makeLink.
const QColor LinkBlue(16, 37, 127);
} // namespace

// Keys that wiring code is expected to register. setInterface walks this list to find the tiles,
// but setEntryAction does not check against it, so an unlisted key still works as an action.
const QStringList &Tmainform::entryKeys()
{
    static const QStringList keys = {
        QStringLiteral("menu.logout"), QStringLiteral("menu.backup"),
        QStringLiteral("menu.restore"), QStringLiteral("menu.download"),
        QStringLiteral("menu.upload"), QStringLiteral("menu.exit"),
        QStringLiteral("menu.calculator"), QStringLiteral("menu.calendar"),
        QStringLiteral("menu.onlineupdate"), QStringLiteral("menu.password"),
        QStringLiteral("menu.settings"), QStringLiteral("menu.maintenance"),
        QStringLiteral("menu.undomonth"), QStringLiteral("menu.rebuild"),
        QStringLiteral("menu.help"), QStringLiteral("menu.news"),
        QStringLiteral("menu.website"), QStringLiteral("menu.onlinehelp"),
        QStringLiteral("menu.about"), QStringLiteral("menu.partners"),
        QStringLiteral("menu.staff"), QStringLiteral("menu.incomesubjects"),
        QStringLiteral("menu.expensesubjects"), QStringLiteral("menu.bankaccounts"), QStringLiteral("menu.income"),
        QStringLiteral("menu.cashexpense"), QStringLiteral("menu.partnerpayment"),
        QStringLiteral("menu.transfer"), QStringLiteral("menu.monthend"), QStringLiteral("menu.yearend"),
        QStringLiteral("menu.drafts"), QStringLiteral("menu.reminder"),
        QStringLiteral("menu.reconciliation"), QStringLiteral("menu.ledger"),
        QStringLiteral("menu.closings"),
        QStringLiteral("menu.bankrecon"),
        QStringLiteral("tile.cashexpense"), QStringLiteral("tile.income"),
        QStringLiteral("tile.partnerpayment"), QStringLiteral("tile.partners"),
        QStringLiteral("tile.staff"), QStringLiteral("tile.drafts"),
        QStringLiteral("link.opening"), QStringLiteral("link.reconciliation"),
        QStringLiteral("link.ledger"), QStringLiteral("link.search"),
        QStringLiteral("search.voucher"), QStringLiteral("search.partner"),
        QStringLiteral("title.backup"), QStringLiteral("title.calculator"),
        QStringLiteral("title.calendar"), QStringLiteral("title.password"),
        QStringLiteral("title.lock"), QStringLiteral("title.logout"),
        QStringLiteral("show.setdate"), QStringLiteral("timer.update"),
        QStringLiteral("timer.reminder"), QStringLiteral("close.after")};
    return keys;
}

// The context is taken by value and moved in. Everything after it reaches the database, the
// dialogs and the shared state through ctx_.
Tmainform::Tmainform(AppContext ctx, QWidget *parent) : QWidget(parent), ctx_(std::move(ctx))
{
    setObjectName(QStringLiteral("Tmainform"));
    setWindowTitle(Startup::AppTitle);
    // The window draws its own caption.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // Each build step creates the member it fills (titleBar_, menuBar_, board_), so it must run
    // before that member is added to the layout.
    buildTitleBar();
    layout->addWidget(titleBar_);
    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("img_banner"));
    // Stays hidden until setBanner receives a non-null pixmap.
    banner_->hide();
    layout->addWidget(banner_);
    buildMenus();
    layout->addWidget(menuBar_);
    // Stretch factor 1 lets the board take all free height while it is shown.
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

    // The window starts covering the primary screen's work area as a plain geometry, not as a
    // maximised state. With no primary screen, it keeps its default size.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
        // A change of display resolution maximises the window again.
        connect(screen, &QScreen::availableGeometryChanged, this, [this] {
            // Only a visible, non-minimised window is re-maximised, so a hidden or iconified
            // window is not brought up by a resolution change.
            if (isVisible() && !isMinimized())
                showMaximized();
        });
    }
}

Tmainform::~Tmainform() = default;

void Tmainform::setEntryAction(const QString &key, std::function<void()> fn)
{
    // A second registration under the same key replaces the first. An empty function removes the
    // key, so runAction falls back to its built-in defaults again.
    if (fn)
        actions_.insert(key, std::move(fn));
    else
        actions_.remove(key);
}

void Tmainform::runAction(const QString &key)
{
    if (auto it = actions_.constFind(key); it != actions_.constEnd()) {
        // Without the copy, an action that re-registers its own key would be running from a hash
        // slot that the insert may free.
        const auto fn = *it; // the action may replace itself
        fn();
        return;
    }
    // The built-in exit applies only when no action is registered for "menu.exit". It goes through
    // close(), so closeEvent and its guard still decide.
    if (key == u"menu.exit") {
        close();
        return;
    }
    // Reaches here for every unregistered non-hook key, e.g. "menu.news" when nothing wired it.
    if (!isHook(key) && ctx_.dialogs)
        ctx_.dialogs->message(NotProvided);
}

void Tmainform::trigger(const QString &key)
{
    // A tile, link or title button stands for its menu entry.
    const QString meaning = standsFor(key).isEmpty() ? key : standsFor(key);
    // The checks run on the meaning, so "title.backup" gets the same confirmation as
    // "menu.backup". The question is asked only when a backup action exists; otherwise runAction
    // just reports the entry as not provided.
    if (meaning == u"menu.backup" && actions_.contains(meaning)) {
        if (!ctx_.dialogs->confirm(QStringLiteral("确定要进行数据备份吗？")))
            return;
    } else if (meaning == u"menu.monthend" || meaning == u"menu.yearend") {
        if (!booksOpen()) {
            ctx_.dialogs->message(QStringLiteral("未开帐,不需要结算"));
            return;
        }
    }
    // A key with its own action wins over its meaning. If "title.backup" were registered, it would
    // run instead of "menu.backup", after the backup confirmation has already been asked.
    runAction(actions_.contains(key) ? key : meaning);
}

bool Tmainform::booksOpen()
{
    // Starts false, so a database error, which guarded reports in a message window, counts as
    // closed books and month-end stays refused.
    bool open = false;
    guarded(*ctx_.dialogs, [&] {
        // Any non-zero value of this setting means the books are open.
        open = Settings(ctx_.db()).integer(QStringLiteral("createion")) != 0;
    });
    return open;
}

// ---- layout ---------------------------------------------------------------

QToolButton *Tmainform::titleButton(const QString &key, const QString &text)
{
    auto *b = new QToolButton(titleBar_);
    // The "btn_" name from objectNameOf is what applyRights, applyNoDataMode and applyUser find,
    // e.g. "btn_calculator" and "btn_logout".
    b->setObjectName(objectNameOf(key));
    b->setText(text);
    b->setAutoRaise(true);
    // NoFocus keeps keyboard focus in the field that had it when a title button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("titleTool", true);
    // The key is captured by value, so each button triggers its own key after this function
    // returns.
    connect(b, &QToolButton::clicked, this, [this, key] { trigger(key); });
    return b;
}

void Tmainform::buildTitleBar()
{
    titleBar_ = new TitleBar(this);
    // Closing from the title bar goes through close(), and so through closeEvent and its close
    // guard.
    connect(titleBar_, &TitleBar::closeRequested, this, &QWidget::close);
    QHBoxLayout *tools = titleBar_->toolArea();
    auto *money = new QLabel(QStringLiteral("钱流管理"), titleBar_);
    money->setObjectName(QStringLiteral("lbl_qlgl"));
    // Hidden by default; runShowStep shows it only when the user has the "ckkxxx" right.
    money->hide();
    // Filled with today's date by runShowStep, once before and once after the date hook.
    dateLabel_ = new QLabel(titleBar_);
    dateLabel_->setObjectName(QStringLiteral("lbl_date"));
    tools->addSpacing(12);
    tools->addWidget(money);
    tools->addStretch();
    tools->addWidget(dateLabel_);
    tools->addSpacing(12);
    tools->addWidget(titleButton(QStringLiteral("title.backup"), QStringLiteral("数据备份")));
    tools->addWidget(titleButton(QStringLiteral("title.calculator"), QStringLiteral("计算器")));
    tools->addWidget(titleButton(QStringLiteral("title.calendar"), QStringLiteral("万年历")));
    tools->addWidget(titleButton(QStringLiteral("title.password"), QStringLiteral("修改密码")));
    // Lock and log-out sit at the right end, beside the frame buttons.
    tools->addWidget(titleButton(QStringLiteral("title.lock"), QStringLiteral("锁定")));
    // The log-out button's text is replaced by the user's caption in applyUser.
    tools->addWidget(titleButton(QStringLiteral("title.logout"), QStringLiteral("注销")));
}

QAction *Tmainform::addEntry(QMenu *menu, const QString &key, const QString &text)
{
    // Each entry is returned so callers can hide it or give it a shortcut. Its triggered signal
    // runs trigger with the captured key.
    QAction *a = menu->addAction(text);
    a->setObjectName(objectNameOf(key));
    connect(a, &QAction::triggered, this, [this, key] { trigger(key); });
    return a;
}

void Tmainform::buildMenus()
{
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menubar"));
    // A non-native bar stays inside this frameless window instead of moving to a platform-wide
    // menu bar.
    menuBar_->setNativeMenuBar(false);

    QMenu *file = menuBar_->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("menu_file"));
    addEntry(file, QStringLiteral("menu.logout"), QStringLiteral("注销<&O>"));
    // Named so that no-data mode can hide this separator together with the log-out entry.
    file->addSeparator()->setObjectName(QStringLiteral("sep_logout"));
    addEntry(file, QStringLiteral("menu.backup"), QStringLiteral("数据备份<&B>"));
    addEntry(file, QStringLiteral("menu.restore"), QStringLiteral("数据恢复<&R>"));
    // Hidden entries still exist as actions, so they can be looked up by name. Their keys can also
    // be registered, though no click reaches them.
    addEntry(file, QStringLiteral("menu.download"), QStringLiteral("下载我的数据<&D>"))
        ->setVisible(false);
    addEntry(file, QStringLiteral("menu.upload"), QStringLiteral("保存我的数据到网络<&S>"))
        ->setVisible(false);
    file->addSeparator();
    addEntry(file, QStringLiteral("menu.exit"), QStringLiteral("退出<&X>"));

    QMenu *aux = menuBar_->addMenu(QStringLiteral("辅助(&A)"));
    aux->setObjectName(QStringLiteral("menu_aux"));
    addEntry(aux, QStringLiteral("menu.calculator"), QStringLiteral("计算器<&C>"));
    addEntry(aux, QStringLiteral("menu.calendar"), QStringLiteral("万年历<&D>"));
    addEntry(aux, QStringLiteral("menu.onlineupdate"), QStringLiteral("在线更新<&U>"))
        ->setVisible(false);

    QMenu *adv = menuBar_->addMenu(QStringLiteral("高级(&V)"));
    adv->setObjectName(QStringLiteral("menu_adv"));
    addEntry(adv, QStringLiteral("menu.password"), QStringLiteral("修改用户密码<&P>"));
    addEntry(adv, QStringLiteral("menu.settings"), QStringLiteral("系统设置<&S>..."));
    addEntry(adv, QStringLiteral("menu.maintenance"), QStringLiteral("数据的维护<&O>"));
    addEntry(adv, QStringLiteral("menu.auditlog"), QStringLiteral("操作日志<&L>"));
    // The administrator submenu's own action is named "mi_super" so applyRights can find it as a
    // QAction and show it only to a super user.
    QMenu *super = adv->addMenu(QStringLiteral("超级管理员"));
    super->setObjectName(QStringLiteral("menu_super"));
    super->menuAction()->setObjectName(QStringLiteral("mi_super"));
    super->menuAction()->setVisible(false);
    addEntry(super, QStringLiteral("menu.undomonth"), QStringLiteral("撤消月结算(&F)"));
    addEntry(super, QStringLiteral("menu.rebuild"), QStringLiteral("系统重建<&C>"));

    QMenu *help = menuBar_->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("menu_help"));
    QAction *helpDoc = addEntry(help, QStringLiteral("menu.help"), QStringLiteral("帮助文档<&M>"));
    helpDoc->setShortcut(QKeySequence(Qt::Key_F1));
    helpDoc->setShortcutContext(Qt::WindowShortcut);
    // An action's shortcut fires only while the action sits on a visible widget. Adding it to the
    // window keeps F1 working while the help menu is closed.
    addAction(helpDoc);
    addEntry(help, QStringLiteral("menu.news"), QStringLiteral("最新消息<&E>"));
    addEntry(help, QStringLiteral("menu.website"), QStringLiteral("Zevra软件网站<&H>"));
    addEntry(help, QStringLiteral("menu.onlinehelp"), QStringLiteral("在线帮助<&F>"))
        ->setVisible(false);
    help->addSeparator();
    addEntry(help, QStringLiteral("menu.about"), QStringLiteral("关于<&A>..."));
}

QToolButton *Tmainform::addTile(const QString &key, const QString &text)
{
    // Tiles start without icons; setInterface loads their pictures later by object name.
    auto *b = new QToolButton(board_);
    b->setObjectName(objectNameOf(key));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // 64×64 icons with the caption underneath.
    b->setIconSize(QSize(64, 64));
    b->setAutoRaise(true);
    b->setProperty("tile", true);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QToolButton::clicked, this, [this, key] { trigger(key); });
    return b;
}

QPushButton *Tmainform::makeLink(const QString &key, const QString &text)
{
    auto *b = new QPushButton(text, board_);
    b->setObjectName(objectNameOf(key));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("link", true);
    // Dark blue while enabled, grey when the right is missing.
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; text-decoration: underline;"
                                    " color: rgb(%1,%2,%3); background: transparent; }"
                                    "QPushButton:disabled { color: gray; }")
                         .arg(LinkBlue.red())
                         .arg(LinkBlue.green())
                         .arg(LinkBlue.blue()));
    // Links go through trigger like the tiles, so "link.ledger" opens whatever "menu.ledger" is
    // registered to.
    connect(b, &QPushButton::clicked, this, [this, key] { trigger(key); });
    return b;
}

QLineEdit *Tmainform::searchField(const QString &key, const QString &editName,
                                  const QString &buttonName, QGridLayout *grid, int row,
                                  const QString &label)
{
    auto *edit = new QLineEdit(board_);
    // The field's object name is passed in rather than derived by objectNameOf, since search keys
    // have no prefix of their own.
    edit->setObjectName(editName);
    // Codes are stored in capitals; typed letters become capitals.
    connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so the position is saved and restored. The
            // second textChanged from setText finds the text already in capitals and stops.
            const int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
    // Enter in the field and the search button trigger the same key.
    connect(edit, &QLineEdit::returnPressed, this, [this, key] { trigger(key); });
    auto *button = new QPushButton(QStringLiteral("搜索"), board_);
    button->setObjectName(buttonName);
    connect(button, &QPushButton::clicked, this, [this, key] { trigger(key); });
    // Label, field and button fill columns 0, 1 and 2 of the given row.
    grid->addWidget(new QLabel(label, board_), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2);
    return edit;
}

QWidget *Tmainform::buildBoard()
{
    // board_ is assigned first because addTile, makeLink and searchField all parent their widgets
    // to it.
    board_ = new QFrame(this);
    board_->setObjectName(QStringLiteral("board"));
    auto *boardLayout = new QVBoxLayout(board_);
    boardLayout->setContentsMargins(0, 0, 0, 0);

    // The second menu bar sits inside the board, so no-data mode removes it just by hiding the
    // board.
    auto *bar = new QMenuBar(board_);
    bar->setObjectName(QStringLiteral("menubar2"));
    bar->setNativeMenuBar(false);
    QMenu *basic = bar->addMenu(QStringLiteral("基本信息"));
    basic->setObjectName(QStringLiteral("menu_basic"));
    addEntry(basic, QStringLiteral("menu.partners"), QStringLiteral("往来单位"));
    addEntry(basic, QStringLiteral("menu.staff"), QStringLiteral("内部职员"));
    addEntry(basic, QStringLiteral("menu.incomesubjects"), QStringLiteral("收入科目"));
    addEntry(basic, QStringLiteral("menu.expensesubjects"), QStringLiteral("支出科目"));
    addEntry(basic, QStringLiteral("menu.bankaccounts"), QStringLiteral("银行帐户"));
    QMenu *business = bar->addMenu(QStringLiteral("业务处理"));
    business->setObjectName(QStringLiteral("menu_business"));
    addEntry(business, QStringLiteral("menu.income"), QStringLiteral("收入单"));
    addEntry(business, QStringLiteral("menu.cashexpense"), QStringLiteral("现金支出"));
    addEntry(business, QStringLiteral("menu.partnerpayment"), QStringLiteral("往来支出"));
    addEntry(business, QStringLiteral("menu.transfer"), QStringLiteral("提现转帐"));
    business->addSeparator();
    addEntry(business, QStringLiteral("menu.monthend"), QStringLiteral("月结算"));
    addEntry(business, QStringLiteral("menu.yearend"), QStringLiteral("年结算"));
    business->addSeparator();
    addEntry(business, QStringLiteral("menu.drafts"), QStringLiteral("草稿"));
    addEntry(business, QStringLiteral("menu.reminder"), QStringLiteral("应收应付提醒"));
    QMenu *reports = bar->addMenu(QStringLiteral("统计与报表"));
    reports->setObjectName(QStringLiteral("menu_reports"));
    addEntry(reports, QStringLiteral("menu.reconciliation"), QStringLiteral("往来对帐"));
    addEntry(reports, QStringLiteral("menu.ledger"), QStringLiteral("钱流明细帐"));
    addEntry(reports, QStringLiteral("menu.closings"), QStringLiteral("结算报表"));
    addEntry(reports, QStringLiteral("menu.bankrecon"), QStringLiteral("银行对帐"));
    boardLayout->addWidget(bar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(24);

    // Tiles, three in a row.
    auto *tilesBox = new QFrame(board_);
    tilesBox->setObjectName(QStringLiteral("pnl_tiles"));
    auto *tiles = new QGridLayout(tilesBox);
    tiles->setSpacing(18);
    const std::pair<const char *, const char *> tileDefs[] = {
        {"tile.income", "收入单"},       {"tile.cashexpense", "现金支出"},
        {"tile.partnerpayment", "往来支出"}, {"tile.partners", "往来单位"},
        {"tile.staff", "内部职员"},      {"tile.drafts", "草稿"}};
    int i = 0;
    for (const auto &[key, text] : tileDefs) {
        QToolButton *t = addTile(QLatin1String(key), QString::fromUtf8(text));
        // Row is index / 3 and column index % 3, so the fifth tile ("tile.staff", index 4) lands
        // at row 1, column 1.
        tiles->addWidget(t, i / 3, i % 3);
        ++i;
    }
    // Below the tiles: the home overview, filled in by its wiring.
    auto *left = new QVBoxLayout;
    left->addWidget(tilesBox, 0, Qt::AlignTop);
    // Left empty here for other code to fill. applyRights shows it only with the "zmgztjbb" right.
    homeArea_ = new QWidget(board_);
    homeArea_->setObjectName(QStringLiteral("pnl_home"));
    auto *homeLayout = new QVBoxLayout(homeArea_);
    homeLayout->setContentsMargins(0, 0, 0, 0);
    left->addWidget(homeArea_, 1);
    body->addLayout(left, 1);

    // The right-hand column: opening link, reports, search, company.
    auto *side = new QVBoxLayout;
    side->setSpacing(10);
    // The heading and the link below it are shown or hidden together by showOpeningLink, which
    // shows them only while the books are not open.
    auto *openingBanner = new QLabel(QStringLiteral("期初建帐向导"), board_);
    openingBanner->setObjectName(QStringLiteral("lbl_opening_banner"));
    openingBanner->setProperty("heading", true);
    side->addWidget(openingBanner);
    side->addWidget(makeLink(QStringLiteral("link.opening"), QStringLiteral("期初建帐")), 0,
                    Qt::AlignLeft);

    auto *reportsHeading = new QLabel(QStringLiteral("统计与报表"), board_);
    reportsHeading->setObjectName(QStringLiteral("lbl_reports"));
    reportsHeading->setProperty("heading", true);
    side->addWidget(reportsHeading);
    side->addWidget(makeLink(QStringLiteral("link.reconciliation"), QStringLiteral("往来对帐")),
                    0, Qt::AlignLeft);
    side->addWidget(makeLink(QStringLiteral("link.ledger"), QStringLiteral("钱流明细帐")), 0,
                    Qt::AlignLeft);

    auto *searchBox = new QFrame(board_);
    searchBox->setObjectName(QStringLiteral("grp_search"));
    auto *grid = new QGridLayout(searchBox);
    // Rows 0 and 1 hold the voucher and partner searches; row 2 holds the detailed-search link in
    // the field column.
    voucherEdit_ = searchField(QStringLiteral("search.voucher"), QStringLiteral("edit_djbh"),
                               QStringLiteral("btn_search_djbh"), grid, 0,
                               QStringLiteral("单据编号"));
    partnerEdit_ = searchField(QStringLiteral("search.partner"), QStringLiteral("edit_wldwbh"),
                               QStringLiteral("btn_search_wldwbh"), grid, 1,
                               QStringLiteral("往来单位编号"));
    grid->addWidget(makeLink(QStringLiteral("link.search"), QStringLiteral("详细搜索")), 2, 1,
                    Qt::AlignRight);
    side->addWidget(searchBox);
    side->addStretch();

    logo_ = new QLabel(board_);
    logo_->setObjectName(QStringLiteral("img_logo"));
    // Both setInterface and reloadLogo scale pictures into this fixed size, keeping the aspect
    // ratio.
    logo_->setFixedSize(125, 55);
    logo_->setAlignment(Qt::AlignCenter);
    companyLabel_ = new QLabel(board_);
    companyLabel_->setObjectName(QStringLiteral("lbl_company"));
    companyLabel_->setWordWrap(true);
    side->addWidget(logo_, 0, Qt::AlignLeft);
    side->addWidget(companyLabel_);
    body->addLayout(side);

    boardLayout->addLayout(body, 1);
    return board_;
}

// ---- pictures and company -------------------------------------------------

void Tmainform::setInterface(const Startup::Interface &resources)
{
    QPixmap logo;
    // The archive logo is replaced only when the resource loads, so a missing picture keeps any
    // earlier one.
    if (logo.loadFromData(resources.picture(QStringLiteral("zevralogo2007.bmp"))))
        archiveLogo_ = logo;
    // The archive logo goes in only when the label is still empty, so a company logo already set
    // by reloadLogo is not overwritten.
    if (!archiveLogo_.isNull() && logo_->pixmap().isNull())
        logo_->setPixmap(archiveLogo_.scaled(logo_->size(), Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation));
    for (const QString &key : entryKeys()) {
        if (!key.startsWith(u"tile."))
            continue;
        // Tile pictures are looked up as "<objectName>.png", e.g. "tile_income.png". A tile whose
        // picture is missing or unreadable keeps no icon.
        const QString name = objectNameOf(key);
        QPixmap picture;
        if (!picture.loadFromData(resources.picture(name + QStringLiteral(".png"))))
            continue;
        // The greyed picture comes from the icon's disabled mode.
        if (auto *tile = findChild<QToolButton *>(name))
            tile->setIcon(QIcon(picture));
    }
}

void Tmainform::setBanner(const QPixmap &banner)
{
    banner_->setPixmap(banner);
    // A null pixmap hides the banner again.
    banner_->setVisible(!banner.isNull());
}

void Tmainform::setCompanyName(const QString &name)
{
    companyLabel_->setText(name);
    // Also stored in the shared state when there is one, for other code that reads the company
    // name.
    if (ctx_.state)
        ctx_.state->companyName = name;
}

void Tmainform::reloadLogo()
{
    // Without a data module there is no data folder to look in, and the current logo stays.
    if (!ctx_.dm)
        return;
    guarded(*ctx_.dialogs, [this] {
        const Settings s(ctx_.db());
        const QString ext = s.text(QStringLiteral("logo_ext")).trimmed();
        const bool transparent = s.flag(QStringLiteral("logo_trans"));
        QPixmap picture = archiveLogo_;
        // The extension is appended to "logo" inside the data folder: ".jpg" gives
        // "<dataFolder>/logo.jpg". An empty extension, a missing file or an unreadable picture all
        // fall back to the archive logo.
        const QString file = QDir(ctx_.dm->dataFolder()).filePath(QStringLiteral("logo") + ext);
        if (!ext.isEmpty() && QFile::exists(file)) {
            QPixmap company(file);
            if (!company.isNull())
                picture = company;
        }
        if (transparent && !picture.isNull()) {
            // The colour of the bottom-left pixel counts as the background.
            const QImage image = picture.toImage();
            const QColor background = image.pixelColor(0, image.height() - 1);
            // MaskInColor makes every pixel of that colour transparent, not only the edge.
            picture.setMask(picture.createMaskFromColor(background, Qt::MaskInColor));
        }
        // A null picture is set unscaled, which empties the label.
        logo_->setPixmap(picture.isNull()
                             ? picture
                             : picture.scaled(logo_->size(), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation));
    });
}

void Tmainform::showOpeningLink(bool shown)
{
    // The link and its heading are always switched together, so the heading never stands alone.
    findChild<QPushButton *>(QStringLiteral("lnk_opening"))->setVisible(shown);
    findChild<QLabel *>(QStringLiteral("lbl_opening_banner"))->setVisible(shown);
}

// ---- users and rights -----------------------------------------------------

void Tmainform::setEnabledByRight(const QString &objectName, const QString &flag)
{
    // Widgets are searched first, then actions. Menu entries are QActions, so "mi_" names reach
    // the second branch. A name found in neither is ignored.
    const bool on = ctx_.state->rights.has(flag);
    if (auto *w = findChild<QWidget *>(objectName))
        w->setEnabled(on);
    else if (auto *a = findChild<QAction *>(objectName))
        a->setEnabled(on);
}

void Tmainform::applyRights()
{
    AppState &state = *ctx_.state;
    // On a database error, guarded shows the message and the previous rights stay in place.
    guarded(*ctx_.dialogs, [&] { state.rights = Rights::load(ctx_.db(), state.user.staffNo); });
    // The grants come after the load, so a super user keeps these four flags whatever the stored
    // rights say.
    if (state.user.superUser) {
        state.rights.grant(QStringLiteral("mjsr"));
        state.rights.grant(QStringLiteral("hczx"));
        state.rights.grant(QStringLiteral("czrz"));
        state.rights.grant(QStringLiteral("yhdz"));
    }
    // Each pair names an object and the right that enables it; several objects can share one
    // right, e.g. "mi_drafts" and "tile_drafts". Objects not listed keep their current enabled
    // state. Listed ones are set on every call, so a lost right disables them again.
    static const std::pair<const char *, const char *> gates[] = {
        {"btn_calculator", "wdkh"},
        {"lnk_opening", "qcjz"},
        {"mi_drafts", "cgcz"},
        {"tile_drafts", "cgcz"},
        {"lnk_ledger", "zmgztjbb"},
        {"mi_reconciliation", "zmgztjbb"},
        {"mi_ledger", "zmgztjbb"},
        {"tile_staff", "fkd"},
        {"tile_partners", "skd"},
        {"tile_cashexpense", "xjfy"},
        {"tile_partnerpayment", "ybfy"},
        {"tile_income", "qtsr"},
        {"mi_monthend", "yjs"},
        {"mi_backup", "sjbf"},
        {"mi_restore", "sjhf"},
        {"mi_settings", "xtsz"},
        {"mi_staff", "xtsz"},
        {"mi_maintenance", "sjwh"},
        {"mi_transfer", "txzz"},
        {"mi_auditlog", "czrz"},
        {"mi_closings", "zmgztjbb"},
        {"mi_bankrecon", "yhdz"},
        {"mi_bankaccounts", "kjkm"},
    };
    for (const auto &[name, flag] : gates)
        setEnabledByRight(QLatin1String(name), QLatin1String(flag));
    // The home overview is hidden entirely, not greyed, without this right.
    homeArea_->setVisible(state.rights.has(QStringLiteral("zmgztjbb")));
    findChild<QAction *>(QStringLiteral("mi_super"))->setVisible(state.user.superUser);
    // Emitted after every gate and visibility is set, so listeners see the final state.
    emit rightsApplied();
}

void Tmainform::applyUser()
{
    // The caption is set before applyRights runs, and stays on the button even when rights fail to
    // load.
    findChild<QToolButton *>(QStringLiteral("btn_logout"))->setText(ctx_.state->user.caption());
    applyRights();
}

// ---- show and close -------------------------------------------------------

void Tmainform::applyNoDataMode()
{
    // Hiding the board removes the tiles, links, searches and the second menu bar in one step.
    board_->hide();
    findChild<QLabel *>(QStringLiteral("lbl_qlgl"))->hide();
    for (const char *name : {"btn_backup", "btn_calculator", "btn_calendar", "btn_password",
                             "btn_lock", "btn_logout"})
        findChild<QToolButton *>(QLatin1String(name))->hide();
    for (const char *name : {"menu_aux", "menu_adv", "menu_help"})
        findChild<QMenu *>(QLatin1String(name))->menuAction()->setVisible(false);
    // After this, the file menu offers little more than restore and exit.
    for (const char *name : {"mi_logout", "sep_logout", "mi_backup", "mi_upload"})
        findChild<QAction *>(QLatin1String(name))->setVisible(false);
}

void Tmainform::runShowStep()
{
    if (shown_)
        return;
    // Set before any work, so a later hide and show, or a re-entrant show from a dialog, does not
    // repeat the step.
    shown_ = true;
    AppState &state = *ctx_.state;
    // Set first so the date shows even when the window ends in no-data mode.
    dateLabel_->setText(Dates::titleText(ctx_.today()));
    if (state.noDataMode) {
        applyNoDataMode();
        return;
    }
    if (!ctx_.dm->isConnected()) {
        QString error;
        // Connects only when not yet connected, so a connection made before showing is reused.
        if (!ctx_.dm->connect(&error)) {
            // Nothing may reach a book that is not there: carry on as without data.
            DbLog::write(ctx_.dm->dataFolder(), QStringLiteral("connect: ") + error);
            ctx_.dialogs->message(QStringLiteral("无法打开数据文件data.dat或sdata.dat，程序只能以无数据方式运行。"
                                                 "请恢复备份数据或者请求技术支持协助。"));
            // Recorded in the shared state so closeEvent later closes without the guard or saving.
            state.noDataMode = true;
            applyNoDataMode();
            return;
        }
    }
    // The date hook runs before the settings are read, so it can still change today's date.
    runAction(QStringLiteral("show.setdate"));

    MainSettings settings;
    // The settings are copied out inside guarded. On a database error, the message has already
    // been shown when this branch runs.
    if (!guarded(*ctx_.dialogs, [&] { settings = MainSettings::read(ctx_.db(), ctx_.today()); })) {
        // A book that cannot give its settings must not be worked in.
        startupFailed_ = true;
        // Hidden now and exited from the event loop with code 1. startupFailed_ lets closeEvent
        // accept without asking anything.
        hide();
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(1); });
        return;
    }
    setCompanyName(settings.companyName);
    reloadLogo();
    settings.applyTo(state);
    // The opening-books link shows only while the books are not yet open.
    showOpeningLink(!settings.booksOpen);
    if (settings.maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    // Loads the user's rights, which the lbl_qlgl check just below depends on.
    applyUser();
    findChild<QLabel *>(QStringLiteral("lbl_qlgl"))
        ->setVisible(state.rights.has(QStringLiteral("ckkxxx")));
    // The reminder hook fires 1 s and the update hook 3 s after the first show. Both are hooks, so
    // an unregistered one does nothing.
    QTimer::singleShot(3000, this, [this] { runAction(QStringLiteral("timer.update")); });
    QTimer::singleShot(1000, this, [this] { runAction(QStringLiteral("timer.reminder")); });
    // Today may have been corrected by the date dialog.
    dateLabel_->setText(Dates::titleText(ctx_.today()));
}

void Tmainform::showEvent(QShowEvent *event)
{
    // The base handler runs first, so the window is already shown when the startup step opens
    // dialogs.
    QWidget::showEvent(event);
    if (!shown_)
        runShowStep();
}

void Tmainform::closeEvent(QCloseEvent *event)
{
    // No-data and failed-start windows close at once: no guard, no saved window state, no
    // "close.after".
    if (ctx_.state->noDataMode || startupFailed_) {
        event->accept();
        return;
    }
    // An installed guard can veto the close by returning false.
    if (closeGuard_ && !closeGuard_()) {
        event->ignore();
        return;
    }
    // The maximised state is saved only with a live connection. A save error is reported, but the
    // close still goes ahead.
    if (ctx_.dm && ctx_.dm->isConnected())
        guarded(*ctx_.dialogs, [this] {
            MainWindowState::store(ctx_.db(), isMaximized());
        });
    // Runs before the event is accepted, while the window and the connection still exist.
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
        // The restore only counts when the window was maximised and now fills exactly the work
        // area.
        if ((change->oldState() & Qt::WindowMaximized) && windowState() == Qt::WindowNoState
            && work.isValid() && geometry() == work) {
            // Each side is 85% of the work area, at least 800×560 but never larger than the area.
            // A 1920×1040 area gives 1632×884; a 900×600 area gives 800×560. The result is
            // centred.
            QRect normal(0, 0, qMin(work.width(), qMax(800, work.width() * 17 / 20)),
                         qMin(work.height(), qMax(560, work.height() * 17 / 20)));
            normal.moveCenter(work.center());
            setGeometry(normal);
        } else if (isMaximized() && work.isValid() && geometry() != work
                   && QGuiApplication::platformName() == u"xcb") {
            // An X display without a window manager leaves the size alone.
            setGeometry(work);
        }
        // The shared state follows every state change, not only those made from the title bar.
        if (ctx_.state)
            ctx_.state->maximised = isMaximized();
        titleBar_->updateMaximiseButton();
        // The size grip is hidden while maximised.
        grip_->setVisible(!isMaximized());
    }
}
