#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <vector>

#include "masterdata/tree.h"

class Database;
class Dialogs;

// What tells the income subjects window from the expense subjects window.
struct SubjectKind {
    QString caption;
    QString listLabel;
    QString rootText;
    int rootId = 0;
    QString levelMessage;     // adding below a level-4 node
    QString duplicateMessage; // the same name twice under one parent, on add

    static const SubjectKind &income();
    static const SubjectKind &expense();
};

namespace SubjectIds {
constexpr int Cash = 24;
constexpr int Bank = 25;
constexpr int FixedAssets = 23;
constexpr int IncomeRoot = 39;
constexpr int ExpenseRoot = 47;
} // namespace SubjectIds

// The rows of `customer_kjkm`: subjects and money accounts in one tree.
class SubjectStore {
public:
    // Postings stay on leaves and the tree stays shallow.
    static constexpr int MaxLevel = 4;

    explicit SubjectStore(Database &db) : db_(db) {}

    // The given roots (fixed text and id, not read from the table) with every
    // class row attached below them in id order.
    std::vector<TreeNode> loadTree(const QList<QPair<QString, int>> &roots) const;
    // The account picker's tree: "现金" (24) and "银行存款" (25).
    std::vector<TreeNode> loadAccountTree() const;

    QString remark(int id) const;
    bool exists(int id) const;
    bool isSystem(int id) const;
    // True when the combined journal already holds amounts on this subject.
    bool hasPostings(int id) const;
    // Another row under parentId has this name (exceptId excluded).
    bool nameTaken(int parentId, const QString &name, int exceptId = 0) const;
    // Inserts a user row below parentId and returns its id.
    int addChild(int parentId, const QString &name, const QString &remark);
    // False when the row has vanished meanwhile.
    bool rename(int id, const QString &name, const QString &remark);
    // Deletes the rows in the order given, all or nothing.
    void deleteIds(const QList<int> &ids);

private:
    Database &db_;
};

// The selected node of a subject window, as the editing steps need it.
struct SubjectSelection {
    int id = 0;
    QString text;
    int level = 0;    // 0 for the window's root
    int parentId = 0; // the parent node's id; the root's fixed id at level 1
    bool hasChildren = false;
    QList<int> subtreeIds; // the node, then its descendants in pre-order
};

// The add, rename, delete and pick steps of a subject window with their
// checks and messages. A null selection means nothing is selected.
class SubjectEditor {
public:
    SubjectEditor(Database &db, Dialogs &dialogs, const SubjectKind &kind)
        : store_(db), dialogs_(dialogs), kind_(kind)
    {
    }

    // The new child node to append below the selection, or nothing.
    std::optional<TreeNode> addChild(const SubjectSelection *sel);
    // The new text of the selected node, or nothing.
    std::optional<QString> rename(const SubjectSelection *sel);
    // True when the node and its subtree were deleted.
    bool remove(const SubjectSelection *sel);
    // Picking mode: a node with children cannot be picked.
    bool acceptPick(const SubjectSelection *sel);

    SubjectStore &store() { return store_; }

private:
    SubjectStore store_;
    Dialogs &dialogs_;
    const SubjectKind &kind_;
};
