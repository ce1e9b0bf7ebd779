#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "store/database.h"

// One node of a category tree as the windows show it: the row's id and text.
struct TreeNode {
    int id = 0;
    QString text;
    std::vector<TreeNode> children;

    const TreeNode *find(int id) const;
};

namespace Trees {
// Attaches rows, in the order given (id order), each as the last child of the
// node already present whose id equals the row's parentid read as a number.
// A row whose parent is not present at that moment is skipped, so a row whose
// parent has a larger id never shows.
void attachInIdOrder(std::vector<TreeNode> &roots, const Rows &rows, const QString &textColumn);
// The node's id, then for each child in order the child's id and the ids below it.
QList<int> preOrderIds(const TreeNode &node);
} // namespace Trees
