/*
 * Edits the partner tree and list behind the management window: groups and partners are added,
 * changed and deleted through PartnerStore, and then the open tree node and the list rows are
 * patched in place rather than reloaded. Each action checks its input first, through askName or
 * the partner input dialog followed by groupNameRefused or partnerRefused, and does its store work
 * inside guarded. Every successful change clears treeLoaded_, so the whole tree is rebuilt the
 * next time it is needed. List actions work on the selected list row under the selected tree node,
 * while renameTreeGroup and deleteTreeGroup work on the tree node itself.
 */
#include "masterdata/windows/tfmwldw.h"

#include <QStandardItemModel>
#include <QTreeWidget>

#include "common/dialogs.h"
#include "context/appcontext.h"
#include "masterdata/windows/tfminputwldw.h"
#include "masterdata/windows/treeitems.h"
#include "uikit/guard.h"
#include "users/windows/tfmbm.h"

namespace {
// Reserved word that both validators refuse as a group or partner name.
const QString Total = QStringLiteral("合计");
// Message shown whenever the store reports the row to be changed or deleted as a system row.
const QString SystemRow = QStringLiteral("系统默认分类,不能修改");

QString balanceRefusal(const QString &name)
{
    return name + QStringLiteral("或其下级某单位的应收应付款存在金额，不能删除。");
}
} // namespace

// Adding, changing and deleting groups and partners.

bool Tfmwldw::askName(const QString &caption, const QString &label, const QString &current, QString &name)
{
    // The shared name dialog is reused for every prompt, so it is prepared with the caption, label
    // and current text each time; name is written only when the dialog is accepted.
    nameDialog_->prepare(caption, label, current);
    if (runModal_(*nameDialog_) != QDialog::Accepted)
        return false;
    name = nameDialog_->name();
    return true;
}

bool Tfmwldw::groupNameRefused(const QString &name)
{
    // Returns true when the name is refused, after telling the user why; the empty-name check runs
    // before the reserved-word check.
    if (name.isEmpty()) {
        ctx_.dialogs->message(QStringLiteral("名称不能为空"));
        return true;
    }
    if (name == Total) {
        ctx_.dialogs->message(QStringLiteral("名称不允许使用此类关键单词"));
        return true;
    }
    return false;
}

bool Tfmwldw::partnerRefused(const PartnerDetails &d)
{
    QString refusal;
    // Only the first failing check is reported: an empty name, then an empty code, then the
    // reserved word.
    if (d.name.isEmpty())
        refusal = QStringLiteral("单位名称不能为空");
    else if (d.code.isEmpty())
        refusal = QStringLiteral("编号不能为空");
    else if (d.name == Total)
        refusal = QStringLiteral("单位名称不允许使用此类关键单词");
    if (refusal.isEmpty())
        return false;
    ctx_.dialogs->message(refusal);
    return true;
}

void Tfmwldw::newGroup()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    QString name;
    if (!askName(QStringLiteral("添加往来单位分类"), QStringLiteral("分类名称"), {}, name))
        return;
    if (groupNameRefused(name))
        return;
    // Duplicate check per level: at the root the caption of every listed row, partner or group, is
    // compared; below the root only the texts of the node's child nodes are compared. For example,
    // a second group under a group with the same name as an existing sibling is refused.
    const bool atRoot = TreeItems::idOf(node) == PartnerIds::Root;
    bool taken = false;
    if (atRoot) {
        for (int row = 0; row < model_->rowCount(); ++row)
            taken = taken || captionAt(row) == name;
    } else {
        for (int i = 0; i < node->childCount(); ++i)
            taken = taken || node->child(i)->text(0) == name;
    }
    if (taken) {
        ctx_.dialogs->message(QStringLiteral("同一级别中名称不允许重复"));
        return;
    }
    guarded(*ctx_.dialogs, [&] {
        // The new group is stored under the selected node's key; the tree child is inserted first
        // among the node's children and the list row is appended, so both views show it without a
        // reload.
        const int id = PartnerStore(ctx_.db()).addGroup(PartnerStore::keyOf(TreeItems::idOf(node)), name);
        auto *child = new QTreeWidgetItem(QStringList{name});
        child->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        TreeItems::setId(child, id);
        node->insertChild(0, child);
        // The trailing true flags the entry as a group, where newPartner passes false.
        appendEntry(PartnerEntry{id, name, {}, true});
        node->setExpanded(true);
        treeLoaded_ = false;
    });
}

void Tfmwldw::newPartner()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    Tfminputwldw dialog(ctx_, Tfminputwldw::Add, this);
    dialog.prepareAdd();
    if (runModal_(dialog) != QDialog::Accepted)
        return;
    const PartnerDetails d = dialog.details();
    if (partnerRefused(d))
        return;
    guarded(*ctx_.dialogs, [&] {
        const int id =
            PartnerStore(ctx_.db()).addPartner(PartnerStore::keyOf(TreeItems::idOf(node)), d, ctx_.today());
        appendEntry(PartnerEntry{id, d.name, d.code, false});
        // appendEntry adds at the end, so the last row is the new partner.
        selectRow(model_->rowCount() - 1);
        treeLoaded_ = false;
    });
}

