#pragma once

#include <QList>
#include <QSet>
#include <QString>

class Database;

// One row of a statement's subject tree, in tree order (a node before its
// children, children in the order they were attached).
struct CloseTreeNode {
    int id = 0;
    QString name;
    int depth = 0; // 1 for a child of the top row
    bool hasChildren = false;
    int parentIndex = -1; // index in the list, -1 below the top row
};

// Builds the subject trees of the statements: the top node's fixed children
// first, then every "class" row of customer_kjkm below the top level, in id
// order, attached under a node already present with its parent's id. A row
// whose parent comes later is left out, as the windows have always shown it.
class CloseTree {
public:
    struct Fixed {
        int id;
        QString name;
    };
    // Reads the subject rows once; trees are then built from memory.
    explicit CloseTree(const Database &db);

    QList<CloseTreeNode> below(int rootId, const QList<Fixed> &fixedChildren = {},
                               const QSet<int> &skip = {}) const;

    // "【 name 】" on top, else the name (bracketed when it has children)
    // behind depth*depth+5 spaces.
    static QString topLabel(const QString &name);
    static QString label(const CloseTreeNode &node);

private:
    struct SubjectRow {
        int id;
        int parent;
        QString name;
    };
    QList<SubjectRow> rows_;
};

// The stored text form of a grid: a TAB after every cell, CR LF after every row.
namespace SnapshotText {
QString fromGrid(const QList<QStringList> &grid);
QList<QStringList> toGrid(const QString &text);
QString idList(const QList<int> &ids);
} // namespace SnapshotText
