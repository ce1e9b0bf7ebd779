/*
 * Drives the account window Tfmzh, both directly and through WindowPickers, and checks the
 * AmountEdit field on its own. Fixture builds the partner window, the account window and the
 * pickers on a BookContext. It routes modal runs through ScriptedModals, so each pickAccount call
 * runs the next queued step against the shown dialog. The tests find widgets by object name and
 * read node ids from column 0 under Qt::UserRole. State that stays in the window from one pick to
 * the next, such as the amount and remark, is checked across two calls.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "vouchers/bankaccounts.h"
#include "masterdata/windows/amountedit.h"
#include "masterdata/windows/tfmwldw.h"
#include "masterdata/windows/tfmzh.h"
#include "masterdata/windows/windowpickers.h"
#include "context/appcontext.h"
#include "store/database.h"
#include "support/bookcontext.h"
#include "support/fakedialogs.h"
#include "support/masterdata_modals.h"
#include "support/testbook.h"

namespace {
// pickers is declared last, so it is destroyed before the two windows it is given by reference.
struct Fixture : BookContext {
    ScriptedModals modals;
    std::unique_ptr<Tfmwldw> partners;
    std::unique_ptr<Tfmzh> accounts;
    std::unique_ptr<WindowPickers> pickers;
    Fixture()
    {
        partners = std::make_unique<Tfmwldw>(ctx);
        accounts = std::make_unique<Tfmzh>(ctx);
        pickers = std::make_unique<WindowPickers>(ctx, *partners, *accounts);
        pickers->setModalRunner(modals.runner());
    }
    // Inserts a subject straight into customer_kjkm and returns its id. It only shows in the tree
    // after prepareForShow runs again.
    int account(const QString &name, int parent)
    {
        book.db().exec("insert into customer_kjkm(科目全名,parentid,pro,sys,备注) values(?,?,'class','0','')",
                       {name, QString::number(parent)});
        return int(book.db().lastInsertId());
    }
    QTreeWidget *tree() { return accounts->findChild<QTreeWidget *>("tv_zh"); }
};

QTreeWidgetItem *itemWithId(QTreeWidget *tree, int id)
{
    // The "*" wildcard with MatchRecursive yields every item in the tree. The first one whose id
    // matches is returned, otherwise nullptr.
    for (QTreeWidgetItem *i : tree->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
        if (i->data(0, Qt::UserRole).toInt() == id)
            return i;
    return nullptr;
}
} // namespace

class TestAccountPicker : public QObject {
    Q_OBJECT
private slots:
    void amountTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("handed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "1500"
                               << "1500"
                               << "1500.00";
        QTest::newRow("trailing zero") << "1500.50"
                                       << "1500.5"
                                       << "1500.50";
        QTest::newRow("negative") << "-20"
                                  << "-20"
                                  << "-20.00";
        QTest::newRow("third decimal refused") << "3.456"
                                               << "3.45"
                                               << "3.45";
        QTest::newRow("nothing") << ""
                                 << "0"
                                 << "0.00";
    }
    void amountTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, handed);
        QFETCH(QString, shown);
        QWidget host;
        auto *amount = new AmountEdit(&host);
        auto *other = new QLineEdit(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        amount->setFocus();
        QTest::keyClicks(amount, typed);
        // The handed text is checked both before and after focus leaves, so reformatting the
        // display must not change it.
        QCOMPARE(amount->amountText(), handed);
        other->setFocus();
        QCOMPARE(amount->text(), shown);
        QCOMPARE(amount->amountText(), handed);
    }

    void treeFromTheTwoRoots()
    {
        Fixture f;
        // Removing the book's accounts under 25 leaves the bank root empty for the first check.
        f.book.db().exec("delete from customer_kjkm where parentid='25'");
        f.accounts->prepareForShow();
        QCOMPARE(f.tree()->topLevelItemCount(), 2);
        QCOMPARE(f.tree()->topLevelItem(0)->text(0), QString("现金"));
        QCOMPARE(f.tree()->topLevelItem(1)->text(0), QString("银行存款"));
        QCOMPARE(f.tree()->topLevelItem(1)->childCount(), 0);
        const int bank = f.account("农行", 25);
        const int sub = f.account("农行一分户", bank);
        f.accounts->prepareForShow();
        QTreeWidgetItem *node = itemWithId(f.tree(), bank);
        QVERIFY(node);
        QCOMPARE(node->parent(), f.tree()->topLevelItem(1));
        QCOMPARE(node->child(0)->data(0, Qt::UserRole).toInt(), sub);
        // After prepareForShow the bank root is collapsed. The editing controls stay disabled
        // because this fixture grants no kjkm right, which the next test grants.
        QVERIFY(!f.tree()->topLevelItem(1)->isExpanded());
        for (const char *name : {"edit_mc", "btn_addmx", "btn_edit", "btn_delete"})
            QVERIFY2(!f.accounts->findChild<QWidget *>(name)->isEnabled(), name);
    }

    // With the subject right the group keeps the bank accounts.
    void groupAddsRenamesAndDeletesBankAccounts()
    {
        Fixture f;
        // The right is granted before prepareForShow, which then enables the add button.
        f.state.rights.grant(QStringLiteral("kjkm"));
        f.accounts->prepareForShow();
        QVERIFY(f.accounts->findChild<QWidget *>("btn_addmx")->isEnabled());
        auto *name = f.accounts->findChild<QLineEdit *>("edit_mc");
        auto click = [&](const char *button) { f.accounts->findChild<QPushButton *>(button)->click(); };

        name->setText(QStringLiteral("工行基本户"));
        // Each add goes under the bank root and makes the new account the current item, so after
        // two adds the second one is current.
        click("btn_addmx");
        name->setText(QStringLiteral("建行一般户"));
        click("btn_addmx");
        QVERIFY(f.dialogs.messages.isEmpty());
        // idOf returns an optional; 0 stands in when the account is missing, and itemWithId then
        // finds nothing.
        const int basic = BankAccounts::idOf(f.book.db(), QStringLiteral("工行基本户")).value_or(0);
        QTreeWidgetItem *node = itemWithId(f.tree(), basic);
        QVERIFY(node);
        QCOMPARE(node->parent(), f.tree()->topLevelItem(1));
        QCOMPARE(f.tree()->currentItem()->text(0), QStringLiteral("建行一般户"));
        QCOMPARE(f.accounts->findChild<QLabel *>("lbl_ye")->text(), QStringLiteral("余额：0.00 元"));

        // A second account of the same name, whatever its case, is refused.
        name->setText(QStringLiteral("工行基本户"));
        // The same name is refused whatever its case.
        click("btn_addmx");
        QCOMPARE(f.dialogs.lastMessage(), QStringLiteral("已有名为“工行基本户”的帐户"));

        f.tree()->setCurrentItem(itemWithId(f.tree(), basic));
        name->setText(QStringLiteral("工商银行基本户"));
        click("btn_edit");
        QCOMPARE(itemWithId(f.tree(), basic)->text(0), QStringLiteral("工商银行基本户"));

        // With a balance it stays, and the user is told why.
        f.book.db().exec("update customer_yhzh set qcfen=100, yefen=100 where zhid=?", {basic});
        f.tree()->setCurrentItem(itemWithId(f.tree(), basic));
        click("btn_delete");
        QCOMPARE(f.dialogs.lastMessage(),
                 QStringLiteral("帐户“工商银行基本户”还有余额1.00元（期初1.00元），不能删除。"));
        QVERIFY(itemWithId(f.tree(), basic));
        const int general = BankAccounts::idOf(f.book.db(), QStringLiteral("建行一般户")).value_or(0);
        f.tree()->setCurrentItem(itemWithId(f.tree(), general));
        click("btn_delete");
        // An account with no balance is removed after confirmation, from the tree and from
        // BankAccounts alike.
        QCOMPARE(f.dialogs.confirmations.last(), QStringLiteral("确定要删除帐户“建行一般户”吗？"));
        QVERIFY(!itemWithId(f.tree(), general));
        QVERIFY(!BankAccounts::idOf(f.book.db(), QStringLiteral("建行一般户")));
    }

    void amountAndRemarkOutliveAUse()
    {
        Fixture f;
        bool nameEmptied = false;
        // The first step selects cash and enters an amount and a remark before pressing OK. The
        // second step records whether the name field was emptied on reopening, then selects the
        // bank root and presses OK without typing anything.
        f.modals.steps = {[&](QDialog &d) {
                              d.show();
                              f.tree()->setCurrentItem(f.tree()->topLevelItem(0));
                              f.accounts->setAmountText("1500.50");
                              f.accounts->findChild<QLineEdit *>("edit_bz")->setText("备用金");
                              return ScriptedModals::pressOk(d);
                          },
                          [&](QDialog &d) -> int {
                              d.show();
                              nameEmptied = f.accounts->findChild<QLineEdit *>("edit_mc")->text().isEmpty();
                              f.tree()->setCurrentItem(f.tree()->topLevelItem(1));
                              return ScriptedModals::pressOk(d);
                          }};
        const auto first = f.pickers->pickAccount(std::nullopt);
        QVERIFY(first);
        QCOMPARE(first->name, QString("现金"));
        QCOMPARE(first->id, 24);
        // The amount is handed over as "1500.5" even though "1500.50" was set.
        QCOMPARE(first->amountText, QString("1500.5"));
        const auto second = f.pickers->pickAccount(std::nullopt);
        QVERIFY(nameEmptied);
        QCOMPARE(second->name, QString("银行存款"));
        QCOMPARE(second->id, 25);
        // Amount and remark carry over from the first pick into the second.
        QCOMPARE(second->amountText, QString("1500.5"));
        QCOMPARE(second->remark, QString("备用金"));
        f.accounts->hide();
    }

    void presetSelectsTheAccount()
    {
        Fixture f;
        const int bank = f.account("工行", 25);
        const int sub = f.account("工行子户", bank);
        bool expanded = false;
        // The preset must expand the ancestors of the preset account before the dialog is shown.
        f.modals.steps = {[&](QDialog &d) {
            d.show();
            expanded = itemWithId(f.tree(), bank)->isExpanded();
            return ScriptedModals::pressOk(d);
        }};
        // The preset fields are the account id, the amount text and the remark.
        const auto picked = f.pickers->pickAccount(AccountPreset{sub, "-20", "退款"});
        QVERIFY(expanded);
        QVERIFY(picked);
        QCOMPARE(picked->id, sub);
        QCOMPARE(picked->name, QString("工行子户"));
        QCOMPARE(picked->amountText, QString("-20"));
        QCOMPARE(picked->remark, QString("退款"));
        f.accounts->hide();

        // An account that is not in the tree leaves nothing selected.
        f.modals.steps = {[&](QDialog &d) {
            d.show();
            return ScriptedModals::pressOk(d);
        }};
        // An id not present in the tree leaves nothing selected, so pressing OK yields no result.
        QVERIFY(!f.pickers->pickAccount(AccountPreset{99999, "5", ""}));
        f.accounts->hide();
    }

    void showingSelectsNothing()
    {
        Fixture f;
        // Text left in the name field must be cleared on showing.
        f.accounts->findChild<QLineEdit *>("edit_mc")->setText("旧");
        f.accounts->show();
        QVERIFY(QTest::qWaitForWindowActive(f.accounts.get()));
        // The tree has focus on showing but no selection until a key moves it.
        QCOMPARE(QApplication::focusWidget(), f.tree());
        // The focus alone neither selects a node nor names one.
        QVERIFY(f.tree()->selectedItems().isEmpty());
        QCOMPARE(f.accounts->findChild<QLineEdit *>("edit_mc")->text(), QString());
        // Key_Down selects one item, and the name field follows the selection.
        QTest::keyClick(f.tree(), Qt::Key_Down);
        QCOMPARE(f.tree()->selectedItems().size(), 1);
        QCOMPARE(f.accounts->findChild<QLineEdit *>("edit_mc")->text(),
                 f.tree()->selectedItems().first()->text(0));
        f.accounts->hide();
    }

    void keysAndCancel()
    {
        Fixture f;
        f.accounts->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.accounts.get()));
        auto *amount = f.accounts->findChild<AmountEdit *>("edit_je");
        auto *remark = f.accounts->findChild<QLineEdit *>("edit_bz");
        amount->setFocus();
        // Return moves focus from the amount to the remark, then to OK, without accepting the
        // dialog.
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), remark);
        QTest::keyClick(remark, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.accounts->findChild<QPushButton *>("btn_ok"));
        QVERIFY(f.accounts->isVisible());
        // Escape closes the window with the Rejected result.
        QTest::keyClick(f.accounts.get(), Qt::Key_Escape);
        QVERIFY(!f.accounts->isVisible());
        QCOMPARE(f.accounts->result(), int(QDialog::Rejected));
    }
};

// QTEST_MAIN rather than the GUI-less variant, because these tests create and show widgets.
QTEST_MAIN(TestAccountPicker)
#include "tst_accountpicker.moc"
