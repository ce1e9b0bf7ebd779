/*
 * Exercises the partner window Tfmwldw together with its details dialog, PartnerStore,
 * WindowPickers and QuickSearch against a test book. The Fixture builds the window on a shared
 * name dialog, routes its modal dialogs through ScriptedModals and loads the tree, so each test
 * starts at the root. Tests seed rows through PartnerStore or SQL, then reload with
 * setTreeLoaded(false) followed by loadTree(). They select a tree node and a list row and queue
 * dialog steps before calling an action. Results are read from the window's row accessors, the
 * fake dialogs' messages and confirmations, and the database tables, including the Temployee
 * mirror rows.
 */
#include <QComboBox>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "masterdata/partners.h"
#include "masterdata/windows/tfminputwldw.h"
#include "masterdata/windows/tfmwldw.h"
#include "masterdata/windows/tfmzh.h"
#include "masterdata/windows/windowpickers.h"
#include "context/appcontext.h"
#include "home/quicksearch.h"
#include "store/database.h"
#include "support/bookcontext.h"
#include "support/fakedialogs.h"
#include "support/masterdata_modals.h"
#include "support/testbook.h"
#include "users/windows/tfmbm.h"

namespace {
// Members are built in declaration order, so the scripted modals and the name dialog exist before
// the constructor creates the window that uses them.
struct Fixture : BookContext {
    ScriptedModals modals;
    Tfmbm nameDialog;
    std::unique_ptr<Tfmwldw> window;
    Fixture()
    {
        // The pinned day is what the Fcalltime check in newPartnerAtRootAndBelowGroups compares
        // against.
        ctx.today = [] { return QDate(2024, 6, 1); };
        window = std::make_unique<Tfmwldw>(ctx, &nameDialog);
        window->setModalRunner(modals.runner());
        window->loadTree();
    }
    PartnerStore store() { return PartnerStore(book.db()); }
    QTreeWidget *tree() { return window->findChild<QTreeWidget *>("tv_wldw"); }
    // Finds the list row for an id and skips Up rows, so the Up entry never matches. Returns -1
    // when no row matches, which tests use to confirm a removal.
    int rowOf(int id)
    {
        for (int r = 0; r < window->rowCount(); ++r)
            if (window->kindAt(r) != Tfmwldw::Up && window->idAt(r) == id)
                return r;
        return -1;
    }
    // Collects every row caption in list order, for comparing the whole list at once.
    QStringList captions()
    {
        QStringList out;
        for (int r = 0; r < window->rowCount(); ++r)
            out << window->captionAt(r);
        return out;
    }
    // Adds one ledger row for a partner with amounts j and d. The delete test expects any partner
    // whose j and d totals differ, even by 0.01, to block deletion.
    void ledger(int id, double j, double d)
    {
        book.db().exec("insert into customer_lsz_wlfx(wldwid,j,d) values(?,?,?)",
                       {QString::number(id), j, d});
    }
};

// Builds a dialog step that fills the name and contact and then sets the code. A typedCode is
// typed key by key so that the field's typing rules apply. Otherwise a non-null code is set
// directly, and a null code, as given by {}, leaves the generated one. The step ends by pressing
// OK and returns the dialog's result.
ScriptedModals::Step partnerStep(QString name, QString code, QString contact, const char *typedCode = nullptr)
{
    // Captures by value, but typedCode is copied only as a pointer, so the text it points to must
    // outlive the step; the callers here pass literals.
    return [=](QDialog &d) {
        d.findChild<QLineEdit *>("edit_name")->setText(name);
        d.findChild<QLineEdit *>("edit_contact")->setText(contact);
        auto *codeEdit = d.findChild<QLineEdit *>("edit_code");
        if (typedCode) {
            codeEdit->clear();
            QTest::keyClicks(codeEdit, typedCode);
        } else if (!code.isNull()) {
            codeEdit->setText(code);
        }
        return ScriptedModals::pressOk(d);
    };
}
} // namespace

