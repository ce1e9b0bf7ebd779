/*
 * Tests SubjectStore's tree loading from customer_kjkm and SubjectEditor's rules for adding,
 * renaming, removing and picking subjects. FakeDialogs answers the name prompts and confirmations
 * from queues and records each message shown. Every TestBook already holds system subjects that
 * the tests rely on: roots 39 and 47 with children such as 40 and 48, and the cash and bank roots
 * 24 and 25. selectionOf turns a loaded TreeNode into the SubjectSelection the editor takes.
 * Throughout, an empty expected message means the action succeeded.
 */
#include <QTest>

#include "masterdata/subjects.h"
#include "store/database.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"

namespace {
// With id 0 the database assigns the id and lastInsertId returns it. A nonzero id forces that
// value, which lets a test create a row whose parent has a larger id than its own. Every row is
// inserted with pro 'class' and an empty remark.
int insertSubject(Database &db, const QString &name, const QString &parent, const QString &sys = "0",
                  int id = 0)
{
    if (id) {
        db.exec("insert into customer_kjkm(id,科目全名,parentid,pro,sys,备注) values(?,?,?,'class',?,'')",
                {id, name, parent, sys});
        return id;
    }
    db.exec("insert into customer_kjkm(科目全名,parentid,pro,sys,备注) values(?,?,'class',?,'')",
            {name, parent, sys});
    return int(db.lastInsertId());
}

QStringList texts(const TreeNode &n)
{
    QStringList out;
    for (const TreeNode &c : n.children)
        out << c.text;
    return out;
}

// subtreeIds comes from Trees::preOrderIds, so a selection built here lists the node and its
// descendants in the same order the editor deletes them.
SubjectSelection selectionOf(const TreeNode &node, int level, int parentId)
{
    SubjectSelection s;
    s.id = node.id;
    s.text = node.text;
    s.level = level;
    s.parentId = parentId;
    s.hasChildren = !node.children.empty();
    s.subtreeIds = Trees::preOrderIds(node);
    return s;
}
} // namespace

class TestSubjects : public QObject {
    Q_OBJECT
private slots:
    void treeAttachesInIdOrderAndSkipsLaterParents()
    {
        TestBook book;
        Database &db = book.db();
        const int a = insertSubject(db, "A", "39");
        const int a1 = insertSubject(db, "A1", QString::number(a));
        // A row whose parent has a larger id than its own never shows.
        insertSubject(db, "orphan", QString::number(a1 + 10), "0", a1 + 5);
        insertSubject(db, "late parent", "39", "0", a1 + 10);
        // 47 is the expense root, so this row must stay outside the 39 tree.
        insertSubject(db, "elsewhere", "47");

        // loadTree takes pairs of caption and root id. The root's text comes from this caption.
        const auto tree = SubjectStore(db).loadTree({{"其它收入", 39}});
        QCOMPARE(tree.size(), size_t(1));
        const TreeNode &root = tree.front();
        QCOMPARE(root.text, QString("其它收入"));
        QCOMPARE(root.id, 39);
        // The five built-in children come first, then the new top-level rows in id order.
        QCOMPARE(texts(root), (QStringList{"销售收入", "服务收入", "租金收入", "利息收入", "其他杂项收入",
                                           "A", "late parent"}));
        QVERIFY(root.find(a1));
        // a has exactly one child, a1. The orphan pointing at a later parent is not attached
        // anywhere.
        QCOMPARE(root.find(a)->children.size(), size_t(1));
        QVERIFY(!root.find(a1 + 5));
        QVERIFY(!root.find(48)); // expense rows are outside this root
    }

    void accountTreeHasTwoRootsWithBankAccountsBelow()
    {
        TestBook book;
        Database &db = book.db();
        const int acct = insertSubject(db, "农行", "25");
        const int sub = insertSubject(db, "农行子户", QString::number(acct));
        // loadAccountTree needs no arguments. Its roots are the cash subject 24 and the bank
        // subject 25.
        const auto tree = SubjectStore(db).loadAccountTree();
        QCOMPARE(tree.size(), size_t(2));
        QCOMPARE(tree[0].text, QString("现金"));
        QCOMPARE(tree[0].id, 24);
        QCOMPARE(tree[1].text, QString("银行存款"));
        QCOMPARE(tree[1].id, 25);
        QVERIFY(tree[1].find(acct));
        QCOMPARE(tree[1].find(acct)->children.front().id, sub);
        // The cash root starts with no children in a fresh book.
        QVERIFY(tree[0].children.empty());
    }

