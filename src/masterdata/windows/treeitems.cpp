/*
 * Converts TreeNode hierarchies into tree widget items that keep each node's id under Qt::UserRole
 * in column 0, and finds, lists and measures items by those ids. Searches are depth-first and
 * pre-order, so when an id repeats, the first item in tree order wins.
 */
#include "masterdata/windows/treeitems.h"

#include <QTreeWidget>

namespace {
constexpr int IdRole = Qt::UserRole;

QTreeWidgetItem *findBelow(QTreeWidgetItem *item, int id)
{
    // The item is checked before its children; it must not be null.
    if (TreeItems::idOf(item) == id)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem *found = findBelow(item->child(i), id))
            return found;
    return nullptr;
}
} // namespace

QTreeWidgetItem *TreeItems::make(const TreeNode &node)
{
    // Built recursively; the caller owns the returned item until it is added to a tree.
    auto *item = new QTreeWidgetItem(QStringList{node.text});
    setId(item, node.id);
    for (const TreeNode &c : node.children)
        item->addChild(make(c));
    return item;
}

void TreeItems::fill(QTreeWidget *tree, const std::vector<TreeNode> &roots)
{
    // QTreeWidget::clear deletes the previous items, so any pointer kept to an old item dangles
    // after a refill.
    tree->clear();
    for (const TreeNode &r : roots)
        tree->addTopLevelItem(make(r));
}

int TreeItems::idOf(const QTreeWidgetItem *item)
{
    // A null item, or one without an id, reads as 0.
    return item ? item->data(0, IdRole).toInt() : 0;
}

void TreeItems::setId(QTreeWidgetItem *item, int id)
{
    item->setData(0, IdRole, id);
}

int TreeItems::levelOf(const QTreeWidgetItem *item)
{
    int level = 0;
    // Counts ancestors: a top-level item gives 0, its child 1, and a null item 0.
    for (const QTreeWidgetItem *p = item ? item->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

QList<int> TreeItems::preOrderIds(const QTreeWidgetItem *item)
{
    // The item must not be null: idOf accepts null, but childCount is called on the item directly.
    QList<int> ids{idOf(item)};
    for (int i = 0; i < item->childCount(); ++i)
        ids += preOrderIds(item->child(i));
    return ids;
}

QTreeWidgetItem *TreeItems::findFirst(QTreeWidget *tree, int id)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *found = findBelow(tree->topLevelItem(i), id))
            return found;
    return nullptr;
}

QTreeWidgetItem *TreeItems::childWithId(QTreeWidgetItem *parent, int id)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i)
        if (idOf(parent->child(i)) == id)
            return parent->child(i);
    return nullptr;
}
