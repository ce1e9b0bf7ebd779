#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "masterdata/partners.h"
#include "context/pickers.h"
#include "users/windows/modalrunner.h"
#include "vouchers/voucherkind.h"

struct AppContext;
class QListView;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class Tfmbm;

// The partner window "往来单位", created once at start-up and kept: the group
// tree on the left, the selected group's content on the right. Mode "show" is
// management; any other mode picks a partner for a voucher.
class Tfmwldw : public QDialog {
    Q_OBJECT
public:
    static inline const QString ShowMode = QStringLiteral("show");
    enum ItemKind { Up, Group, Partner };

    // nameDialog is the shared single-name dialog; without one the window makes its own.
    explicit Tfmwldw(AppContext &ctx, Tfmbm *nameDialog = nullptr, QWidget *parent = nullptr);

    void setModalRunner(ModalRunner runner) { runModal_ = std::move(runner); }
    // The main menu's "往来单位" and the partner tile: management mode, modal.
    int openForManagement();
    // "show" for management; cleared on every close, so picking is the default.
    void setMode(const QString &mode) { mode_ = mode; }
    QString mode() const { return mode_; }

    // The tree-loaded flag: set by loadTree(), cleared by every change to the
    // partner table. While it is clear the tree is rebuilt 100 ms after the
    // window is shown, or at once by locatePartner().
    bool treeLoaded() const { return treeLoaded_; }
    void setTreeLoaded(bool loaded) { treeLoaded_ = loaded; }
    void loadTree();

    // Selects the first group node with the partner's parentid ("mother": the
    // root, which lists the top-level rows), expands and lists it and selects
    // the partner's line; the tree is loaded first when the flag is clear.
    // False when no node matches. The quick search then calls openForManagement().
    bool locatePartner(const QString &parentId, int partnerId);
    bool locatePartner(int groupNodeId, int partnerId);

    // Opens the partner detail ledger (id, name); without one the entry stays
    // disabled.
    void setLedgerOpener(std::function<void(int, const QString &)> opener);

    // After OK in picking mode: the selected list item, groups flagged.
    std::optional<PickedPartner> pickedItem() const;
    // The text of the selected tree node (a group name).
    QString selectedGroupText() const;

    // Actions of the buttons and menus.
    void newGroup();
    void newPartner();
    void changeItem();
    void deleteItem();
    void renameTreeGroup();
    void deleteTreeGroup();
    void openItem(int row);
    void goUp();
    void openLedger();
    // "收款" / "付款": a settlement of the selected partner's balance.
    void settle(VoucherKind kind);
    void setIconView(bool icons);

    // The list as it stands, for the windows that drive this one.
    int rowCount() const;
    ItemKind kindAt(int row) const;
    int idAt(int row) const;
    QString captionAt(int row) const;
    QString codeAt(int row) const;
    int selectedRow() const; // -1 when no line is selected
    void selectRow(int row);
    bool selectNode(int id);

    void done(int result) override;

signals:
    void findRequested(); // "查找"

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTreeWidgetItem *selectedNode() const;
    QTreeWidgetItem *rootNode() const;
    void listNode(QTreeWidgetItem *node);
    void appendEntry(const PartnerEntry &e);
    void appendUp();
    bool askName(const QString &caption, const QString &label, const QString &current, QString &name);
    bool groupNameRefused(const QString &name);
    bool partnerRefused(const PartnerDetails &d);
    void showTreeMenu(const QPoint &pos);
    void showListMenu(const QPoint &pos);

    AppContext &ctx_;
    Tfmbm *nameDialog_;
    ModalRunner runModal_ = execModal();
    QString mode_;
    bool treeLoaded_ = false;
    bool loading_ = false;
    std::function<void(int, const QString &)> ledgerOpener_;
    QPushButton *receiveButton_ = nullptr;
    QPushButton *payButton_ = nullptr;

    QTreeWidget *tree_;
    QStandardItemModel *model_;
    QTreeView *details_;
    QListView *icons_;
    QStackedWidget *views_;
    QPushButton *ledgerButton_;
    QPushButton *findButton_;
};
