/*
 * Holds the fixed texts of the income and expense subject windows. SubjectStore reads and writes
 * customer_kjkm rows and records each change in the audit log inside the same transaction.
 * SubjectEditor runs the checks and dialogs for adding, renaming, deleting and picking. Each
 * editor step returns nullopt or false after showing a message, and it calls the store only once
 * every check has passed.
 */
#include "masterdata/subjects.h"

#include "audit/audit.h"

#include "common/dialogs.h"
#include "store/database.h"

const SubjectKind &SubjectKind::income()
{
    // The object is built once on first call; its static lifetime matters because SubjectEditor
    // keeps only a reference to the kind.
    static const SubjectKind k{QStringLiteral("其他收入"),
                               QStringLiteral("其他收入列表："),
                               QStringLiteral("其它收入"),
                               SubjectIds::IncomeRoot,
                               QStringLiteral("不能再为此科目添加子类科目"),
                               QStringLiteral("同一级别中不允许重复名称")};
    return k;
}

const SubjectKind &SubjectKind::expense()
{
    static const SubjectKind k{
        QStringLiteral("费用支出"),     QStringLiteral("费用支出列表："),
        QStringLiteral("费用支出"),     SubjectIds::ExpenseRoot,
        QStringLiteral("最多四级科目"), QStringLiteral("同一级别中不允许重复仓库名称")};
    return k;
}

std::vector<TreeNode> SubjectStore::loadTree(const QList<QPair<QString, int>> &roots) const
{
    std::vector<TreeNode> tree;
    for (const auto &r : roots)
        tree.push_back(TreeNode{r.second, r.first, {}});
    // select * is used because attachInIdOrder reads id, parentid and the text column.
    const Rows rows = db_.select(
        QStringLiteral("select * from customer_kjkm where parentid<>'mother' and pro='class' order by id"));
    Trees::attachInIdOrder(tree, rows, QStringLiteral("科目全名"));
    return tree;
}

std::vector<TreeNode> SubjectStore::loadAccountTree() const
{
    return loadTree(
        {{QStringLiteral("现金"), SubjectIds::Cash}, {QStringLiteral("银行存款"), SubjectIds::Bank}});
}

QString SubjectStore::remark(int id) const
{
    return db_.selectOne(QStringLiteral("select * from customer_kjkm where id=?"), {id})
        .text(QStringLiteral("备注"));
}

bool SubjectStore::exists(int id) const
{
    return !db_.selectOne(QStringLiteral("select id from customer_kjkm where id=?"), {id}).isNull();
}

bool SubjectStore::isSystem(int id) const
{
    // The sys text is trimmed before the compare, so "1 " also counts as a system row; addChild
    // always writes '0'.
    return db_.selectOne(QStringLiteral("select * from customer_kjkm where id=?"), {id})
               .text(QStringLiteral("sys"))
               .trimmed()
           == u"1";
}

bool SubjectStore::hasPostings(int id) const
{
    // Only existence matters, hence limit 1; the id is passed as text.
    return !db_.selectOne(QStringLiteral("select kmid from customer_lsz_total where kmid=? limit 1"),
                          {QString::number(id)})
                .isNull();
}

bool SubjectStore::nameTaken(int parentId, const QString &name, int exceptId) const
{
    // Letters compare without case, as the original checks did.
    return !db_.selectOne(QStringLiteral("select id from customer_kjkm where parentid=? and ")
                              + Dialect::sameText(db_.engine(), QStringLiteral("科目全名"))
                              + QStringLiteral(" and id<>? limit 1"),
                          {QString::number(parentId), name, exceptId})
                .isNull();
}

namespace {
// Money accounts hang in the subject tree below 现金 (24) and 银行存款 (25).
QString auditKind(Database &db, int id)
{
    // Walks from the row up through its parentid chain, casting the text to an integer, and stops
    // at 'mother'. It then counts how many rows on that chain are 24 or 25. For example, a row 120
    // whose parent is 25 gives the chain 120, 25, so n is 1 and the change is recorded as an
    // account.
    const Row r =
        db.selectOne(QStringLiteral("with recursive up(id, parentid) as ("
                                    " select id, parentid from customer_kjkm where id=?"
                                    " union select k.id, k.parentid from customer_kjkm k join up"
                                    " on k.id = cast(up.parentid as integer) where up.parentid<>'mother')"
                                    " select count(*) as n from up where id in (24, 25)"),
                     {id});
    return r.integer(QStringLiteral("n")) > 0 ? Audit::Kind::Account : Audit::Kind::Subject;
}

QString nameOf(Database &db, int id)
{
    return db.selectOne(QStringLiteral("select 科目全名 from customer_kjkm where id=?"), {id})
        .text(QStringLiteral("科目全名"));
}
} // namespace

int SubjectStore::addChild(int parentId, const QString &name, const QString &remark)
{
    int id = 0;
    db_.transaction([&] {
        // New rows always get pro 'class' and sys '0', so they load into the tree and are never
        // treated as system rows.
        db_.exec(QStringLiteral("insert into customer_kjkm(科目全名,parentid,pro,sys,备注) "
                                "values(?,?,'class','0',?)"),
                 {name, QString::number(parentId), remark});
        // The id is read right after the insert and inside the transaction; auditKind needs the
        // new row to be present, so the audit entry comes after the insert.
        id = int(db_.lastInsertId());
        Audit::record(db_, auditKind(db_, id), QString::number(id),
                      QStringLiteral("新增 ") + name + QStringLiteral("（上级 ") + nameOf(db_, parentId)
                          + QStringLiteral("）"));
    });
    return id;
}

