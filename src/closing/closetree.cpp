/*
 * Builds the subject trees of the statements from customer_kjkm rows read once in the constructor,
 * and converts statement grids to and from their stored text. below() first assembles the nodes
 * with lists of child indexes, then walks them depth first into a flat list where each node comes
 * before its children.
 */
#include "closing/closetree.h"

#include <QHash>
#include <functional>

#include "store/database.h"

CloseTree::CloseTree(const Database &db)
{
    db.forEach(QStringLiteral("select id,科目全名,parentid from customer_kjkm "
                              "where parentid<>'mother' and pro='class' order by id"),
               {}, [&](const QSqlQuery &q) {
                   bool ok = false;
                   // The parent id is trimmed and parsed; text that is not a number becomes -1, so
                   // such a row attaches only under a node whose id is -1.
                   const int parent = q.value(2).toString().trimmed().toInt(&ok);
                   rows_.append({q.value(0).toInt(), ok ? parent : -1, q.value(1).toString()});
               });
}

QList<CloseTreeNode> CloseTree::below(int rootId, const QList<Fixed> &fixedChildren,
                                      const QSet<int> &skip) const
{
    // Children lists by node; -2 stands for the top node.
    struct Node {
        int id;
        QString name;
        QList<int> children; // indexes into nodes
    };
    QList<Node> nodes;
    // An id can occur on more than one node, for example a fixed child sharing an id with a
    // subject row, so each id keeps a list of node indexes.
    QHash<int, QList<int>> byId; // every node carrying an id
    nodes.append({rootId, QString(), {}});
    byId[rootId].append(0);
    auto attach = [&](int parentIndex, int id, const QString &name) {
        nodes.append({id, name, {}});
        const int index = int(nodes.size()) - 1;
        nodes[parentIndex].children.append(index);
        byId[id].append(index);
    };
    for (const Fixed &f : fixedChildren)
        attach(0, f.id, f.name);
    for (const SubjectRow &r : rows_) {
        // A skipped row is never attached, so its children find no parent under that id and drop
        // out too, unless another node carries the same id.
        if (skip.contains(r.id) || !byId.contains(r.parent))
            continue;
        // Under the first node present with that id.
        attach(byId.value(r.parent).first(), r.id, r.name);
    }

    QList<CloseTreeNode> out;
    // parentOut is the index in out of the node just appended, which is how each child records its
    // parent; the top's children get -1 and depth 1.
    std::function<void(int, int, int)> walk = [&](int index, int depth, int parentOut) {
        for (int child : nodes[index].children) {
            CloseTreeNode n;
            n.id = nodes[child].id;
            n.name = nodes[child].name;
            n.depth = depth;
            n.hasChildren = !nodes[child].children.isEmpty();
            n.parentIndex = parentOut;
            out.append(n);
            walk(child, depth + 1, int(out.size()) - 1);
        }
    };
    walk(0, 1, -1);
    return out;
}

QString CloseTree::topLabel(const QString &name)
{
    return QStringLiteral("【 ") + name + QStringLiteral(" 】");
}

QString CloseTree::label(const CloseTreeNode &node)
{
    const QString text = node.hasChildren ? u'【' + node.name + u'】' : node.name;
    // The indent grows with the square of the depth: 6 spaces at depth 1, 9 at depth 2 and 14 at
    // depth 3.
    return QString(node.depth * node.depth + 5, u' ') + text;
}

QString SnapshotText::fromGrid(const QList<QStringList> &grid)
{
    QString text;
    for (const QStringList &row : grid) {
        for (const QString &cell : row) {
            text += cell;
            text += u'\t';
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

QList<QStringList> SnapshotText::toGrid(const QString &text)
{
    QList<QStringList> grid;
    // Empty lines are skipped, so the final CR LF adds no row; a row written with no cells is lost
    // on the way back.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        QStringList cells = line.split(u'\t');
        if (cells.size() > 1 && cells.last().isEmpty())
            cells.removeLast(); // the TAB after the last cell
        grid.append(cells);
    }
    return grid;
}

QString SnapshotText::idList(const QList<int> &ids)
{
    QString text;
    for (int id : ids)
        text += QString::number(id) + QStringLiteral("\r\n");
    return text;
}
