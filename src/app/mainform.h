#pragma once

#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <functional>

#include "context/appcontext.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;
class TitleBar;
namespace Startup {
struct Interface;
}

// The main window: its own title bar, the menus, the function board and the
// search box. It opens nothing by itself: every entry runs the action that
// was registered for its key with setEntryAction(); an entry without one says
// "该功能暂未提供。".
//
// Entry keys, with the control's objectName and its gating right:
//   文件(&F) menu_file
//     menu.logout          mi_logout          "注销<&O>"
//     menu.backup          mi_backup          "数据备份<&B>"          sjbf  (*)
//     menu.restore         mi_restore         "数据恢复<&R>"          sjhf
//     menu.download        mi_download        "下载我的数据<&D>"      hidden
//     menu.upload          mi_upload          "保存我的数据到网络<&S>" hidden
//     menu.exit            mi_exit            "退出<&X>"  (closes the window unless an action is set)
//   辅助(&A) menu_aux
//     menu.calculator      mi_calculator      "计算器<&C>"
//     menu.calendar        mi_calendar        "万年历<&D>"
//     menu.onlineupdate    mi_onlineupdate    "在线更新<&U>"          hidden
//   高级(&V) menu_adv
//     menu.password        mi_password        "修改用户密码<&P>"
//     menu.settings        mi_settings        "系统设置<&S>..."       xtsz
//     menu.booklocation    mi_booklocation    "帐本位置<&W>..."       xtsz
//     menu.maintenance     mi_maintenance     "数据的维护<&O>"        sjwh
//     超级管理员 menu_super (super user only)
//     menu.undomonth       mi_undomonth       "撤消月结算(&F)"
//     menu.rebuild         mi_rebuild         "系统重建<&C>"
//   帮助(&H) menu_help
//     menu.help            mi_help            "帮助文档<&M>" (F1)
//     menu.news            mi_news            "最新消息<&E>"
//     menu.website         mi_website         "Zevra软件网站<&H>"
//     menu.onlinehelp      mi_onlinehelp      "在线帮助<&F>"          hidden
//     menu.about           mi_about           "关于<&A>..."
//   基本信息 menu_basic (on the function board's bar menubar2)
//     menu.partners        mi_partners        "往来单位"
//     menu.staff           mi_staff           "内部职员"              xtsz
//     menu.incomesubjects  mi_incomesubjects  "收入科目"
//     menu.expensesubjects mi_expensesubjects "支出科目"
//   业务处理 menu_business
//     menu.income          mi_income          "收入单"
//     menu.cashexpense     mi_cashexpense     "现金支出"
//     menu.partnerpayment  mi_partnerpayment  "往来支出"
//     menu.transfer        mi_transfer        "提现转帐"              txzz
//     menu.monthend        mi_monthend        "月结算"                yjs   (**)
//     menu.yearend         mi_yearend         "年结算"                      (**)
//     menu.drafts          mi_drafts          "草稿"                  cgcz
//     menu.reminder        mi_reminder        "应收应付提醒"
//   统计与报表 menu_reports
//     menu.reconciliation  mi_reconciliation  "往来对帐"              zmgztjbb
//     menu.ledger          mi_ledger          "钱流明细帐"            zmgztjbb
//     menu.closings        mi_closings        "结算报表"              zmgztjbb
//   Tiles (QToolButton)
//     tile.cashexpense     tile_cashexpense   "现金支出"              xjfy
//     tile.income          tile_income        "收入单"                qtsr
//     tile.partnerpayment  tile_partnerpayment "往来支出"             ybfy
//     tile.partners        tile_partners      "往来单位"              skd
//     tile.staff           tile_staff         "内部职员"              fkd
//     tile.drafts          tile_drafts        "草稿"                  cgcz
//   Links (flat QPushButton)
//     link.opening         lnk_opening        "期初建帐"              qcjz (shown while createion is not 1)
//     link.reconciliation  lnk_reconciliation "往来对帐"
//     link.ledger          lnk_ledger         "钱流明细帐"            zmgztjbb
//     link.search          lnk_search         "详细搜索"
//   Search box
//     search.voucher       edit_djbh + btn_search_djbh     (Enter in the field, or the button)
//     search.partner       edit_wldwbh + btn_search_wldwbh
//   Title bar (QToolButton)
//     title.backup         btn_backup                              (*)
//     title.calculator     btn_calculator                          wdkh
//     title.calendar       btn_calendar
//     title.password       btn_password
//     title.lock           btn_lock
//     title.logout         btn_logout   caption name(number)
//   Hooks (silent when nothing is set)
//     show.setdate         run modally in the show step, after connecting
//     timer.update         3000 ms after the first showing, once
//     timer.reminder       1000 ms after the first showing, once
//     close.after          after winstate has been stored on close
// A tile, link or title-bar key without an action of its own runs the menu
// entry it stands for (tile.income -> menu.income, link.ledger -> menu.ledger,
// title.backup -> menu.backup, ...).
// (*)  backup entries ask "确定要进行数据备份吗？" first; the action only opens the window.
// (**) month-end and year-end say "未开帐,不需要结算" while createion is 0.
// Other controls: lbl_title, lbl_qlgl "钱流管理", lbl_date, lbl_company,
// img_logo, img_banner, board, lbl_opening_banner "期初建帐向导",
// lbl_reports "统计与报表", menubar, menubar2, pnl_home (below the tiles,
// for the home overview; shown with zmgztjbb).
class Tmainform : public QWidget {
    Q_OBJECT
public:
    explicit Tmainform(AppContext ctx, QWidget *parent = nullptr);
    ~Tmainform() override;

