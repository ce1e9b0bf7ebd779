/*
 * Dialog over the tree of subjects below one root, which the SubjectKind chooses; it serves either
 * to manage the tree or to pick a node. The tree is rebuilt from SubjectStore on every show, and
 * the selection drives the read-only remark box. Add, rename and delete take a SubjectSelection
 * snapshot of the selected item and pass it to a fresh SubjectEditor. On success they patch the
 * tree item in place instead of reloading. Store work runs inside guarded with the context's
 * dialogs, and in picking mode confirm lets the editor refuse the pick before accepting.
 */
#include "masterdata/windows/subjectwindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "masterdata/windows/treeitems.h"
#include "context/appcontext.h"
#include "common/dialogs.h"
#include "uikit/guard.h"

SubjectWindow::SubjectWindow(AppContext &ctx, const SubjectKind &kind, QWidget *parent)
    : QDialog(parent), ctx_(ctx), kind_(kind)
{
    setWindowTitle(kind.caption);
    auto *label = new QLabel(kind.listLabel, this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tv_km"));
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(tree_);

    // Builds an auto-raised tool button with a standard style icon, an object name and a tooltip;
    // it is used for the expand and collapse pair.
    auto tool = [this](const char *name, QStyle::StandardPixmap icon, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    QToolButton *expand = tool("btn_expand", QStyle::SP_ArrowDown, QStringLiteral("展开所有分类"));
    QToolButton *collapse = tool("btn_collapse", QStyle::SP_ArrowUp, QStringLiteral("合拢所有分类"));
    connect(expand, &QToolButton::clicked, tree_, &QTreeWidget::expandAll);
    connect(collapse, &QToolButton::clicked, tree_, &QTreeWidget::collapseAll);

    auto *remarkBox = new QGroupBox(QStringLiteral("备注:"), this);
    remark_ = new QPlainTextEdit(remarkBox);
    remark_->setObjectName(QStringLiteral("memo_bz"));
    // The remark is only shown here, never edited; refreshRemark rewrites it from the store
    // whenever the selection changes.
    remark_->setReadOnly(true);
    remark_->setFocusPolicy(Qt::NoFocus);
    remark_->setFixedHeight(60);
    (new QVBoxLayout(remarkBox))->addWidget(remark_);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // No push button becomes the default by auto-default, so Enter only ever reaches OK, which
        // is set as default below.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *add = button("btn_add", QStringLiteral("添加子类"));
    QPushButton *edit = button("btn_edit", QStringLiteral("修改"));
    QPushButton *del = button("btn_delete", QStringLiteral("删除"));
    QPushButton *ok = button("btn_ok", QStringLiteral("确定"));
    QPushButton *close = button("btn_close", QStringLiteral("关闭"));
    ok->setDefault(true);
    connect(add, &QPushButton::clicked, this, &SubjectWindow::addChild);
    connect(edit, &QPushButton::clicked, this, &SubjectWindow::renameSelected);
    connect(del, &QPushButton::clicked, this, &SubjectWindow::deleteSelected);
    connect(ok, &QPushButton::clicked, this, &SubjectWindow::confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &SubjectWindow::refreshRemark);
    // A double click acts as OK only in picking mode; in management mode the lambda does nothing.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (picking_)
            confirm();
    });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Offers the same add, rename and delete slots as the buttons; they act on the tree's current
    // selection.
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("添加子类"), this, &SubjectWindow::addChild);
        menu.addAction(QStringLiteral("修改"), this, &SubjectWindow::renameSelected);
        menu.addSeparator();
        menu.addAction(QStringLiteral("删除"), this, &SubjectWindow::deleteSelected);
        // The requested position is in viewport coordinates, so it is mapped to global before the
        // menu opens there.
        menu.exec(tree_->viewport()->mapToGlobal(pos));
    });

    auto *head = new QHBoxLayout;
    head->addWidget(label);
    head->addStretch();
    head->addWidget(expand);
    head->addWidget(collapse);
    auto *left = new QVBoxLayout;
    left->addLayout(head);
    left->addWidget(tree_, 1);
    left->addWidget(remarkBox);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {add, edit, del})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(420, 460);
}

void SubjectWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reloading on every show makes the tree reflect store changes made while the dialog was
    // hidden; the focus goes to the tree after the reload.
    loadTree();
    tree_->setFocus();
}

