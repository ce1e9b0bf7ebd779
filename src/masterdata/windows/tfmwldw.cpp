/*
 * Partner browser: a tree of partner groups on the left and, on the right, the current group's
 * contents in one QStandardItemModel. The model is shown as a detail list or as icons, both
 * sharing one selection model. Changing the tree's current node calls listNode, which refills the
 * model with an "up" row below the root plus the group's entries from PartnerStore. Each row
 * stores its id and ItemKind in item roles, read back by kindAt and idAt. loading_ keeps tree
 * signals from relisting during a rebuild, and treeLoaded_ makes the first show load the tree
 * once, after a short delay.
 */
#include "masterdata/windows/tfmwldw.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "masterdata/windows/tfminputwldw.h"
#include "vouchers/windows/voucherwindows.h"
#include "masterdata/windows/treeitems.h"
#include "context/appcontext.h"
#include "common/dialogs.h"
#include "uikit/guard.h"
#include "users/windows/tfmbm.h"

namespace {
// Data roles on the column-0 item of each row: the entry's id and its ItemKind.
constexpr int IdRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;
// Shared by the ledger button tooltip, the list menu action and openLedger, and by the find button
// tooltip.
const QString LedgerMissing = QStringLiteral("往来明细帐暂未提供。");
const QString SearchMissing = QStringLiteral("往来单位搜索暂未提供。");

// Groups wear the same folder icon in the tree as in the list beside it.
void decorate(QTreeWidgetItem *item, const QIcon &icon)
{
    // Recurses through the whole subtree, so every node from the given item down gets the icon.
    item->setIcon(0, icon);
    for (int i = 0; i < item->childCount(); ++i)
        decorate(item->child(i), icon);
}
} // namespace