    void addChildChecks_data()
    {
        QTest::addColumn<bool>("income");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("income level 4") << true << 4 << "x"
                                        << "不能再为此科目添加子类科目";
        QTest::newRow("expense level 4") << false << 4 << "x"
                                         << "最多四级科目";
        QTest::newRow("empty name") << true << 1 << ""
                                    << "请输入名称";
        QTest::newRow("income duplicate") << true << 1 << "dup"
                                          << "同一级别中不允许重复名称";
        QTest::newRow("expense duplicate") << false << 1 << "dup"
                                           << "同一级别中不允许重复仓库名称";
        QTest::newRow("duplicate in another case") << true << 1 << "DUP"
                                                   << "同一级别中不允许重复名称";
        QTest::newRow("special chars") << true << 1 << "a【b】"
                                       << "请不要使用特殊的字符";
        QTest::newRow("accepted at level 3") << true << 3 << "new"
                                             << "";
    }
    void addChildChecks()
    {
        QFETCH(bool, income);
        QFETCH(int, level);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestBook book;
        Database &db = book.db();
        const SubjectKind &kind = income ? SubjectKind::income() : SubjectKind::expense();
        // The parent hangs under the kind's root, and "dup" already exists below it so the
        // duplicate rows can clash.
        const int parent = insertSubject(db, "P", QString::number(kind.rootId));
        insertSubject(db, "dup", QString::number(parent));
        FakeDialogs dialogs;
        // One queued answer supplies the name and the remark for the prompt.
        dialogs.nameAnswers.push_back({name, "remark"});
        SubjectEditor editor(db, dialogs, kind);
        SubjectSelection sel{parent, "P", level, kind.rootId, true, {parent}};
        const auto added = editor.addChild(&sel);
        QCOMPARE(dialogs.lastMessage(), message);
        // A result exists exactly when no message was shown.
        QCOMPARE(added.has_value(), message.isEmpty());
        if (added) {
            const Row r = db.selectOne("select * from customer_kjkm where id=?", {added->id});
            QCOMPARE(r.text("科目全名"), name);
            QCOMPARE(r.text("parentid"), QString::number(parent));
            // A subject added through the editor is always a user row, sys "0", and takes the
            // remark typed in the prompt.
            QCOMPARE(r.text("sys"), QString("0"));
            QCOMPARE(r.text("备注"), QString("remark"));
        }
    }

    void sameNameUnderAnotherParentIsAccepted()
    {
        TestBook book;
        Database &db = book.db();
        const int p1 = insertSubject(db, "P1", "39");
        const int p2 = insertSubject(db, "P2", "39");
        insertSubject(db, "same", QString::number(p1));
        FakeDialogs dialogs;
        dialogs.nameAnswers.push_back({"same", ""});
        SubjectEditor editor(db, dialogs, SubjectKind::income());
        SubjectSelection sel{p2, "P2", 1, 39, false, {p2}};
        // The duplicate check only looks at siblings under the same parent, so the same name under
        // p2 passes without any message.
        QVERIFY(editor.addChild(&sel));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void addChildRefusedOnPostedLeafBeforeTheDialog()
    {
        TestBook book;
        Database &db = book.db();
        // A total recorded against subject 40 marks it as posted.
        db.exec("insert into customer_lsz_total(kmid,金额) values('40',10)");
        FakeDialogs dialogs;
        dialogs.nameAnswers.push_back({"never asked", ""});
        SubjectEditor editor(db, dialogs, SubjectKind::income());
        SubjectSelection sel{40, "销售收入", 1, 39, false, {40}};
        QVERIFY(!editor.addChild(&sel));
        QCOMPARE(dialogs.lastMessage(), QString("此会计科目已在帐面中记录了发生金额，不能再增加子分类。"));
        // The answer is still queued, which shows the refusal happens before the name prompt is
        // opened.
        QCOMPARE(dialogs.nameAnswers.size(), size_t(1));
    }

    void nothingSelected()
    {
        TestBook book;
        FakeDialogs dialogs;
        SubjectEditor editor(book.db(), dialogs, SubjectKind::expense());
        QVERIFY(!editor.addChild(nullptr));
        QVERIFY(!editor.rename(nullptr));
        QVERIFY(!editor.remove(nullptr));
        // A null selection gives the same message from all three actions, and each returns
        // nothing.
        QCOMPARE(dialogs.messages, QStringList(3, "请选择一个类别"));
    }

    void renameRules_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("own name") << 40 << 1 << "销售收入"
                                  << "";
        QTest::newRow("sibling name") << 40 << 1 << "服务收入"
                                      << "同一级别中不允许重复仓库名称";
        QTest::newRow("empty") << 40 << 1 << " "
                               << "名称不能为空";
        QTest::newRow("root") << 39 << 0 << "x"
                              << "此项是系统默认项目，不能修改";
        QTest::newRow("system row") << 24 << 1 << "x"
                                    << "此项是系统默认项目，不能修改";
    }
    void renameRules()
    {
        QFETCH(int, id);
        QFETCH(int, level);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestBook book;
        FakeDialogs dialogs;
        dialogs.nameAnswers.push_back({name, "新备注"});
        SubjectEditor editor(book.db(), dialogs, SubjectKind::income());
        SubjectSelection sel{id, "销售收入", level, 39, false, {id}};
        const auto renamed = editor.rename(&sel);
        QCOMPARE(dialogs.lastMessage(), message);
        QCOMPARE(renamed.has_value(), message.isEmpty());
        // On success the remark from the prompt is written to the row.
        if (renamed)
            QCOMPARE(book.db().selectOne("select 备注 from customer_kjkm where id=?", {id}).text("备注"),
                     QString("新备注"));
    }

