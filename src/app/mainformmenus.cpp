/*
 * Builds the window's main menu bar with four menus and a hidden super-user submenu, and applies
 * the logged-in user's rights to menu entries and board controls. Every entry is a QAction named
 * through objectNameOf and wired to trigger(key). applyRights loads the rights for
 * state.user.staffNo and adds four grants for a super user. It then enables or disables each gated
 * control by object name, sets the visibility of the home area and the super submenu, and emits
 * rightsApplied. Because the lookups go through findChild, buildMenus and buildBoard must have run
 * before applyRights.
 */
#include "app/mainform.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "common/dialogs.h"
#include "uikit/guard.h"
#include "users/rightsstore.h"

// The menus, and which entries the logged-in user's rights open.

QAction *Tmainform::addEntry(QMenu *menu, const QString &key, const QString &text)
{
    // The action is returned so callers can hide it or give it a shortcut.
    QAction *a = menu->addAction(text);
    a->setObjectName(objectNameOf(key));
    connect(a, &QAction::triggered, this, [this, key] { trigger(key); });
    return a;
}

void Tmainform::buildMenus()
{
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menubar"));
    menuBar_->setNativeMenuBar(false);

    QMenu *file = menuBar_->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("menu_file"));
    addEntry(file, QStringLiteral("menu.logout"), QStringLiteral("注销<&O>"));
    // The separator is named so it can be found by name like the entries.
    file->addSeparator()->setObjectName(QStringLiteral("sep_logout"));
    addEntry(file, QStringLiteral("menu.backup"), QStringLiteral("数据备份<&B>"));
    addEntry(file, QStringLiteral("menu.restore"), QStringLiteral("数据恢复<&R>"));
    // Hidden entries are still created, named and connected; only their visibility is off.
    addEntry(file, QStringLiteral("menu.download"), QStringLiteral("下载我的数据<&D>"))->setVisible(false);
    addEntry(file, QStringLiteral("menu.upload"), QStringLiteral("保存我的数据到网络<&S>"))
        ->setVisible(false);
    file->addSeparator();
    addEntry(file, QStringLiteral("menu.exit"), QStringLiteral("退出<&X>"));

    QMenu *aux = menuBar_->addMenu(QStringLiteral("辅助(&A)"));
    aux->setObjectName(QStringLiteral("menu_aux"));
    addEntry(aux, QStringLiteral("menu.calculator"), QStringLiteral("计算器<&C>"));
    addEntry(aux, QStringLiteral("menu.calendar"), QStringLiteral("万年历<&D>"));
    addEntry(aux, QStringLiteral("menu.onlineupdate"), QStringLiteral("在线更新<&U>"))->setVisible(false);

    QMenu *adv = menuBar_->addMenu(QStringLiteral("高级(&V)"));
    adv->setObjectName(QStringLiteral("menu_adv"));
    addEntry(adv, QStringLiteral("menu.password"), QStringLiteral("修改用户密码<&P>"));
    addEntry(adv, QStringLiteral("menu.settings"), QStringLiteral("系统设置<&S>..."));
    addEntry(adv, QStringLiteral("menu.booklocation"), QStringLiteral("帐本位置<&W>..."));
    addEntry(adv, QStringLiteral("menu.maintenance"), QStringLiteral("数据的维护<&O>"));
    addEntry(adv, QStringLiteral("menu.auditlog"), QStringLiteral("操作日志<&L>"));
    // The submenu's own action, mi_super, starts hidden, and applyRights shows it only for a super
    // user. The two entries inside have no right gate of their own.
    QMenu *super = adv->addMenu(QStringLiteral("超级管理员"));
    super->setObjectName(QStringLiteral("menu_super"));
    super->menuAction()->setObjectName(QStringLiteral("mi_super"));
    super->menuAction()->setVisible(false);
    addEntry(super, QStringLiteral("menu.undomonth"), QStringLiteral("撤消月结算(&F)"));
    addEntry(super, QStringLiteral("menu.rebuild"), QStringLiteral("系统重建<&C>"));

    QMenu *help = menuBar_->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("menu_help"));
    // The action is also added to the window, so with WindowShortcut F1 works whenever the window
    // is active, not only through the menu.
    QAction *helpDoc = addEntry(help, QStringLiteral("menu.help"), QStringLiteral("帮助文档<&M>"));
    helpDoc->setShortcut(QKeySequence(Qt::Key_F1));
    helpDoc->setShortcutContext(Qt::WindowShortcut);
    addAction(helpDoc);
    addEntry(help, QStringLiteral("menu.news"), QStringLiteral("最新消息<&E>"));
    addEntry(help, QStringLiteral("menu.website"), QStringLiteral("Zevra软件网站<&H>"));
    addEntry(help, QStringLiteral("menu.onlinehelp"), QStringLiteral("在线帮助<&F>"))->setVisible(false);
    help->addSeparator();
    addEntry(help, QStringLiteral("menu.about"), QStringLiteral("关于<&A>..."));
}