Tfmwldw::Tfmwldw(AppContext &ctx, Tfmbm *nameDialog, QWidget *parent)
    : QDialog(parent), ctx_(ctx), nameDialog_(nameDialog ? nameDialog : new Tfmbm(this))
{
    setObjectName(QStringLiteral("Tfmwldw"));
    setWindowTitle(QStringLiteral("往来单位"));

    // Left: the group tree.
    auto *treeLabel = new QLabel(QStringLiteral("往来单位分类"), this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tv_wldw"));
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    treeLabel->setBuddy(tree_);
    auto *treeHead = new QHBoxLayout;
    treeHead->addWidget(treeLabel);
    treeHead->addStretch();
    // Two expand and collapse pairs, with object names ending in 1 and 2, all go into the tree
    // header. Each button expands or collapses the whole tree and then relists the selected node,
    // which clears the list when nothing is selected.
    for (int i = 0; i < 2; ++i) {
        auto *expand = new QToolButton(this);
        expand->setObjectName(QStringLiteral("btn_expand%1").arg(i + 1));
        expand->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        expand->setToolTip(QStringLiteral("展开所有分类"));
        expand->setAutoRaise(true);
        auto *collapse = new QToolButton(this);
        collapse->setObjectName(QStringLiteral("btn_collapse%1").arg(i + 1));
        collapse->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
        collapse->setToolTip(QStringLiteral("合拢所有分类"));
        collapse->setAutoRaise(true);
        connect(expand, &QToolButton::clicked, this, [this] {
            tree_->expandAll();
            listNode(selectedNode());
        });
        connect(collapse, &QToolButton::clicked, this, [this] {
            tree_->collapseAll();
            listNode(selectedNode());
        });
        treeHead->addWidget(expand);
        treeHead->addWidget(collapse);
    }
    // Current-item changes and clicks both relist. The click also covers the item that is already
    // current, which emits no change.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (!loading_)
            listNode(current);
    });
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (!loading_)
            listNode(item);
    });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, &Tfmwldw::showTreeMenu);

    // Right: the list, as details or as icons over one model and one selection.
    model_ = new QStandardItemModel(0, 2, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("往来单位名称"), QStringLiteral("编号")});
    details_ = new QTreeView(this);
    details_->setObjectName(QStringLiteral("lv_wldw"));
    details_->setModel(model_);
    details_->setRootIsDecorated(false);
    details_->setSelectionBehavior(QAbstractItemView::SelectRows);
    details_->setSelectionMode(QAbstractItemView::SingleSelection);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    icons_ = new QListView(this);
    icons_->setObjectName(QStringLiteral("lv_wldw_icons"));
    icons_->setModel(model_);
    // The icon view reuses the detail view's selection model, so selectedRow, read from details_,
    // sees a selection made in either view.
    icons_->setSelectionModel(details_->selectionModel());
    icons_->setViewMode(QListView::IconMode);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setMovement(QListView::Static);
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    views_ = new QStackedWidget(this);
    views_->addWidget(details_);
    views_->addWidget(icons_);
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(details_), static_cast<QAbstractItemView *>(icons_)}) {
        // A double click or Enter opens an item; a single click only selects
        // it, whatever the desktop's click setting, so that a pick is deliberate.
        connect(v, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex &index) { openItem(index.row()); });
        for (int key : {Qt::Key_Return, Qt::Key_Enter})
            new QShortcut(
                QKeySequence(key), v, this, [this] { openItem(selectedRow()); }, Qt::WidgetShortcut);
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QWidget::customContextMenuRequested, this,
                [this, v](const QPoint &pos) { showListMenu(v->viewport()->mapToGlobal(pos)); });
    }

    // Bottom: the buttons.
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *newClass = button("btn_newclass", QStringLiteral("新建分类"));
    QPushButton *newPartner = button("btn_newdw", QStringLiteral("新建往来单位"));
    QPushButton *edit = button("btn_edit", QStringLiteral("修改"));
    QPushButton *del = button("btn_delete", QStringLiteral("删除"));
    findButton_ = button("btn_find", QStringLiteral("查找"));
    ledgerButton_ = button("btn_ledger", QStringLiteral("往来明细帐"));
    // Settling the selected partner's old balance (management only).
    receiveButton_ = button("btn_receive", QStringLiteral("收款"));
    receiveButton_->setToolTip(QStringLiteral("收回所选单位的欠款"));
    payButton_ = button("btn_pay", QStringLiteral("付款"));
    payButton_->setToolTip(QStringLiteral("支付欠所选单位的款项"));
    connect(receiveButton_, &QPushButton::clicked, this, [this] { settle(VoucherKind::Income); });
    connect(payButton_, &QPushButton::clicked, this, [this] { settle(VoucherKind::PartnerPayment); });
    // Both stay hidden except during openForManagement.
    receiveButton_->hide();
    payButton_->hide();
    QPushButton *ok = button("btn_ok", QStringLiteral("确定"));
    QPushButton *close = button("btn_close", QStringLiteral("关闭"));
    connect(newClass, &QPushButton::clicked, this, &Tfmwldw::newGroup);
    connect(newPartner, &QPushButton::clicked, this, &Tfmwldw::newPartner);
    connect(edit, &QPushButton::clicked, this, &Tfmwldw::changeItem);
    connect(del, &QPushButton::clicked, this, &Tfmwldw::deleteItem);
    connect(findButton_, &QPushButton::clicked, this, &Tfmwldw::findRequested);
    connect(ledgerButton_, &QPushButton::clicked, this, &Tfmwldw::openLedger);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Starts with no opener, which disables the ledger button and gives it the missing-ledger
    // tooltip.
    setLedgerOpener({});

    auto *leftPane = new QWidget(this);
    auto *left = new QVBoxLayout(leftPane);
    left->setContentsMargins(0, 0, 0, 0);
    left->addLayout(treeHead);
    left->addWidget(tree_);
    auto *split = new QSplitter(this);
    split->addWidget(leftPane);
    split->addWidget(views_);
    split->setStretchFactor(1, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b :
         {newClass, newPartner, edit, del, findButton_, ledgerButton_, receiveButton_, payButton_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(720, 480);
}

void Tfmwldw::setLedgerOpener(std::function<void(int, const QString &)> opener)
{
    ledgerOpener_ = std::move(opener);
    // The button is enabled exactly when an opener is set; an empty opener disables it again.
    ledgerButton_->setEnabled(bool(ledgerOpener_));
    ledgerButton_->setToolTip(ledgerOpener_ ? QString() : LedgerMissing);
}

void Tfmwldw::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Until the partner search is wired, "查找" says so instead of doing nothing.
    const bool canFind = isSignalConnected(QMetaMethod::fromSignal(&Tfmwldw::findRequested));
    // Checked on every show, so a search connected after construction enables the button from the
    // next show.
    findButton_->setEnabled(canFind);
    findButton_->setToolTip(canFind ? QString() : SearchMissing);
    // The skin gives buttons a small minimum width; keep every caption whole.
    resize(size().expandedTo(sizeHint()));
    if (!treeLoaded_) {
        // The window shows first; the tree follows a moment later.
        loading_ = true;
        tree_->clear();
        tree_->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("加载往来单位，请稍侯...")}));
        model_->removeRows(0, model_->rowCount());
        loading_ = false;
        // After 100 ms the real load runs, unless something like locatePartner has already loaded
        // the tree.
        QTimer::singleShot(100, this, [this] {
            if (!treeLoaded_)
                loadTree();
        });
    }
    tree_->setFocus();
}

