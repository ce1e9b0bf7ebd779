/*
 * Drives the staff windows through modal runners instead of real dialog loops. Tfmnbzy lists
 * members and opens Tfmmember to add or edit one. Tfmbmlist edits departments through a Tfmbm name
 * dialog. The runners built by fillMember and answerName fill the opened dialog's fields and click
 * OK, then hand back the dialog's own result, so the calling window sees what a user would have
 * done. BookContext supplies the book and FakeDialogs, which record messages and confirmations and
 * answer confirmations from confirmAnswers. Each test checks both the visible widgets and what
 * StaffStore reads back.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QListWidget>
#include <QPlainTextEdit>

#include "context/appcontext.h"
#include "store/database.h"
#include "support/bookcontext.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "users/staff.h"
#include "users/windows/tfmbm.h"
#include "users/windows/tfmbmlist.h"
#include "users/windows/tfmmember.h"
#include "users/windows/tfmnbzy.h"

namespace {
using Fixture = BookContext;

// QVERIFY2 returns only from this helper. On a missing field the failure is recorded, and the
// calling test goes on to its next step.
void setText(QWidget *w, const char *name, const QString &text)
{
    auto *e = w->findChild<QLineEdit *>(name);
    QVERIFY2(e, name);
    e->setText(text);
}

// Fills the staff edit window like a user and presses "确定".
ModalRunner fillMember(QString name, QString number, QString dept = {})
{
    // The lambda captures by value because it runs after fillMember has returned. A dialog of any
    // other type is rejected untouched. The result is set to Rejected before the click, so an OK
    // that fails its checks and leaves the window open reads as Rejected; only an accepted OK
    // changes it.
    return [=](QDialog &d) {
        auto *w = qobject_cast<Tfmmember *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        setText(w, "edit_name", name);
        setText(w, "edit_no", number);
        w->findChild<QComboBox *>("cb_bm")->setEditText(dept);
        d.setResult(QDialog::Rejected);
        w->findChild<QPushButton *>("btn_ok")->click();
        return d.result();
    };
}

ModalRunner answerName(QString name, QStringList *captions = nullptr)
{
    // Before overwriting the name, this records title|label|current text, so a test can see which
    // caption and prefilled name the dialog was opened with. The cast is not checked, so it must
    // only be used where a Tfmbm is opened.
    return [=](QDialog &d) {
        auto *w = qobject_cast<Tfmbm *>(&d);
        if (captions)
            *captions << w->windowTitle() + u'|' + w->findChild<QLabel *>("lbl_bm")->text() + u'|'
                             + w->findChild<QLineEdit *>("edit_bm")->text();
        w->findChild<QLineEdit *>("edit_bm")->setText(name);
        d.setResult(QDialog::Rejected);
        w->findChild<QPushButton *>("btn_ok")->click();
        return d.result();
    };
}

// Collects the text of column c from every top-level line, in list order.
QStringList column(QTreeWidget *list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}
} // namespace

class TestStaffWindows : public QObject {
    Q_OBJECT
private slots:
    void addEditDeleteThroughTheList()
    {
        Fixture f;
        Tfmnbzy w(f.ctx);
        auto *list = w.findChild<QTreeWidget *>("lv_zy");
        // The list starts empty even though the book already holds the super user.
        QCOMPARE(list->topLevelItemCount(), 0); // the super user is not listed

        // The department typed into the combo is stored, so StaffStore's department list now holds
        // it.
        w.setModalRunner(fillMember("张三", "00001", "销售部"));
        w.addMember();
        QCOMPARE(column(list, 1), QStringList{"张三"});
        QCOMPARE(StaffStore(f.book.db()).departments(), QStringList{"销售部"});

        // A taken number keeps the window open with the message; nothing is added.
        w.setModalRunner(fillMember("李四", "00001"));
        w.addMember();
        QCOMPARE(f.dialogs.lastMessage(), QString("职员编号 00001 已存在"));
        QCOMPARE(list->topLevelItemCount(), 1);

        // With no selection, edit and delete each stop at the same message.
        list->clearSelection();
        w.editMember();
        QCOMPARE(f.dialogs.lastMessage(), QString("请选择一位职员"));
        w.deleteMember();
        QCOMPARE(f.dialogs.lastMessage(), QString("请选择一位职员"));

        list->topLevelItem(0)->setSelected(true);
        // Keeping the member's own number on edit does not count as a clash with itself.
        w.setModalRunner(fillMember("张三丰", "00001", "新部门")); // unchanged number is accepted
        w.editMember();
        QCOMPARE(column(list, 1), QStringList{"张三丰"});
        QCOMPARE(column(list, 2), QStringList{"新部门"});
        // The new department shows in the list column, but the department list still holds only
        // the one added earlier.
        QCOMPARE(StaffStore(f.book.db()).departments(), QStringList{"销售部"});

        // Answers are used in order. The first delete is declined and the line stays; the second
        // is confirmed, and its question names number-name.
        f.dialogs.confirmAnswers = {false, true};
        w.deleteMember();
        QCOMPARE(list->topLevelItemCount(), 1);
        w.deleteMember();
        QCOMPARE(f.dialogs.confirmations.last(), QString("确定要 00001-张三丰 吗?"));
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(StaffStore(f.book.db()).members().isEmpty());
    }

    void memberWindowKeysAndRandomNumber()
    {
        Fixture f;
        Tfmmember w(f.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *no = w.findChild<QLineEdit *>("edit_no");
        no->setFocus();
        QTest::keyClicks(no, "123456");
        // The sixth keystroke is dropped, so the number field takes at most five characters.
        QCOMPARE(no->text(), QString("12345")); // six characters cannot be typed
        QTest::keyClick(no, Qt::Key_Return);
        // Return in the number field moves focus to the phone field.
        QCOMPARE(QApplication::focusWidget(), w.findChild<QLineEdit *>("edit_phone"));
        // Fifty presses sample the random number. Every result must be five characters long and
        // free of '9'.
        for (int i = 0; i < 50; ++i) {
            w.findChild<QPushButton *>("btn_random")->click();
            QCOMPARE(no->text().size(), 5);
            QVERIFY(!no->text().contains('9'));
        }
        // Escape rejects and hides the window.
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
    }

    void enterWalksTheFormAndFinishesWithOk()
    {
        Fixture f;
        Tfmmember w(f.ctx);
        // prepare() before show puts the focus on the name field, where the walk starts.
        w.prepare();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const char *order[] = {"edit_name",    "edit_no",   "edit_phone", "cb_bm",
                               "edit_address", "edit_bank", "memo_remark"};
        for (int i = 0; i + 1 < int(std::size(order)); ++i) {
            QWidget *from = w.findChild<QWidget *>(order[i]);
            // The department combo is editable, so focus can sit on its inner line edit; the
            // parent check accepts that case.
            QVERIFY(from->hasFocus() || (from->focusProxy() && from->focusProxy()->hasFocus())
                    || QApplication::focusWidget()->parentWidget() == from);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        auto *remark = w.findChild<QPlainTextEdit *>("memo_remark");
        QCOMPARE(QApplication::focusWidget(), remark);
        // A plain Return adds a line break in the remark instead of moving on. Ctrl+Return acts as
        // OK, with the same empty-field check.
        QTest::keyClick(remark, Qt::Key_Return); // a new line in the remark
        QVERIFY(w.isVisible());
        QTest::keyClick(remark, Qt::Key_Return, Qt::ControlModifier); // leaves it: OK with its checks
        QCOMPARE(f.dialogs.lastMessage(), QString("职员姓名和职员编号不能为空"));
        QVERIFY(w.isVisible());
        w.findChild<QLineEdit *>("edit_name")->setText("甲");
        w.findChild<QLineEdit *>("edit_no")->setText("00009");
        remark->setFocus();
        QTest::keyClick(remark, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The remark keeps the single line break typed by the earlier plain Return.
        QCOMPARE(w.member().remark, QString("\n"));
    }

    void enterOnAStaffLineOpensIt()
    {
        Fixture f;
        StaffStore(f.book.db()).add(StaffMember{"甲", "00001", "", "", "", "", ""});
        Tfmnbzy w(f.ctx);
        QStringList opened;
        // The runner records objectName|title of each opened dialog and rejects it, so nothing is
        // changed.
        w.setModalRunner([&](QDialog &d) {
            opened << d.objectName() + u'|' + d.windowTitle();
            return int(QDialog::Rejected);
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *list = w.findChild<QTreeWidget *>("lv_zy");
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(opened, QStringList{"Tfmmember|内部职员信息"});
        // The department button opens the department list window through the same runner.
        w.findChild<QPushButton *>("btn_bm")->click();
        QCOMPARE(opened.last(), QString("Tfmbmlist|部门编辑"));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void memberWindowRefusesEmptyFields()
    {
        Fixture f;
        Tfmmember w(f.ctx);
        // clear() empties the form, and only the number is filled, so OK must refuse. The result
        // stays at the Rejected set just before the click.
        w.clear();
        setText(&w, "edit_no", "00007");
        w.setResult(QDialog::Rejected);
        w.findChild<QPushButton *>("btn_ok")->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(f.dialogs.lastMessage(), QString("职员姓名和职员编号不能为空"));
    }

    void departmentWindow()
    {
        Fixture f;
        StaffStore store(f.book.db());
        store.add(StaffMember{"甲", "00001", "", "销售部", "", "", ""});
        Tfmbm nameDialog;
        // The department list is taken from the members, so one member in one department gives one
        // line. The name dialog is passed in and reused for every add and rename.
        Tfmbmlist w(f.ctx, &nameDialog);
        w.refresh();
        auto *list = w.findChild<QListWidget *>("lv_bm");
        QCOMPARE(list->count(), 1);

        QStringList shown;
        // An empty name is refused. The recorded caption shows that adding opens the dialog with
        // an empty field.
        w.setModalRunner(answerName("", &shown));
        w.addDepartment();
        QCOMPARE(f.dialogs.lastMessage(), QString("部门名称不能为空"));
        QCOMPARE(shown, QStringList{"部门信息|部门名称：|"});
        // Duplicate names are refused both on add and, below, on renaming to another existing
        // name.
        w.setModalRunner(answerName("销售部"));
        w.addDepartment();
        QCOMPARE(f.dialogs.lastMessage(), QString("部门名称已存在"));
        w.setModalRunner(answerName("财务部"));
        w.addDepartment();
        QCOMPARE(list->count(), 2);

        // Without a selected line nothing happens.
        list->clearSelection();
        // The message count is saved so that edit and delete without a selection can be shown to
        // show and ask nothing.
        const int before = f.dialogs.messages.size();
        w.editDepartment();
        w.deleteDepartment();
        QCOMPARE(f.dialogs.messages.size(), before);
        QVERIFY(f.dialogs.confirmations.isEmpty());

        // Row 0 is the department the member is in, as the prefilled text checked below shows.
        list->setCurrentRow(0);
        w.setModalRunner(answerName("财务部"));
        w.editDepartment();
        QCOMPARE(f.dialogs.lastMessage(), QString("部门名称已存在"));
        w.setModalRunner(answerName("市场部", &shown));
        w.editDepartment();
        QCOMPARE(shown.last(), QString("部门信息|部门名称：|销售部"));
        QCOMPARE(list->item(0)->text(), QString("市场部"));
        // A rename changes both the list line and the department stored on every member in it.
        QCOMPARE(store.member("00001").department, QString("市场部"));

        // Deleting asks by name, removes the line and clears the department of the members who
        // were in it.
        w.deleteDepartment();
        QCOMPARE(f.dialogs.confirmations.last(), QString("确定要删除 市场部 吗?"));
        QCOMPARE(list->count(), 1);
        QCOMPARE(store.member("00001").department, QString());
    }

    void staffListFollowsDepartmentEdits()
    {
        Fixture f;
        StaffStore store(f.book.db());
        store.add(StaffMember{"甲", "00001", "", "销售部", "", "", ""});
        store.add(StaffMember{"乙", "00002", "", "销售部", "", "", ""});
        Tfmbm nameDialog;
        Tfmbmlist departments(f.ctx, &nameDialog);
        departments.setModalRunner(answerName("市场部"));
        // The staff window is given the department window, and its runner stands in for a user
        // renaming a department while that window is open.
        Tfmnbzy w(f.ctx, &departments);
        auto *list = w.findChild<QTreeWidget *>("lv_zy");
        list->setCurrentItem(list->topLevelItem(1));
        // "部门编辑": the department is renamed while its window is open.
        w.setModalRunner([&](QDialog &) {
            departments.refresh();
            departments.findChild<QListWidget *>("lv_bm")->setCurrentRow(0);
            departments.editDepartment();
            return int(QDialog::Rejected);
        });
        w.editDepartments();
        // After editDepartments returns, the staff list is reloaded, so both members show the new
        // name.
        QCOMPARE(column(list, 2), (QStringList{"市场部", "市场部"}));
        // The current line is kept on the same member (the second line) across the reload.
        QCOMPARE(list->currentItem()->text(0), QString("00002"));
    }

    void nameDialogPutsBackItsCaption()
    {
        Tfmbm d;
        // prepare() sets the caption, label and text for a single use.
        d.prepare("修改名称", "名称", "旧");
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *edit = d.findChild<QLineEdit *>("edit_bm");
        QCOMPARE(QApplication::focusWidget(), edit);
        // Return in the name field moves focus to OK without accepting.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.findChild<QPushButton *>("btn_ok"));
        QVERIFY(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // After the dialog closes, title and label go back to the department defaults, so the next
        // caller does not inherit the custom caption.
        QCOMPARE(d.windowTitle(), QString("部门信息"));
        QCOMPARE(d.findChild<QLabel *>("lbl_bm")->text(), QString("部门名称："));
    }
};

QTEST_MAIN(TestStaffWindows)
#include "tst_staffwindows.moc"
