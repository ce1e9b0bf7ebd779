#pragma once

#include <QList>

#include "masterdata/tree.h"

class QTreeWidget;
class QTreeWidgetItem;

// Tree widget items that carry their row's id.
namespace TreeItems {
QTreeWidgetItem *make(const TreeNode &node);
void fill(QTreeWidget *tree, const std::vector<TreeNode> &roots);
int idOf(const QTreeWidgetItem *item);
void setId(QTreeWidgetItem *item, int id);
int levelOf(const QTreeWidgetItem *item);
// The item's id, then for each child in order the child's id and the ids below it.
QList<int> preOrderIds(const QTreeWidgetItem *item);
// The first item in tree order that carries the id.
QTreeWidgetItem *findFirst(QTreeWidget *tree, int id);
QTreeWidgetItem *childWithId(QTreeWidgetItem *parent, int id);
} // namespace TreeItems