void SubjectWindow::loadTree()
{
    guarded(*ctx_.dialogs, [&] {
        // The store returns the subtree under a single root node made from the kind's root text
        // and id; a failure is handed to guarded.
        TreeItems::fill(tree_, SubjectStore(ctx_.db()).loadTree({{kind_.rootText, kind_.rootId}}));
        tree_->expandAll();
    });
    // Outside guarded, so the remark box is refreshed even when loading fails.
    refreshRemark();
}

bool SubjectWindow::selectId(int id)
{
    // Selects the first item carrying the id. When none does, it returns false and leaves the
    // selection unchanged.
    QTreeWidgetItem *item = TreeItems::findFirst(tree_, id);
    if (item)
        tree_->setCurrentItem(item);
    return item;
}

QTreeWidgetItem *SubjectWindow::selected() const
{
    const auto items = tree_->selectedItems();
    // The tree is single-selection, so the first selected item is the only one; nothing selected
    // gives null.
    return items.isEmpty() ? nullptr : items.first();
}

std::optional<SubjectSelection> SubjectWindow::selection() const
{
    QTreeWidgetItem *item = selected();
    if (!item)
        return std::nullopt;
    SubjectSelection s;
    // Copies what the editor needs out of the item: the id, caption, level, parent id, whether it
    // has children, and the ids of its whole subtree in pre-order.
    s.id = TreeItems::idOf(item);
    s.text = item->text(0);
    s.level = TreeItems::levelOf(item);
    s.parentId = TreeItems::idOf(item->parent());
    s.hasChildren = item->childCount() > 0;
    s.subtreeIds = TreeItems::preOrderIds(item);
    return s;
}

void SubjectWindow::refreshRemark()
{
    QTreeWidgetItem *item = selected();
    QString text;
    // With no selection the remark box is cleared without asking the store.
    if (item)
        guarded(*ctx_.dialogs, [&] { text = SubjectStore(ctx_.db()).remark(TreeItems::idOf(item)); });
    remark_->setPlainText(text);
}

void SubjectWindow::addChild()
{
    const auto sel = selection();
    QTreeWidgetItem *parent = selected();
    guarded(*ctx_.dialogs, [&] {
        SubjectEditor editor(ctx_.db(), *ctx_.dialogs, kind_);
        // The editor gets the snapshot, or nullptr when nothing is selected. A returned node is
        // appended under the selected item, which is expanded so the new child shows.
        if (const auto node = editor.addChild(sel ? &*sel : nullptr)) {
            parent->addChild(TreeItems::make(*node));
            parent->setExpanded(true);
            refreshRemark();
        }
    });
}

void SubjectWindow::renameSelected()
{
    const auto sel = selection();
    QTreeWidgetItem *item = selected();
    guarded(*ctx_.dialogs, [&] {
        SubjectEditor editor(ctx_.db(), *ctx_.dialogs, kind_);
        if (const auto name = editor.rename(sel ? &*sel : nullptr)) {
            // Only the caption changes; the item keeps its id and children.
            item->setText(0, *name);
            refreshRemark();
        }
    });
}

void SubjectWindow::deleteSelected()
{
    const auto sel = selection();
    QTreeWidgetItem *item = selected();
    guarded(*ctx_.dialogs, [&] {
        SubjectEditor editor(ctx_.db(), *ctx_.dialogs, kind_);
        if (editor.remove(sel ? &*sel : nullptr)) {
            // Deleting a QTreeWidgetItem also deletes all its child items, so the whole subtree
            // leaves the tree at once.
            delete item;
            refreshRemark();
        }
    });
}

void SubjectWindow::confirm()
{
    // Only picking mode consults the editor, and a refusal returns without accepting, keeping the
    // dialog open. Management mode just accepts.
    if (picking_) {
        const auto sel = selection();
        SubjectEditor editor(ctx_.db(), *ctx_.dialogs, kind_);
        if (!editor.acceptPick(sel ? &*sel : nullptr))
            return;
    }
    accept();
}

std::optional<PickedNode> SubjectWindow::pickedNode() const
{
    QTreeWidgetItem *item = selected();
    // Answers only after the dialog was accepted while an item was still selected; otherwise
    // nothing.
    if (result() != QDialog::Accepted || !item)
        return std::nullopt;
    return PickedNode{item->text(0), TreeItems::idOf(item)};
}