void Tfmwldw::loadTree()
{
    // loading_ is held across the whole rebuild, so clear, add and setCurrentItem trigger no
    // listNode; the one listNode call afterwards lists the root once.
    loading_ = true;
    tree_->clear();
    tree_->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("加载往来单位，请稍侯...")}));
    const bool ok = guarded(*ctx_.dialogs, [&] {
        const TreeNode root = PartnerStore(ctx_.db()).loadTree();
        tree_->clear();
        QTreeWidgetItem *item = TreeItems::make(root);
        decorate(item, style()->standardIcon(QStyle::SP_DirIcon));
        tree_->addTopLevelItem(item);
        item->setExpanded(true);
        tree_->setCurrentItem(item);
    });
    loading_ = false;
    // On failure treeLoaded_ stays false, so the next show schedules another load.
    if (!ok)
        return;
    listNode(rootNode());
    treeLoaded_ = true;
}

QTreeWidgetItem *Tfmwldw::rootNode() const
{
    QTreeWidgetItem *top = tree_->topLevelItem(0);
    // Only a top item whose id is PartnerIds::Root counts. Otherwise the result is null, and
    // selectedNode, selectNode, listNode and locatePartner then act as if there were no tree.
    return TreeItems::idOf(top) == PartnerIds::Root ? top : nullptr;
}

QTreeWidgetItem *Tfmwldw::selectedNode() const
{
    const auto items = tree_->selectedItems();
    if (items.isEmpty() || !rootNode())
        return nullptr;
    return items.first();
}

bool Tfmwldw::selectNode(int id)
{
    QTreeWidgetItem *node = TreeItems::findFirst(tree_, id);
    if (!node || !rootNode())
        return false;
    tree_->setCurrentItem(node);
    return true;
}

void Tfmwldw::listNode(QTreeWidgetItem *node)
{
    // The model is emptied first on every call, so a null node or an unloaded tree leaves an empty
    // list.
    model_->removeRows(0, model_->rowCount());
    if (!node || !rootNode())
        return;
    const int id = TreeItems::idOf(node);
    // The root has no parent group, so it gets no up row; every other group starts with one.
    if (id != PartnerIds::Root)
        appendUp();
    guarded(*ctx_.dialogs, [&] {
        for (const PartnerEntry &e : PartnerStore(ctx_.db()).list(PartnerStore::keyOf(id)))
            appendEntry(e);
    });
}

void Tfmwldw::appendUp()
{
    auto *item =
        new QStandardItem(style()->standardIcon(QStyle::SP_FileDialogToParent), QStringLiteral("向上"));
    // The up row has id 0 and kind Up; an empty second item gives it the same two cells as an
    // entry row.
    item->setData(0, IdRole);
    item->setData(Up, KindRole);
    model_->appendRow({item, new QStandardItem});
}

void Tfmwldw::appendEntry(const PartnerEntry &e)
{
    auto *item = new QStandardItem(
        style()->standardIcon(e.isGroup ? QStyle::SP_DirIcon : QStyle::SP_FileIcon), e.caption);
    item->setData(e.id, IdRole);
    // Group entries get the folder icon and kind Group, partners the file icon and kind Partner;
    // the code goes to column 1.
    item->setData(e.isGroup ? Group : Partner, KindRole);
    model_->appendRow({item, new QStandardItem(e.code)});
}