    static const QStringList &entryKeys();
    void setEntryAction(const QString &key, std::function<void()> fn);
    bool hasEntryAction(const QString &key) const { return actions_.contains(key); }
    // Runs an entry as its control would (gating is the control's business).
    void trigger(const QString &key);

    // Asked before a close (not in no-data mode): false keeps the program running.
    void setCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }

    AppContext &context() { return ctx_; }
    AppState &appState() { return *ctx_.state; }

    // Pictures and skin from the interface archive; the logo is the default
    // until the company logo replaces it.
    void setInterface(const Startup::Interface &resources);
    void setBanner(const QPixmap &banner);
    void setCompanyName(const QString &name);
    // Company logo data/logo + logo_ext, transparent when logo_trans is 1.
    void reloadLogo();
    void showOpeningLink(bool shown);
    // After a switch of user: log-out caption and rights follow state.user.
    void applyUser();
    // Reloads the rights of state.user and applies them to the controls.
    void applyRights();

    QLineEdit *voucherSearchEdit() const { return voucherEdit_; }
    QLineEdit *partnerSearchEdit() const { return partnerEdit_; }
    // The empty area below the tiles that the home overview fills.
    QWidget *homeArea() const { return homeArea_; }

signals:
    // The user's rights are in place (after the log-in, a switch of user, a
    // change of rights): what is drawn by right is drawn again.
    void rightsApplied();

public:
    // The show step; runs once on the first showing. Public so that it can be
    // run without showing the window.
    void runShowStep();
    bool showStepDone() const { return shown_; }
    // The show step met a book it cannot work in and ended the program.
    bool startupFailed() const { return startupFailed_; }
    // Ends the program from within the show step (which runs before the
    // event loop, where a plain exit would be lost): the window goes and the
    // rest of the step is skipped.
    void stopStartup();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // "menu.x" -> "mi_x", "tile.x" -> "tile_x", ...
    static QString objectNameOf(const QString &key);
    void buildTitleBar();
    void buildMenus();
    QWidget *buildBoard();
    QAction *addEntry(QMenu *menu, const QString &key, const QString &text);
    QToolButton *addTile(const QString &key, const QString &text);
    QPushButton *makeLink(const QString &key, const QString &text);
    QToolButton *titleButton(const QString &key, const QString &text);
    QLineEdit *searchField(const QString &key, const QString &editName, const QString &buttonName,
                           class QGridLayout *grid, int row, const QString &label);
    void applyNoDataMode();
    void setEnabledByRight(const QString &objectName, const QString &flag);
    bool booksOpen();
    void runAction(const QString &key);

    AppContext ctx_;
    QHash<QString, std::function<void()>> actions_;
    std::function<bool()> closeGuard_;
    TitleBar *titleBar_ = nullptr;
    QMenuBar *menuBar_ = nullptr;
    QWidget *board_ = nullptr;
    QLabel *dateLabel_ = nullptr;
    QLabel *companyLabel_ = nullptr;
    QLabel *logo_ = nullptr;
    QLabel *banner_ = nullptr;
    QWidget *grip_ = nullptr;
    QLineEdit *voucherEdit_ = nullptr;
    QLineEdit *partnerEdit_ = nullptr;
    QWidget *homeArea_ = nullptr;
    QPixmap archiveLogo_;
    QHash<QString, QPixmap> tilePictures_;
    bool shown_ = false;
    bool startupFailed_ = false;
};
