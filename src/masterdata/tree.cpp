/*
 * Builds and searches the category trees of the windows. find() searches a tree depth-first.
 * attachInIdOrder hangs table rows under nodes already present, using a hash from id to a path of
 * child indexes rather than pointers. preOrderIds flattens a subtree into a list of ids.
 */
#include "masterdata/tree.h"

#include <QHash>

// Tests the node's own id first, then each child in order, and returns the first match; it returns
// nullptr when no node matches.
const TreeNode *TreeNode::find(int wanted) const
{
    if (id == wanted)
        return this;
    for (const TreeNode &c : children)
        if (const TreeNode *n = c.find(wanted))
            return n;
    return nullptr;
}

namespace {
// Each node is addressed by its path of child indexes from the roots, so that
// growing a children vector cannot leave a stale pointer behind.
using Path = QList<int>;

TreeNode &at(std::vector<TreeNode> &roots, const Path &path)
{
    // The path must be non-empty and valid: its first index picks the root, and each further index
    // picks a child.
    TreeNode *n = &roots[path.first()];
    for (qsizetype i = 1; i < path.size(); ++i)
        n = &n->children[path.at(i)];
    return *n;
}

void index(const TreeNode &node, const Path &path, QHash<int, Path> &paths)
{
    // For a duplicate id, the first path found in pre-order is kept.
    if (!paths.contains(node.id))
        paths.insert(node.id, path);
    for (int i = 0; i < int(node.children.size()); ++i)
        index(node.children[i], path + Path{i}, paths);
}
} // namespace

void Trees::attachInIdOrder(std::vector<TreeNode> &roots, const Rows &rows, const QString &textColumn)
{
    QHash<int, Path> paths;
    for (int i = 0; i < int(roots.size()); ++i)
        index(roots[i], Path{i}, paths);
    for (const Row &row : rows) {
        bool ok = false;
        // A parentid that does not read as a number, such as 'mother', fails toInt and the row is
        // skipped.
        const int parent = row.text(QStringLiteral("parentid")).trimmed().toInt(&ok);
        if (!ok)
            continue;
        const auto it = paths.constFind(parent);
        if (it == paths.constEnd())
            continue;
        // The path is copied because the hash is written to below.
        const Path parentPath = *it;
        TreeNode &p = at(roots, parentPath);
        TreeNode child;
        child.id = int(row.integer(QStringLiteral("id")));
        child.text = row.text(textColumn);
        p.children.push_back(std::move(child));
        // The new child's path is its parent's path plus its index, so later rows can attach to
        // it; for example, parent path [0,2] with three children gives the new child [0,2,2].
        if (!paths.contains(p.children.back().id))
            paths.insert(p.children.back().id, parentPath + Path{int(p.children.size()) - 1});
    }
}

QList<int> Trees::preOrderIds(const TreeNode &node)
{
    QList<int> ids{node.id};
    for (const TreeNode &c : node.children)
        ids += preOrderIds(c);
    return ids;
}