// QAction is not a QWidget, so widgets are searched first and actions second; the search reaches
// actions nested in menus because each menu's actions are its children. A name that matches
// neither is passed over without effect.
void Tmainform::setEnabledByRight(const QString &objectName, const QString &flag)
{
    const bool on = ctx_.state->rights.has(flag);
    if (auto *w = findChild<QWidget *>(objectName))
        w->setEnabled(on);
    else if (auto *a = findChild<QAction *>(objectName))
        a->setEnabled(on);
}

void Tmainform::applyRights()
{
    AppState &state = *ctx_.state;
    guarded(*ctx_.dialogs, [&] { state.rights = RightsStore::load(ctx_.db(), state.user.staffNo); });
    // The four flags are added on top of whatever the store returned, so a super user holds them
    // even when the store lacks them.
    if (state.user.superUser) {
        state.rights.grant(QStringLiteral("mjsr"));
        state.rights.grant(QStringLiteral("hczx"));
        state.rights.grant(QStringLiteral("czrz"));
        state.rights.grant(QStringLiteral("yhdz"));
    }
    // Maps object names to rights, and one right can gate several controls: "xtsz" gates
    // mi_settings, mi_booklocation and mi_staff. A control missing from this table is never
    // disabled here.
    static const std::pair<const char *, const char *> gates[] = {
        {"btn_calculator", "wdkh"},   {"lnk_opening", "qcjz"},         {"mi_drafts", "cgcz"},
        {"tile_drafts", "cgcz"},      {"lnk_ledger", "zmgztjbb"},      {"mi_reconciliation", "zmgztjbb"},
        {"mi_ledger", "zmgztjbb"},    {"tile_staff", "fkd"},           {"tile_partners", "skd"},
        {"tile_cashexpense", "xjfy"}, {"tile_partnerpayment", "ybfy"}, {"tile_income", "qtsr"},
        {"mi_monthend", "yjs"},       {"mi_backup", "sjbf"},           {"mi_restore", "sjhf"},
        {"mi_settings", "xtsz"},      {"mi_booklocation", "xtsz"},     {"mi_staff", "xtsz"},
        {"mi_maintenance", "sjwh"},   {"mi_transfer", "txzz"},         {"mi_auditlog", "czrz"},
        {"mi_closings", "zmgztjbb"},  {"mi_bankrecon", "yhdz"},        {"mi_bankaccounts", "kjkm"},
    };
    for (const auto &[name, flag] : gates)
        setEnabledByRight(QLatin1String(name), QLatin1String(flag));
    // The home area is visible only with the same right that gates the ledger and report entries.
    homeArea_->setVisible(state.rights.has(QStringLiteral("zmgztjbb")));
    findChild<QAction *>(QStringLiteral("mi_super"))->setVisible(state.user.superUser);
    // Emitted only after the rights, the enabled states and the visibility are all in place.
    emit rightsApplied();
}

// The log-out caption is updated first, then applyRights reloads the rights for the new
// state.user.
void Tmainform::applyUser()
{
    findChild<QToolButton *>(QStringLiteral("btn_logout"))->setText(ctx_.state->user.caption());
    applyRights();
}
