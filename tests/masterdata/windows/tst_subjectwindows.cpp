/*
 * Tests the two subject tree windows, Tfmjbqtsr and Tfmgxfy, against a fresh test book. It covers
 * their captions and root, how the remark box follows the selection, adding, renaming and deleting
 * through scripted name answers, and the four-level limit. It also covers picking mode, where only
 * a childless node can be chosen by double click, by Enter, or through a WindowPickers call. Each
 * test builds its own Fixture and inserts subjects straight into customer_kjkm. It then finds tree
 * nodes by the id each item keeps in its column-0 Qt::UserRole data. Answers are queued in
 * f.dialogs before the action that consumes them, and messages are read back from it afterwards.
 */
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "masterdata/subjects.h"
#include "masterdata/windows/subjectwindow.h"
#include "masterdata/windows/tfmwldw.h"
#include "masterdata/windows/treeitems.h"
#include "masterdata/windows/tfmzh.h"
#include "masterdata/windows/windowpickers.h"
#include "context/appcontext.h"
#include "store/database.h"
#include "support/bookcontext.h"
#include "support/fakedialogs.h"
#include "support/masterdata_modals.h"
#include "support/testbook.h"

namespace {
// Each subject call inserts one row with pro 'class', sys '0' and a remark made by appending 的备注
// to the name. It returns the new id, so later calls can chain children under it.
struct Fixture : BookContext {
    int subject(const QString &name, int parent)
    {
        book.db().exec("insert into customer_kjkm(科目全名,parentid,pro,sys,备注) values(?,?,'class','0',?)",
                       {name, QString::number(parent), name + "的备注"});
        return int(book.db().lastInsertId());
    }
};

// The "*" wildcard with MatchRecursive matches every item, nested ones included. The loop returns
// the first item whose UserRole id equals id, or nullptr when none does; the deletion checks rely
// on that nullptr.
QTreeWidgetItem *itemWithId(QTreeWidget *tree, int id)
{
    for (QTreeWidgetItem *i : tree->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
        if (i->data(0, Qt::UserRole).toInt() == id)
            return i;
    return nullptr;
}

// Scrolling first keeps the item's rect inside the viewport. The single click makes the item
// current at the same point before the double click arrives.
void doubleClick(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}
} // namespace

class TestSubjectWindows : public QObject {
    Q_OBJECT
private slots:
    void captionsAndTree_data()
    {
        // Each row picks the window class by the income flag. Caption and root are compared
        // character for character, so 其他 in the caption and 其它 in the root must stay as they are.
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("root");
        QTest::newRow("income") << true << "其他收入"
                                << "其它收入";
        QTest::newRow("expense") << false << "费用支出"
                                 << "费用支出";
    }
    void captionsAndTree()
    {
        QFETCH(bool, income);
        QFETCH(QString, caption);
        QFETCH(QString, root);
        Fixture f;
        std::unique_ptr<SubjectWindow> w;
        if (income)
            w = std::make_unique<Tfmjbqtsr>(f.ctx);
        else
            w = std::make_unique<Tfmgxfy>(f.ctx);
        w->loadTree();
        auto *tree = w->findChild<QTreeWidget *>("tv_km");
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), root);
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        // Only a lower bound is checked on the children the seeded book puts under the root.
        QVERIFY(tree->topLevelItem(0)->childCount() >= 5);
    }

    void remarkFollowsSelectionAndEdits()
    {
        Fixture f;
        const int a = f.subject("甲", 39);
        Tfmjbqtsr w(f.ctx);
        w.loadTree();
        auto *tree = w.findChild<QTreeWidget *>("tv_km");
        auto *remark = w.findChild<QPlainTextEdit *>("memo_bz");
        // Right after loading nothing is selected, so the remark box starts empty.
        QVERIFY(remark->toPlainText().isEmpty());
        w.selectId(a);
        QCOMPARE(remark->toPlainText(), QString("甲的备注"));
        // Clearing the selection must empty the box rather than leave the last remark in it.
        tree->clearSelection();
        QVERIFY(remark->toPlainText().isEmpty());

        w.selectId(a);
        // Each queued answer is a name followed by a remark. btn_add consumes this one to create a
        // child under the selected node a.
        f.dialogs.nameAnswers.push_back({"甲子", "新的备注"});
        w.findChild<QPushButton *>("btn_add")->click();
        QTreeWidgetItem *node = itemWithId(tree, a);
        QCOMPARE(node->childCount(), 1);
        QCOMPARE(node->child(0)->text(0), QString("甲子"));

        f.dialogs.nameAnswers.push_back({"甲改", "改过的"});
        // a is still selected, so the rename consumes the next pair and updates both the node text
        // and the remark box.
        w.renameSelected();
        QCOMPARE(node->text(0), QString("甲改"));
        QCOMPARE(remark->toPlainText(), QString("改过的"));

        w.deleteSelected();
        QVERIFY(!itemWithId(tree, a));
        QVERIFY(!SubjectStore(f.book.db()).exists(a));
    }

    void deletionOrderIsPreOrderOfTheShownTree()
    {
        Fixture f;
        const int top = f.subject("T", 47);
        const int c1 = f.subject("C1", top);
        const int c2 = f.subject("C2", top);
        const int g1 = f.subject("G1", c1);
        const int g2 = f.subject("G2", c2);
        const int g11 = f.subject("G11", g1);
        QTreeWidget tree;
        // The subjects form T→C1→G1→G11 and T→C2→G2 under root 47. Pre-order visits each node
        // before its children and finishes C1's branch before C2's: T, C1, G1, G11, C2, G2.
        TreeItems::fill(&tree, SubjectStore(f.book.db()).loadTree({{"费用支出", 47}}));
        QCOMPARE(TreeItems::preOrderIds(itemWithId(&tree, top)), (QList<int>{top, c1, g1, g11, c2, g2}));

        Tfmgxfy w(f.ctx);
        w.loadTree();
        w.selectId(top);
        // Deleting the top must remove every descendant, three levels deep, not just the selected
        // row.
        w.deleteSelected();
        for (int id : {top, c1, c2, g1, g2, g11})
            QVERIFY(!SubjectStore(f.book.db()).exists(id));
    }

    void levelLimitCountsFromTheWindowRoot()
    {
        Fixture f;
        int parent = 47;
        // Each pass parents the new subject on the previous one, so afterwards parent is L4's id,
        // four levels below root 47.
        for (int level = 1; level <= 4; ++level)
            parent = f.subject(QString("L%1").arg(level), parent);
        Tfmgxfy w(f.ctx);
        w.loadTree();
        w.selectId(parent);
        f.dialogs.nameAnswers.push_back({"L5", ""});
        w.addChild();
        QCOMPARE(f.dialogs.lastMessage(), QString("最多四级科目"));
        // The queued answer is still there, so the limit is enforced before any name is asked for.
        QCOMPARE(f.dialogs.nameAnswers.size(), size_t(1));
    }

    void pickingMode()
    {
        Fixture f;
        const int parent = f.subject("有子类", 39);
        const int leaf = f.subject("叶", parent);
        Tfmjbqtsr w(f.ctx);
        // Picking mode is switched on before the window is shown. A refused node leaves the window
        // open; a leaf closes it as Accepted, with pickedNode carrying the leaf's id and text.
        w.setPicking(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *tree = w.findChild<QTreeWidget *>("tv_km");
        doubleClick(tree, itemWithId(tree, parent));
        QCOMPARE(f.dialogs.lastMessage(), QString("不能选择一个包含有子类的类别"));
        QVERIFY(w.isVisible());
        doubleClick(tree, itemWithId(tree, leaf));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.pickedNode()->id, leaf);
        QCOMPARE(w.pickedNode()->text, QString("叶"));
    }

    void enterInTheTreePicksLikeOk()
    {
        Fixture f;
        const int parent = f.subject("有子类", 47);
        const int leaf = f.subject("叶", parent);
        Tfmgxfy w(f.ctx);
        w.setPicking(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *tree = w.findChild<QTreeWidget *>("tv_km");
        // The tree has focus once the window is shown, so the Return keys below reach it.
        QCOMPARE(QApplication::focusWidget(), tree);
        tree->setCurrentItem(itemWithId(tree, parent));
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(f.dialogs.lastMessage(), QString("不能选择一个包含有子类的类别"));
        QVERIFY(w.isVisible());
        tree->setCurrentItem(itemWithId(tree, leaf));
        QTest::keyClick(tree, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.pickedNode()->id, leaf);
    }

    void managementDoubleClickDoesNothing()
    {
        Fixture f;
        Tfmgxfy w(f.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *tree = w.findChild<QTreeWidget *>("tv_km");
        // Node 48 exists under this window's root. In management mode a double click on it neither
        // closes the window nor raises a message, and Escape rejects the window.
        doubleClick(tree, itemWithId(tree, 48));
        QVERIFY(w.isVisible());
        QVERIFY(f.dialogs.messages.isEmpty());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    void subjectPickers()
    {
        Fixture f;
        Tfmwldw partners(f.ctx);
        Tfmzh accounts(f.ctx);
        WindowPickers pickers(f.ctx, partners, accounts);
        ScriptedModals modals;
        // The pickers open their windows through this runner, so each modal runs the next entry of
        // modals.steps in order and is recorded in modals.opened.
        pickers.setModalRunner(modals.runner());
        auto pickId = [](int id) {
            return [id](QDialog &d) {
                d.show();
                static_cast<SubjectWindow &>(d).selectId(id);
                return ScriptedModals::pressOk(d);
            };
        };
        // There are three steps for three picks: 41 for income, 48 for expense, then 39, the
        // income root itself. The root has children, so the third pick comes back empty.
        modals.steps = {pickId(41), pickId(48), pickId(39)};
        const auto income = pickers.pickIncomeSubject();
        QVERIFY(income);
        QCOMPARE(income->text, QString("服务收入"));
        QCOMPARE(income->id, 41);
        const auto expense = pickers.pickExpenseSubject();
        QCOMPARE(expense->text, QString("采购支出"));
        // Entries in opened are '|'-separated. The first two sections of the second entry give the
        // class and caption of the window used for the expense pick.
        QCOMPARE(modals.opened.at(1).section('|', 0, 1), QString("Tfmgxfy|费用支出"));
        QVERIFY(!pickers.pickIncomeSubject()); // the root has children
        QCOMPARE(f.dialogs.lastMessage(), QString("不能选择一个包含有子类的类别"));
    }
};

QTEST_MAIN(TestSubjectWindows)
#include "tst_subjectwindows.moc"