class TestPartnerWindow : public QObject {
    Q_OBJECT
private slots:
    // After the fixture load, the root tree item is selected and the list shows its two groups.
    // Selecting node 22 puts an Up row first, and opening that row returns to the root.
    void loadsTreeAndListsTheRoot()
    {
        Fixture f;
        QVERIFY(f.window->treeLoaded());
        QTreeWidgetItem *root = f.tree()->topLevelItem(0);
        QCOMPARE(root->text(0), QString("往来单位"));
        QVERIFY(root->isSelected());
        QCOMPARE(root->child(0)->text(0), QString("供应商"));
        QCOMPARE(f.captions(), (QStringList{"客户", "供应商"}));
        QCOMPARE(f.window->kindAt(0), Tfmwldw::Group);

        QVERIFY(f.window->selectNode(22));
        QCOMPARE(f.window->kindAt(0), Tfmwldw::Up);
        QCOMPARE(f.window->captionAt(0), QString("向上"));
        f.window->openItem(0);
        QCOMPARE(f.window->selectedGroupText(), QString("往来单位"));
    }

    void newGroupChecksAndPlacement()
    {
        Fixture f;
        f.modals.steps = {ScriptedModals::name(""), ScriptedModals::name("合计"),
                          ScriptedModals::name("客户"), ScriptedModals::name("代理商")};
        for (int i = 0; i < 4; ++i)
            f.window->newGroup();
        QCOMPARE(f.dialogs.messages,
                 (QStringList{"名称不能为空", "名称不允许使用此类关键单词", "同一级别中名称不允许重复"}));
        // opened records each dialog as class|title|label|initial text, so this entry shows the
        // add dialog starting empty.
        QCOMPARE(f.modals.opened.first(), QString("Tfmbm|添加往来单位分类|分类名称|"));
        QCOMPARE(f.nameDialog.windowTitle(), QString("部门信息"));
        QCOMPARE(f.captions().last(), QString("代理商"));
        QCOMPARE(f.tree()->topLevelItem(0)->child(0)->text(0), QString("代理商"));
        // Adding a group marks the tree as not loaded.
        QVERIFY(!f.window->treeLoaded());

        f.window->selectNode(22);
        // The same name is added twice under node 22. The second add is refused, and the single
        // stored row has parentid 22 and a 简称 of "-".
        f.modals.steps = {ScriptedModals::name("华东"), ScriptedModals::name("华东")};
        f.window->newGroup();
        f.window->newGroup();
        QCOMPARE(f.dialogs.lastMessage(), QString("同一级别中名称不允许重复"));
        const Rows rows = f.book.db().select("select * from customer_wldw where 单位名称='华东'");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].text("parentid"), QString("22"));
        QCOMPARE(rows[0].text("简称"), QString("-"));
    }

    void newPartnerAtRootAndBelowGroups()
    {
        Fixture f;
        // A null code keeps the generated one, which is expected to be nine characters long.
        f.modals.steps = {partnerStep("顶层公司", {}, "王")};
        f.window->newPartner();
        const int row = f.window->rowCount() - 1;
        QCOMPARE(f.window->captionAt(row), QString("顶层公司"));
        const QString code = f.window->codeAt(row);
        QCOMPARE(code.size(), 9);
        const int id = f.window->idAt(row);
        const Row w = f.book.db().selectOne("select * from customer_wldw where id=?", {id});
        // A partner added at the root gets parentid "mother" and a Temployee row keyed by selfid,
        // with the fixed defaults checked here.
        QCOMPARE(w.text("parentid"), QString("mother"));
        const Row m = f.book.db().selectOne("select * from Temployee where selfid=?", {QString::number(id)});
        QCOMPARE(m.text("FClientClass"), QString("other"));
        QCOMPARE(m.text("khflag"), QString("excess"));
        QCOMPARE(m.text("Fsex"), QString("男"));
        // The pinned day is written without zero padding for month and day.
        QCOMPARE(m.text("Fcalltime"), QString("2024-6-1"));

        f.window->selectNode(24);
        // Typing "ab12" shows that the code is upper-cased as typed. A partner under node 24 gets
        // a different FClientClass than one at the root.
        f.modals.steps = {partnerStep("供货商甲", {}, "李", "ab12")};
        f.window->newPartner();
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(f.window->codeAt(f.window->rowCount() - 1), QString("AB12"));
        const int sid = f.window->idAt(f.window->rowCount() - 1);
        QCOMPARE(f.book.db()
                     .selectOne("select FClientClass from Temployee where selfid=?", {QString::number(sid)})
                     .text("FClientClass"),
                 QString("潜在客户"));

        // A second "AB12" is refused by the dialog itself; nothing is added.
        f.modals.steps = {partnerStep("供货商乙", {}, "赵", "AB12")};
        // The row count is taken first, so the refused add can be shown to change nothing.
        const int before = f.window->rowCount();
        f.window->newPartner();
        QCOMPARE(f.dialogs.lastMessage(), QString("编号已存在"));
        QCOMPARE(f.window->rowCount(), before);
    }

    // The rows follow the dialog's check order. An empty code is reported even though name and
    // contact are also empty, then come the name, the contact, and a code already held by the
    // partner seeded with TAKEN.
    void detailsDialogChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty code first") << ""
                                          << ""
                                          << ""
                                          << "编号不能为空";
        QTest::newRow("empty name with contact") << ""
                                                 << "X1"
                                                 << "王"
                                                 << "单位名称不能为空";
        QTest::newRow("empty contact") << "甲"
                                       << "X1"
                                       << ""
                                       << "客户名称不能为空";
        QTest::newRow("taken code") << "甲"
                                    << "TAKEN"
                                    << "王"
                                    << "编号已存在";
        QTest::newRow("fine") << "甲"
                              << "X1"
                              << "王"
                              << "";
    }
    void detailsDialogChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, contact);
        QFETCH(QString, message);
        Fixture f;
        // Seeds the partner that holds code TAKEN, for the taken-code row.
        f.store().addPartner("22", PartnerDetails{"占用", "TAKEN", "", "", "x", "", "", "", "男"}, {});
        Tfminputwldw d(f.ctx, Tfminputwldw::Add);
        d.prepareAdd();
        // A new dialog starts on the first sex choice, with a generated code that must not contain
        // the digit 9.
        QCOMPARE(d.findChild<QComboBox *>("cb_sex")->currentText(), QString("男"));
        QVERIFY(!d.findChild<QLineEdit *>("edit_code")->text().contains('9'));
        // The step is called directly on this dialog rather than through the runner, so its result
        // can be read at once.
        const int result = partnerStep(name, code, contact)(d);
        QCOMPARE(f.dialogs.lastMessage(), message);
        QCOMPARE(result == QDialog::Accepted, message.isEmpty());
        // Cancel skips every check.
        f.dialogs.messages.clear();
        // btn_close cancels, and the dialog must end Rejected even after a row that was accepted.
        d.findChild<QPushButton *>("btn_close")->click();
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // In Change mode a stored nine-character code is shown whole, though typing is cut at eight.
    // An unknown sex value leaves the combo empty, and the change-mode title is reset on close.
    void codeFieldTypingRules()
    {
        Fixture f;
        Tfminputwldw d(f.ctx, Tfminputwldw::Change);
        d.setDetails(PartnerDetails{"甲", "C12345678", "", "", "王", "", "", "", "未知"});
        auto *code = d.findChild<QLineEdit *>("edit_code");
        QCOMPARE(code->text(), QString("C12345678")); // a generated code is shown whole
        QCOMPARE(d.findChild<QComboBox *>("cb_sex")->currentText(), QString());
        code->clear();
        QTest::keyClicks(code, "abcdefghij");
        QCOMPARE(code->text(), QString("ABCDEFGH"));
        QCOMPARE(d.windowTitle(), QString("修改往来单位信息"));
        d.findChild<QPushButton *>("btn_close")->click();
        QCOMPARE(d.windowTitle(), QString("往来单位信息"));
    }

    void detailsDialogKeys()
    {
        Fixture f;
        Tfminputwldw d(f.ctx, Tfminputwldw::Add);
        d.prepareAdd();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *name = d.findChild<QLineEdit *>("edit_name");
        // Return moves the focus through name, code and contact instead of accepting the dialog;
        // Escape then hides it.
        QCOMPARE(QApplication::focusWidget(), name);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.findChild<QLineEdit *>("edit_code"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.findChild<QLineEdit *>("edit_contact"));
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(f.dialogs.messages.isEmpty()); // cancelling checks nothing
    }

    // The icon list and the detail tree sit in one QStackedWidget. A row selected in icon mode
    // stays selected after switching back to the details view.
    void viewsShareOneSelection()
    {
        Fixture f;
        auto *stack = f.window->findChild<QStackedWidget *>();
        auto *icons = f.window->findChild<QListView *>("lv_wldw_icons");
        auto *details = f.window->findChild<QTreeView *>("lv_wldw");
        f.window->setIconView(true);
        QCOMPARE(stack->currentWidget(), static_cast<QWidget *>(icons));
        QCOMPARE(icons->viewMode(), QListView::IconMode);
        f.window->selectRow(1);
        QCOMPARE(icons->selectionModel()->selectedRows().first().row(), 1);
        f.window->setIconView(false);
        QCOMPARE(stack->currentWidget(), static_cast<QWidget *>(details));
        QVERIFY(!details->isHeaderHidden());
        QCOMPARE(f.window->selectedRow(), 1);
    }

    void changeItemChecks()
    {
        Fixture f;
        PartnerStore s = f.store();
        const int a = s.addPartner("22", PartnerDetails{"甲", "AB12", "", "", "王", "", "", "", "女"}, {});
        const int b = s.addPartner("22", PartnerDetails{"乙", "CD34", "", "", "李", "", "", "", "男"}, {});
        const int g1 = s.addGroup("22", "华东");
        s.addGroup("22", "华南");
        f.window->setTreeLoaded(false);
        f.window->loadTree();
        f.window->selectNode(22);

        // With no row selected, changeItem refuses with a message.
        f.window->selectRow(-1);
        f.window->changeItem();
        QCOMPARE(f.dialogs.lastMessage(), QString("请选择一个分类或往来单位"));

        f.window->selectRow(f.rowOf(b));
        // Changing b's code to a's AB12 is refused, and b keeps CD34.
        f.modals.steps = {partnerStep("乙", "AB12", "李")};
        f.window->changeItem();
        QCOMPARE(f.dialogs.lastMessage(), QString("编号不允许重复"));
        QCOMPARE(s.details(b).code, QString("CD34"));

        // A valid change updates the list caption and code and copies the code to the Temployee
        // row's FSerialNo. Partner a's stored sex stays untouched.
        f.modals.steps = {partnerStep("乙二", "CD35", "李")};
        f.window->changeItem();
        QCOMPARE(f.window->captionAt(f.rowOf(b)), QString("乙二"));
        QCOMPARE(f.window->codeAt(f.rowOf(b)), QString("CD35"));
        QCOMPARE(f.book.db()
                     .selectOne("select FSerialNo from Temployee where selfid=?", {QString::number(b)})
                     .text("FSerialNo"),
                 QString("CD35"));
        QCOMPARE(s.details(a).sex, QString("女"));

        // Renaming a group to a sibling's name is refused. The rename dialog opens with the
        // current name already filled in.
        f.window->selectRow(f.rowOf(g1));
        f.modals.steps = {ScriptedModals::name("华南")};
        f.window->changeItem();
        QCOMPARE(f.dialogs.lastMessage(), QString("同一单位级别中不允许重复名称"));
        QCOMPARE(f.modals.opened.last(), QString("Tfmbm|修改名称|名称|华东"));
        f.modals.steps = {ScriptedModals::name("华东区")};
        f.window->changeItem();
        QCOMPARE(f.window->captionAt(f.rowOf(g1)), QString("华东区"));
        // The tree item whose UserRole data is g1 must show the new name as well.
        QCOMPARE(TreeItemsText(f, g1), QString("华东区"));

        // From the tree the same clash has its own message.
        f.window->selectNode(g1);
        f.modals.steps = {ScriptedModals::name("华南")};
        f.window->renameTreeGroup();
        QCOMPARE(f.dialogs.lastMessage(), QString("同一级别中不允许重复名称"));

        // Node 22 can neither be changed from the list nor renamed from the tree, and both paths
        // show the same refusal.
        f.window->selectNode(PartnerIds::Root);
        f.window->selectRow(f.rowOf(22));
        f.window->changeItem();
        QCOMPARE(f.dialogs.lastMessage(), QString("系统默认分类,不能修改"));
        f.window->selectNode(22);
        f.window->renameTreeGroup();
        QCOMPARE(f.dialogs.lastMessage(), QString("系统默认分类,不能修改"));
    }

    void deleteChecksBalancesOverTheWholeSubtree()
    {
        Fixture f;
        PartnerStore s = f.store();
        // A shared template for the partners below; the lambda overrides only the name and the
        // code.
        const PartnerDetails d{"x", "", "", "", "王", "", "", "", "男"};
        auto partner = [&](const QString &parent, const QString &name, const QString &code) {
            PartnerDetails p = d;
            p.name = name;
            p.code = code;
            return s.addPartner(parent, p, {});
        };
        // Builds three nested groups under node 22, with one partner in the top group and one in
        // the deepest group. Two more partners sit directly under node 22.
        const int g = s.addGroup("22", "华东");
        const int g1 = s.addGroup(QString::number(g), "上海");
        const int g2 = s.addGroup(QString::number(g1), "浦东");
        const int near = partner(QString::number(g), "近", "N1");
        const int deep = partner(QString::number(g2), "深", "D1");
        const int cent = partner("22", "一分", "P1");
        const int even = partner("22", "两清", "P2");
        // deep is left owing 100, cent owes 0.01, and even has matching j and d, so it nets to
        // zero.
        f.ledger(deep, 100, 0);
        f.ledger(cent, 0.01, 0);
        f.ledger(even, 80.3, 0);
        f.ledger(even, 0, 80.3);
        f.window->setTreeLoaded(false);
        f.window->loadTree();
        f.window->selectNode(22);

        // A confirmation is still asked, then the one-cent balance refuses the delete and the
        // partner remains.
        f.window->selectRow(f.rowOf(cent));
        f.window->deleteItem();
        QCOMPARE(f.dialogs.confirmations.last(),
                 QString("此分类包括下级的往来单位都会将被删除.确定要一分吗?"));
        QCOMPARE(f.dialogs.lastMessage(), QString("一分或其下级某单位的应收应付款存在金额，不能删除。"));
        QVERIFY(s.exists(cent));

        // even nets to zero, so it is removed from the store and from the list.
        f.window->selectRow(f.rowOf(even));
        f.window->deleteItem();
        QVERIFY(!s.exists(even));
        QCOMPARE(f.rowOf(even), -1);

        // The group delete checks balances through the whole subtree, so deep's 100 three levels
        // down blocks it both from the list and from the tree, and the row count stays the same.
        const int groups = f.book.db().select("select * from customer_wldw").size();
        f.window->selectRow(f.rowOf(g));
        f.window->deleteItem();
        QCOMPARE(f.dialogs.lastMessage(), QString("华东或其下级某单位的应收应付款存在金额，不能删除。"));
        QCOMPARE(f.book.db().select("select * from customer_wldw").size(), groups);
        f.window->selectNode(g);
        f.window->deleteTreeGroup();
        QCOMPARE(f.dialogs.confirmations.last(), QString("此单位包括下级单位都会将被删除.确定要华东吗?"));
        QCOMPARE(f.dialogs.lastMessage(), QString("华东或其下级某单位的应收应付款存在金额，不能删除。"));
        QCOMPARE(f.book.db().select("select * from customer_wldw").size(), groups);

        // Settled, the list delete takes the whole subtree and its mirror rows.
        f.ledger(deep, 0, 100);
        f.window->selectNode(22);
        f.window->selectRow(f.rowOf(g));
        f.window->deleteItem();
        for (int id : {g, g1, g2, near, deep})
            QVERIFY(!s.exists(id));
        QCOMPARE(f.book.db()
                     .select("select * from Temployee where selfid in (?,?)",
                             {QString::number(near), QString::number(deep)})
                     .size(),
                 0);
        QVERIFY(!TreeItemsFind(f, g));
        QVERIFY(!f.window->treeLoaded());
    }

    void treeDeleteKeepsMirrorRows()
    {
        Fixture f;
        PartnerStore s = f.store();
        const int g = s.addGroup("24", "本地");
        const int p =
            s.addPartner(QString::number(g), PartnerDetails{"戊", "E1", "", "", "王", "", "", "", "男"}, {});
        f.window->setTreeLoaded(false);
        f.window->loadTree();
        f.window->selectNode(g);
        // The queued false declines the first confirmation and the group stays. The second call is
        // confirmed and goes through.
        f.dialogs.confirmAnswers = {false};
        f.window->deleteTreeGroup();
        QVERIFY(s.exists(g));
        f.window->deleteTreeGroup();
        QVERIFY(!s.exists(g));
        QVERIFY(!s.exists(p));
        // Unlike the list delete, the tree delete leaves the partner's Temployee row in place, and
        // the selection moves back to node 24's group.
        QCOMPARE(f.book.db().select("select * from Temployee where selfid=?", {QString::number(p)}).size(),
                 1);
        QCOMPARE(f.window->selectedGroupText(), QString("供应商"));
    }

    void ledgerEntry()
    {
        Fixture f;
        // The ledger button stays disabled until an opener is set.
        QVERIFY(!f.window->findChild<QPushButton *>("btn_ledger")->isEnabled());
        f.store().addPartner("mother", PartnerDetails{"甲", "L1", "", "", "王", "", "", "", "男"}, {});
        f.window->loadTree();
        f.window->selectRow(0); // a group
        // Row 0 is a group, so openLedger refuses it. A partner row gets a different message until
        // setLedgerOpener provides an opener.
        f.window->openLedger();
        QCOMPARE(f.dialogs.lastMessage(), QString("请选择一个往来单位"));
        f.window->selectRow(f.window->rowCount() - 1);
        f.window->openLedger();
        QCOMPARE(f.dialogs.lastMessage(), QString("往来明细帐暂未提供。"));
        int opened = 0;
        // The opener receives the partner's id and name; counting the name match shows that it was
        // called once, for 甲.
        f.window->setLedgerOpener([&](int, const QString &name) { opened += name == "甲"; });
        QVERIFY(f.window->findChild<QPushButton *>("btn_ledger")->isEnabled());
        f.window->openLedger();
        QCOMPARE(opened, 1);
    }

    void pickingThroughWindowPickers()
    {
        Fixture f;
        const int p =
            f.store().addPartner("22", PartnerDetails{"甲", "K1", "", "", "王", "", "", "", "男"}, {});
        f.window->setTreeLoaded(false);
        Tfmzh accounts(f.ctx);
        // WindowPickers runs the partner window as a modal through its own runner, so each queued
        // step acts while the window is open.
        WindowPickers pickers(f.ctx, *f.window, accounts);
        ScriptedModals modals;
        pickers.setModalRunner(modals.runner());

        // A group and OK: flagged as a group.
        modals.steps = {[&](QDialog &d) {
            // The tree was marked as not loaded above, so the step loads it before choosing row 0.
            f.window->loadTree();
            f.window->selectRow(0);
            return ScriptedModals::pressOk(d);
        }};
        auto picked = pickers.pickPartner();
        QVERIFY(picked);
        QVERIFY(picked->isGroup);
        QCOMPARE(picked->name, QString("客户"));

        // A double click on a partner closes the window with it.
        QString modeWhilePicking = "unset";
        // openItem on a partner closes the dialog by itself, so the step only returns the result
        // it left. mode() reads empty while picking.
        modals.steps = {[&](QDialog &d) -> int {
            modeWhilePicking = f.window->mode();
            f.window->selectNode(22);
            f.window->selectRow(f.rowOf(p));
            f.window->openItem(f.rowOf(p));
            return d.result();
        }};
        picked = pickers.pickPartner();
        QVERIFY(picked);
        QVERIFY(!picked->isGroup);
        QCOMPARE(picked->name, QString("甲"));
        QCOMPARE(picked->id, p);
        QCOMPARE(modeWhilePicking, QString());

        // Cancelling gives no pick.
        modals.steps = {ScriptedModals::cancel};
        QVERIFY(!pickers.pickPartner());
    }

    // "nested" is replaced in the test by the id of a two-level group under node 24.
    void quickSearchByCode_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::newRow("top level") << "mother";
        QTest::newRow("customers") << "22";
        QTest::newRow("nested") << "nested";
    }
    void quickSearchByCode()
    {
        QFETCH(QString, parent);
        Fixture f;
        if (parent == "nested")
            parent = QString::number(f.store().addGroup(QString::number(f.store().addGroup("24", "a")), "b"));
        const int p =
            f.store().addPartner(parent, PartnerDetails{"目标", "Q1", "", "", "王", "", "", "", "男"}, {});
        f.window->setTreeLoaded(false);
        QString modeWhileOpen;
        // openForManagement runs the window as a modal. This step records mode() while the window
        // is open and rejects at once.
        f.modals.steps = {[&](QDialog &d) {
            modeWhileOpen = f.window->mode();
            return int(QDialog::Rejected);
        }};
        // The main window's flow: find the code, locate, open for management.
        const QuickSearch::PartnerResult found = QuickSearch::findPartner(f.book.db(), "q1");
        QCOMPARE(found.outcome, QuickSearch::Outcome::Found);
        // With the tree not loaded, locatePartner must load it and select both the parent node and
        // the partner's row.
        QVERIFY(f.window->locatePartner(found.parentId, found.partnerId));
        QVERIFY(f.window->treeLoaded());
        f.window->openForManagement();
        // The mode is "show" during management and empty again once the modal returns.
        QCOMPARE(modeWhileOpen, QString("show"));
        const int row = f.window->selectedRow();
        QVERIFY(row >= 0);
        QCOMPARE(f.window->idAt(row), p);
        QCOMPARE(f.window->selectedGroupText(), parent == "mother" ? QString("往来单位")
                                                : parent == "22"   ? QString("客户")
                                                                   : QString("b"));
        QCOMPARE(f.window->mode(), QString());

        // The node marker the search hands over finds the same node.
        f.window->selectNode(PartnerIds::Root);
        QVERIFY(f.window->locatePartner(found.groupNodeId, found.partnerId));
        QCOMPARE(f.window->idAt(f.window->selectedRow()), p);
        QVERIFY(!f.window->locatePartner(QString("424242"), p));
    }

    void listKeysAndClicks()
    {
        Fixture f;
        const int p =
            f.store().addPartner("mother", PartnerDetails{"甲", "E1", "", "", "王", "", "", "", "男"}, {});
        f.window->loadTree();
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto *list = f.window->findChild<QTreeView *>("lv_wldw");
        // Enter on a group opens it; a single click on a partner only selects it.
        f.window->selectRow(f.rowOf(22));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(f.window->selectedGroupText(), QString("客户"));
        QCOMPARE(f.window->kindAt(0), Tfmwldw::Up);
        QTest::keyClick(list, Qt::Key_Return); // "向上" is not selected: nothing
        f.window->selectRow(0);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(f.window->selectedGroupText(), QString("往来单位"));
        // visualRect of the partner's row gives a point inside it for the mouse click.
        const QRect line = list->visualRect(list->model()->index(f.rowOf(p), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
        QCOMPARE(f.window->idAt(f.window->selectedRow()), p);
        QVERIFY(f.window->isVisible());
        QTest::keyClick(list, Qt::Key_Return); // picking mode: Enter picks the partner
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.window->result(), int(QDialog::Accepted));
        QCOMPARE(f.window->pickedItem()->id, p);
    }

    // With nothing connected to findRequested, btn_find is disabled and carries a tooltip. After
    // connecting, the next show enables it, and a click emits once.
    void findIsGatedUntilSomebodyListens()
    {
        Fixture f;
        auto *find = f.window->findChild<QPushButton *>("btn_find");
        f.window->show();
        QVERIFY(!find->isEnabled());
        QCOMPARE(find->toolTip(), QString("往来单位搜索暂未提供。"));
        f.window->hide();
        int asked = 0;
        connect(f.window.get(), &Tfmwldw::findRequested, this, [&] { ++asked; });
        f.window->show();
        QVERIFY(find->isEnabled());
        find->click();
        QCOMPARE(asked, 1);
    }

    // Shown with the tree not loaded, the window puts a single placeholder item in the tree and
    // leaves the list empty until loading ends. QTRY waits up to 30 seconds for that.
    void placeholderUntilTheTreeLoads()
    {
        Fixture f;
        f.window->setTreeLoaded(false);
        f.window->show();
        QCOMPARE(f.tree()->topLevelItemCount(), 1);
        QCOMPARE(f.tree()->topLevelItem(0)->text(0), QString("加载往来单位，请稍侯..."));
        QCOMPARE(f.window->rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.window->treeLoaded(), 30000);
        QCOMPARE(f.tree()->topLevelItem(0)->text(0), QString("往来单位"));
        // Escape hides the loaded window.
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QVERIFY(!f.window->isVisible());
    }

private:
    // Returns an empty string when no tree item carries the id.
    static QString TreeItemsText(Fixture &f, int id)
    {
        QTreeWidgetItem *item = TreeItemsFind(f, id);
        return item ? item->text(0) : QString();
    }
    // findItems with a "*" wildcard and MatchRecursive returns the items at every depth. Each
    // one's UserRole data is compared with the id, and the first match wins.
    static QTreeWidgetItem *TreeItemsFind(Fixture &f, int id)
    {
        const auto items = f.tree()->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive);
        for (QTreeWidgetItem *i : items)
            if (i->data(0, Qt::UserRole).toInt() == id)
                return i;
        return nullptr;
    }
};

QTEST_MAIN(TestPartnerWindow)
#include "tst_partnerwindow.moc"