int Tfmwldw::rowCount() const
{
    return model_->rowCount();
}

Tfmwldw::ItemKind Tfmwldw::kindAt(int row) const
{
    // These accessors read the roles and text of the column-0 item, and codeAt reads column 1. The
    // row must be in range, since QStandardItemModel::item returns null outside it.
    return ItemKind(model_->item(row)->data(KindRole).toInt());
}

int Tfmwldw::idAt(int row) const
{
    return model_->item(row)->data(IdRole).toInt();
}

QString Tfmwldw::captionAt(int row) const
{
    return model_->item(row)->text();
}

QString Tfmwldw::codeAt(int row) const
{
    return model_->item(row, 1)->text();
}

int Tfmwldw::selectedRow() const
{
    const QModelIndexList rows = details_->selectionModel()->selectedRows();
    // Rows are selected whole and singly, so the first selected row is the only one; -1 means no
    // selection.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void Tfmwldw::selectRow(int row)
{
    // An out-of-range row, including -1, clears the selection instead of selecting anything.
    if (row < 0 || row >= model_->rowCount()) {
        details_->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    // Moves the current index to the row and selects the whole row, replacing any earlier
    // selection.
    details_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                           | QItemSelectionModel::Rows);
}

bool Tfmwldw::locatePartner(const QString &parentId, int partnerId)
{
    // A partner at the top is listed by the root node.
    if (parentId.trimmed() == PartnerIds::Top)
        return locatePartner(PartnerIds::Root, partnerId);
    bool ok = false;
    // Any other parent id must be an integer once trimmed: " 12 " locates in group 12, while "x"
    // returns false without loading the tree.
    const int id = parentId.trimmed().toInt(&ok);
    return ok && locatePartner(id, partnerId);
}

bool Tfmwldw::locatePartner(int groupNodeId, int partnerId)
{
    // Loads the tree at once if the delayed first load has not run yet, so a partner can be
    // located before the window finishes showing.
    if (!treeLoaded_)
        loadTree();
    QTreeWidgetItem *node = rootNode() ? TreeItems::findFirst(tree_, groupNodeId) : nullptr;
    if (!node)
        return false;
    // The node becomes current with loading_ set, so the signal does not list it. listNode then
    // runs once, after the node is expanded.
    loading_ = true;
    tree_->setCurrentItem(node);
    loading_ = false;
    node->setExpanded(true);
    listNode(node);
    // Every row whose id matches is selected in turn, so the last match wins; the up row is
    // skipped. The method returns true once the group is found, whether or not the partner is in
    // it.
    for (int row = 0; row < model_->rowCount(); ++row)
        if (kindAt(row) != Up && idAt(row) == partnerId)
            selectRow(row);
    return true;
}

int Tfmwldw::openForManagement()
{
    setMode(ShowMode);
    // The settle buttons are visible only for this one modal run; afterwards they are hidden and
    // the mode is cleared.
    receiveButton_->setVisible(true);
    payButton_->setVisible(true);
    const int result = runModal_(*this);
    mode_.clear();
    // A voucher window picking its partner here must not open another voucher.
    receiveButton_->setVisible(false);
    payButton_->setVisible(false);
    return result;
}

void Tfmwldw::settle(VoucherKind kind)
{
    const int row = selectedRow();
    // Only a partner row can be settled. No selection, the up row or a group row shows the message
    // instead. The partner id is passed on as text.
    if (row < 0 || kindAt(row) != Partner) {
        ctx_.dialogs->message(QStringLiteral("请选择一个往来单位"));
        return;
    }
    VoucherWindows::openSettlement(ctx_, kind, captionAt(row), QString::number(idAt(row)), this);
}

std::optional<PickedPartner> Tfmwldw::pickedItem() const
{
    const int row = selectedRow();
    // Returns nothing unless the dialog was accepted with an entry row selected; groups can be
    // picked, and the third field flags them.
    if (result() != QDialog::Accepted || row < 0 || kindAt(row) == Up)
        return std::nullopt;
    return PickedPartner{captionAt(row), idAt(row), kindAt(row) == Group};
}

QString Tfmwldw::selectedGroupText() const
{
    QTreeWidgetItem *node = selectedNode();
    return node ? node->text(0) : QString();
}

void Tfmwldw::openItem(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // The up row goes to the parent group. A group row makes its tree child current, which relists
    // through currentItemChanged. A partner row opens the change dialog in ShowMode and otherwise
    // accepts the dialog as a pick.
    switch (kindAt(row)) {
    case Up: goUp(); break;
    case Group:
        // Only direct children of the selected tree node are searched; with no match, nothing
        // happens.
        if (QTreeWidgetItem *child = TreeItems::childWithId(selectedNode(), idAt(row))) {
            tree_->setCurrentItem(child);
            child->setExpanded(true);
        }
        break;
    case Partner:
        if (mode_ == ShowMode)
            changeItem();
        else
            accept();
        break;
    }
}

void Tfmwldw::goUp()
{
    QTreeWidgetItem *node = selectedNode();
    // The root has no parent, so going up from it does nothing.
    if (node && node->parent())
        tree_->setCurrentItem(node->parent());
}

void Tfmwldw::openLedger()
{
    const int row = selectedRow();
    // The up row is ignored without a message. No selection or a group row shows the message. A
    // missing opener is reported only after that.
    if (row >= 0 && kindAt(row) == Up)
        return;
    if (row < 0 || kindAt(row) == Group) {
        ctx_.dialogs->message(QStringLiteral("请选择一个往来单位"));
        return;
    }
    if (!ledgerOpener_) {
        ctx_.dialogs->message(LedgerMissing);
        return;
    }
    ledgerOpener_(idAt(row), captionAt(row));
}

void Tfmwldw::setIconView(bool icons)
{
    views_->setCurrentWidget(icons ? static_cast<QWidget *>(icons_) : details_);
}

void Tfmwldw::showTreeMenu(const QPoint &pos)
{
    QTreeWidgetItem *node = selectedNode();
    // The root group itself can be neither renamed nor deleted from the tree menu.
    const bool belowRoot = node && TreeItems::idOf(node) != PartnerIds::Root;
    QMenu menu(this);
    menu.addAction(QStringLiteral("修改"), this, &Tfmwldw::renameTreeGroup)->setEnabled(belowRoot);
    menu.addAction(QStringLiteral("删除"), this, &Tfmwldw::deleteTreeGroup)->setEnabled(belowRoot);
    menu.exec(tree_->viewport()->mapToGlobal(pos));
}

void Tfmwldw::showListMenu(const QPoint &globalPos)
{
    QTreeWidgetItem *node = selectedNode();
    const int row = selectedRow();
    // True only for a group or partner row; the up row and no selection disable the change and
    // delete actions.
    const bool item = row >= 0 && kindAt(row) != Up;
    QMenu menu(this);
    menu.addAction(QStringLiteral("向上"), this, &Tfmwldw::goUp)
        ->setEnabled(node && TreeItems::idOf(node) != PartnerIds::Root);
    menu.addSeparator();
    QMenu *arrange = menu.addMenu(QStringLiteral("排列方式"));
    arrange->addAction(QStringLiteral("图标"), this, [this] { setIconView(true); });
    arrange->addAction(QStringLiteral("列表"), this, [this] { setIconView(false); });
    QAction *ledger = menu.addAction(QStringLiteral("往来明细帐"), this, &Tfmwldw::openLedger);
    ledger->setEnabled(bool(ledgerOpener_));
    ledger->setToolTip(ledgerOpener_ ? QString() : LedgerMissing);
    // QMenu hides action tooltips by default; this lets the missing-ledger hint show on the
    // disabled action.
    menu.setToolTipsVisible(true);
    menu.addSeparator();
    menu.addAction(QStringLiteral("新建分类"), this, &Tfmwldw::newGroup);
    menu.addAction(QStringLiteral("新建往来单位"), this, &Tfmwldw::newPartner);
    menu.addSeparator();
    menu.addAction(QStringLiteral("修改"), this, &Tfmwldw::changeItem)->setEnabled(item);
    menu.addAction(QStringLiteral("删除"), this, &Tfmwldw::deleteItem)->setEnabled(item);
    menu.exec(globalPos);
}

void Tfmwldw::done(int result)
{
    QDialog::done(result);
    // The mode is cleared after every close, not only after openForManagement's run.
    mode_.clear();
}