void Tfmwldw::changeItem()
{
    const int row = selectedRow();
    if (row < 0) {
        ctx_.dialogs->message(QStringLiteral("请选择一个分类或往来单位"));
        return;
    }
    // The up row only leads back to the parent and has nothing to change.
    if (kindAt(row) == Up)
        return;
    const int id = idAt(row);
    guarded(*ctx_.dialogs, [&] {
        PartnerStore store(ctx_.db());
        // A row whose id is no longer in the table is skipped without a message.
        if (!store.exists(id))
            return;
        if (store.isSystem(id)) {
            ctx_.dialogs->message(SystemRow);
            return;
        }
        // A group only gets a new name; the duplicate check looks at the selected node's level and
        // excludes the group's own id, so keeping the same name passes.
        if (store.isGroup(id)) {
            QString name;
            if (!askName(QStringLiteral("修改名称"), QStringLiteral("名称"), captionAt(row), name))
                return;
            if (groupNameRefused(name))
                return;
            QTreeWidgetItem *node = selectedNode();
            if (store.nameTaken(PartnerStore::keyOf(TreeItems::idOf(node)), name, id)) {
                ctx_.dialogs->message(QStringLiteral("同一单位级别中不允许重复名称"));
                return;
            }
            if (!store.renameGroup(id, name))
                return;
            // The list row is renamed, and so is the matching child node under the selected node
            // when one exists.
            model_->item(row)->setText(name);
            if (QTreeWidgetItem *child = TreeItems::childWithId(node, id))
                child->setText(0, name);
            treeLoaded_ = false;
            return;
        }
        Tfminputwldw dialog(ctx_, Tfminputwldw::Change, this);
        dialog.setDetails(store.details(id));
        if (runModal_(dialog) != QDialog::Accepted)
            return;
        const PartnerDetails d = dialog.details();
        if (partnerRefused(d))
            return;
        // Code uniqueness excludes this partner's own id, so an unchanged code is accepted.
        if (store.codeTaken(d.code, id)) {
            ctx_.dialogs->message(QStringLiteral("编号不允许重复"));
            return;
        }
        if (!store.updatePartner(id, d))
            return;
        // Column 0 holds the name and column 1 the code.
        model_->item(row)->setText(d.name);
        model_->item(row, 1)->setText(d.code);
        treeLoaded_ = false;
    });
}

void Tfmwldw::deleteItem()
{
    const int row = selectedRow();
    if (row < 0) {
        ctx_.dialogs->message(QStringLiteral("请选择一个分类或往来单位。"));
        return;
    }
    if (kindAt(row) == Up)
        return;
    const int id = idAt(row);
    const QString caption = captionAt(row);
    const bool group = kindAt(row) == Group;
    guarded(*ctx_.dialogs, [&] {
        PartnerStore store(ctx_.db());
        // Order matters: system rows are refused before the user is asked, and the balance check
        // runs only after the user confirms.
        if (store.isSystem(id)) {
            ctx_.dialogs->message(SystemRow);
            return;
        }
        if (!ctx_.dialogs->confirm(QStringLiteral("此分类包括下级的往来单位都会将被删除.确定要") + caption
                                   + QStringLiteral("吗?")))
            return;
        if (!store.deletable(id, group)) {
            ctx_.dialogs->message(balanceRefusal(caption));
            return;
        }
        // Deletes every id that idsToDelete returns for this row; the second argument is true
        // here, where deleteTreeGroup passes false.
        store.deleteIds(store.idsToDelete(id, group), true);
        // For a group, the matching tree child under the selected node is removed too, and then
        // the list row.
        if (group)
            delete TreeItems::childWithId(selectedNode(), id);
        model_->removeRow(row);
        treeLoaded_ = false;
    });
}

void Tfmwldw::renameTreeGroup()
{
    QTreeWidgetItem *node = selectedNode();
    // Acts on the tree node itself; the root is refused for both renaming and deletion.
    if (!node || TreeItems::idOf(node) == PartnerIds::Root) {
        ctx_.dialogs->message(QStringLiteral("请选择一个类别"));
        return;
    }
    const int id = TreeItems::idOf(node);
    guarded(*ctx_.dialogs, [&] {
        PartnerStore store(ctx_.db());
        if (store.isSystem(id)) {
            ctx_.dialogs->message(SystemRow);
            return;
        }
        QString name;
        if (!askName(QStringLiteral("修改名称"), QStringLiteral("名称"), node->text(0), name))
            return;
        if (groupNameRefused(name))
            return;
        // The duplicate check runs among the node's siblings, under its parent's key.
        const QString parent = PartnerStore::keyOf(TreeItems::idOf(node->parent()));
        if (store.nameTaken(parent, name, id)) {
            ctx_.dialogs->message(QStringLiteral("同一级别中不允许重复名称"));
            return;
        }
        if (!store.renameGroup(id, name))
            return;
        node->setText(0, name);
        treeLoaded_ = false;
    });
}

void Tfmwldw::deleteTreeGroup()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node || TreeItems::idOf(node) == PartnerIds::Root) {
        ctx_.dialogs->message(QStringLiteral("请选择一个分类"));
        return;
    }
    const int id = TreeItems::idOf(node);
    // id and text are taken before the lambda because the node is deleted inside it.
    const QString text = node->text(0);
    guarded(*ctx_.dialogs, [&] {
        PartnerStore store(ctx_.db());
        if (store.isSystem(id)) {
            ctx_.dialogs->message(SystemRow);
            return;
        }
        if (!ctx_.dialogs->confirm(QStringLiteral("此单位包括下级单位都会将被删除.确定要") + text
                                   + QStringLiteral("吗?")))
            return;
        if (!store.deletable(id, true)) {
            ctx_.dialogs->message(balanceRefusal(text));
            return;
        }
        // Deleted from the tree, the partners' mirror rows stay.
        store.deleteIds(store.idsToDelete(id, true), false);
        QTreeWidgetItem *parent = node->parent();
        // loading_ stays true while the node is deleted and its parent is made current; the parent
        // is then listed once, explicitly.
        loading_ = true;
        delete node;
        tree_->setCurrentItem(parent);
        loading_ = false;
        listNode(parent);
        treeLoaded_ = false;
    });
}