bool SubjectStore::rename(int id, const QString &name, const QString &remark)
{
    bool done = false;
    db_.transaction([&] {
        const Row was =
            db_.selectOne(QStringLiteral("select 科目全名,备注 from customer_kjkm where id=?"), {id});
        done = db_.exec(QStringLiteral("update customer_kjkm set 备注=?,科目全名=? where id=?"),
                        {remark, name, id})
               > 0;
        if (done)
            Audit::record(db_, auditKind(db_, id), QString::number(id),
                          was.text(QStringLiteral("科目全名")) + u'/' + was.text(QStringLiteral("备注"))
                              + QStringLiteral(" → ") + name + u'/' + remark);
    });
    return done;
}

void SubjectStore::deleteIds(const QList<int> &ids)
{
    db_.transaction([&] {
        for (int id : ids) {
            // The kind and name are read before this row's delete, because both queries need the
            // row to still exist.
            const QString kind = auditKind(db_, id);
            const QString name = nameOf(db_, id);
            // An audit entry is written only for a row that was actually deleted.
            if (db_.exec(QStringLiteral("delete from customer_kjkm where id=?"), {id}) > 0)
                Audit::record(db_, kind, QString::number(id), name + QStringLiteral(" → 已删除"));
        }
    });
}

std::optional<TreeNode> SubjectEditor::addChild(const SubjectSelection *sel)
{
    if (!sel) {
        dialogs_.message(QStringLiteral("请选择一个类别"));
        return std::nullopt;
    }
    // The level is checked against MaxLevel: a level-3 node may still get a child at level 4, but
    // a level-4 node is refused.
    if (sel->level >= SubjectStore::MaxLevel) {
        dialogs_.message(kind_.levelMessage);
        return std::nullopt;
    }
    // A subject that already has amounts in the journal cannot become a parent.
    if (store_.hasPostings(sel->id)) {
        dialogs_.message(QStringLiteral("此会计科目已在帐面中记录了发生金额，不能再增加子分类。"));
        return std::nullopt;
    }
    QString name, remark;
    if (!dialogs_.nameAndRemark(name, remark))
        return std::nullopt;
    // The name is trimmed before the empty check, so input made only of blanks is refused.
    name = name.trimmed();
    if (name.isEmpty()) {
        dialogs_.message(QStringLiteral("请输入名称"));
        return std::nullopt;
    }
    // The dialog refuses the markers itself; this keeps a scripted answer honest too.
    if (!Names::checkSpecialChars(name, dialogs_))
        return std::nullopt;
    // The new row's parent is the selection itself, so the name is checked among its children,
    // with no row excluded.
    if (store_.nameTaken(sel->id, name)) {
        dialogs_.message(kind_.duplicateMessage);
        return std::nullopt;
    }
    const int id = store_.addChild(sel->id, name, remark);
    // The node returned has no children; the caller appends it below the selection.
    return TreeNode{id, name, {}};
}

std::optional<QString> SubjectEditor::rename(const SubjectSelection *sel)
{
    if (!sel) {
        dialogs_.message(QStringLiteral("请选择一个类别"));
        return std::nullopt;
    }
    // Level 0 is the window's fixed root, which is not stored as an editable row.
    if (sel->level == 0 || store_.isSystem(sel->id)) {
        dialogs_.message(QStringLiteral("此项是系统默认项目，不能修改"));
        return std::nullopt;
    }
    // The dialog opens filled with the current text and the stored remark.
    QString name = sel->text;
    QString remark = store_.remark(sel->id);
    if (!dialogs_.nameAndRemark(name, remark))
        return std::nullopt;
    name = name.trimmed();
    if (name.isEmpty()) {
        dialogs_.message(QStringLiteral("名称不能为空"));
        return std::nullopt;
    }
    if (!Names::checkSpecialChars(name, dialogs_))
        return std::nullopt;
    // The check runs among the siblings and excludes the node itself, so keeping the same name
    // passes.
    if (store_.nameTaken(sel->parentId, name, sel->id)) {
        dialogs_.message(QStringLiteral("同一级别中不允许重复仓库名称"));
        return std::nullopt;
    }
    if (!store_.rename(sel->id, name, remark))
        return std::nullopt;
    return name;
}

bool SubjectEditor::remove(const SubjectSelection *sel)
{
    if (!sel) {
        dialogs_.message(QStringLiteral("请选择一个类别"));
        return false;
    }
    if (store_.isSystem(sel->id)) {
        dialogs_.message(QStringLiteral("此项是系统默认项目,不能删除"));
        return false;
    }
    if (!dialogs_.confirm(sel->text + QStringLiteral("属下的所有子分类都将会被删除,确定要 ") + sel->text
                          + QStringLiteral(" 吗?")))
        return false;
    // subtreeIds starts with the node itself; when it is empty, only the selected id is deleted.
    store_.deleteIds(sel->subtreeIds.isEmpty() ? QList<int>{sel->id} : sel->subtreeIds);
    return true;
}

bool SubjectEditor::acceptPick(const SubjectSelection *sel)
{
    // Only a selected node that has children is refused.
    if (sel && sel->hasChildren) {
        dialogs_.message(QStringLiteral("不能选择一个包含有子类的类别"));
        return false;
    }
    return true;
}
