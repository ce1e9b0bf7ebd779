#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <vector>

#include "masterdata/tree.h"
#include "store/money.h"

class Database;
class QRandomGenerator;

namespace PartnerIds {
constexpr int Customers = 22; // 客户
constexpr int Suppliers = 24; // 供应商
constexpr int Root = 9999999; // the tree's root node; no row has it
inline const QString Top = QStringLiteral("mother");
} // namespace PartnerIds

// The nine values of the partner details dialog.
struct PartnerDetails {
    QString name;        // 单位名称
    QString code;        // 简称
    QString phone;       // 联系电话
    QString taxNo;       // 税号
    QString contact;     // 联系人
    QString bankAccount; // 银行帐号
    QString address;     // 联系地址
    QString description; // 备注
    QString sex;         // Temployee.Fsex
};

// One line of the list beside the partner tree.
struct PartnerEntry {
    int id = 0;
    QString caption;
    QString code; // empty for groups
    bool isGroup = false;
};

// The customer class a new partner's mirror row gets from its top-level group.
struct PartnerClass {
    QString clientClass; // FClientClass
    QString flag;        // khflag
};

// The rows of `customer_wldw` (groups and partners) and their `Temployee` mirror.
class PartnerStore {
public:
    explicit PartnerStore(Database &db) : db_(db) {}

    // The root "往来单位" (9999999), the top-level groups as its children in
    // falling id order, and the other groups attached in id order.
    TreeNode loadTree() const;

    // The content of a group ("mother" or a group id as text) in the order the
    // engine returns it.
    QList<PartnerEntry> list(const QString &parentKey) const;
    bool exists(int id) const;
    bool isSystem(int id) const;
    bool isGroup(int id) const;
    PartnerDetails details(int id) const; // sex from the mirror, "男"/"女" or empty
    QString parentOf(int id) const;       // parentid text; empty when the row is missing

    // Another row under parentKey is named so (exceptId excluded).
    bool nameTaken(const QString &parentKey, const QString &name, int exceptId = 0) const;
    // Another row carries this code (exceptId excluded).
    bool codeTaken(const QString &code, int exceptId = 0) const;
    // "C" + 8 digits from 0 to 8, not yet used by any row.
    QString generateCode(QRandomGenerator &random) const;
    QString generateCode() const;

    // The class values for a partner placed under parentKey.
    PartnerClass classFor(const QString &parentKey) const;
    // The id of the top-level group above a group or partner; 0 at the top.
    int topLevelGroupOf(int id) const;

    int addGroup(const QString &parentKey, const QString &name);
    // Inserts the partner and its mirror row together; returns the new id.
    int addPartner(const QString &parentKey, const PartnerDetails &d, const QDate &today);
    // False when the row has vanished meanwhile.
    bool renameGroup(int id, const QString &name);
    bool updatePartner(int id, const PartnerDetails &d);

    // B = sum(j) - sum(d) over every ledger row, in whole fen.
    Money balance(int id) const;
    // The same without reversed rows (hr 1).
    Money directBalance(int id) const;

    // The child groups of a group as the tree shows them, in id order.
    QList<int> childGroups(int groupId) const;
    QList<int> partnersIn(int groupId) const;
    // Every partner at any depth below the group has balance 0.
    bool subtreeBalanced(int groupId) const;
    // For every child group: its id, the ids of its partners, then its subtree.
    QList<int> collectSubtree(int groupId) const;

    // Deleting a list item: its direct balance must be 0; a group's own partners
    // too, and every partner below it. True when the delete may go on.
    bool deletable(int id, bool group) const;
    // The ids a delete removes, in order: the item, and for a group its own
    // partners and its subtree.
    QList<int> idsToDelete(int id, bool group) const;
    // Deletes the rows (and their mirror rows when asked) all or nothing.
    void deleteIds(const QList<int> &ids, bool withMirror);

    // A top-level row's parent key is "mother"; otherwise the id as text.
    static QString keyOf(int nodeId);

private:
    Money sumOf(int id, bool skipReversed) const;
    Database &db_;
};