    void deleteRemovesWholeSubtreeInPreOrder()
    {
        TestBook book;
        Database &db = book.db();
        const int top = insertSubject(db, "T", "47");
        const int c1 = insertSubject(db, "C1", QString::number(top));
        const int c2 = insertSubject(db, "C2", QString::number(top));
        const int g1 = insertSubject(db, "G1", QString::number(c1));
        const auto tree = SubjectStore(db).loadTree({{"费用支出", 47}});
        const TreeNode *node = tree.front().find(top);
        const SubjectSelection sel = selectionOf(*node, 1, 47);
        // Pre-order goes down C1 to G1 before visiting C2.
        QCOMPARE(sel.subtreeIds, (QList<int>{top, c1, g1, c2}));

        FakeDialogs dialogs;
        SubjectEditor editor(db, dialogs, SubjectKind::expense());
        QVERIFY(editor.remove(&sel));
        // No answer was queued, yet the confirmation is accepted. The prompt repeats the subject's
        // name twice.
        QCOMPARE(dialogs.confirmations, QStringList{"T属下的所有子分类都将会被删除,确定要 T 吗?"});
        for (int id : {top, c1, c2, g1})
            QVERIFY(!SubjectStore(db).exists(id));
        // 48, a sibling outside the removed subtree, survives.
        QVERIFY(SubjectStore(db).exists(48));
    }

    void deleteRefusedForSystemRowOrWithoutConfirmation()
    {
        TestBook book;
        FakeDialogs dialogs;
        SubjectEditor editor(book.db(), dialogs, SubjectKind::expense());
        SubjectSelection root{47, "费用支出", 0, 0, true, {47, 48}};
        // The root is refused as a system item, so no confirmation is asked for it.
        QVERIFY(!editor.remove(&root));
        QCOMPARE(dialogs.lastMessage(), QString("此项是系统默认项目,不能删除"));
        // Declining the confirmation leaves leaf 48 in place.
        dialogs.confirmAnswers.push_back(false);
        SubjectSelection leaf{48, "采购支出", 1, 47, false, {48}};
        QVERIFY(!editor.remove(&leaf));
        QVERIFY(SubjectStore(book.db()).exists(48));
    }

    void pickRefusesNodeWithChildren()
    {
        TestBook book;
        FakeDialogs dialogs;
        SubjectEditor editor(book.db(), dialogs, SubjectKind::income());
        SubjectSelection parent{39, "其它收入", 0, 0, true, {}};
        // Only a selection with hasChildren false can be picked.
        QVERIFY(!editor.acceptPick(&parent));
        QCOMPARE(dialogs.lastMessage(), QString("不能选择一个包含有子类的类别"));
        SubjectSelection leaf{40, "销售收入", 1, 39, false, {}};
        QVERIFY(editor.acceptPick(&leaf));
    }
};

QTEST_GUILESS_MAIN(TestSubjects)
#include "tst_subjects.moc"
