/*
 * Checks the rights table inside the staff window. Its rows follow Rights::addedFlags. Ticking a
 * cell for the selected member writes that flag through RightsStore at once, and the super user's
 * view shows every flag ticked but disabled. A second test removes the yhdz column from the book
 * to show that RightsStore::setAdded still stores the flag when neither the column nor the
 * member's rights row exists.
 */
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "support/bookcontext.h"
#include "context/rights.h"
#include "users/windows/rightstable.h"
#include "users/windows/tfmnbzy.h"
#include "users/rightsstore.h"

namespace {
// Linear search over the top-level lines by the text in column 0. It returns nullptr when no line
// matches.
QTreeWidgetItem *lineOf(QTreeWidget *list, const QString &number)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == number)
            return list->topLevelItem(i);
    return nullptr;
}
} // namespace

class TestRightsTable : public QObject {
    Q_OBJECT
private slots:
    void addedRightIsTickedPerMember()
    {
        BookContext b;
        // The member and its rights row are inserted before the window is built, because the
        // window fills its list on construction.
        b.book.db().exec(
            "insert into customer_members(职员编号,职员姓名,pro,pw) values('007','张三','member','')");
        b.book.db().exec("insert into customer_qx(xh) values('007')");
        Tfmnbzy w(b.ctx);
        auto *list = w.findChild<QTreeWidget *>("lv_zy");
        auto *table = w.findChild<RightsTable *>("sg_qx");
        QVERIFY(table);
        // There is one row per added flag, in the order of Rights::addedFlags, with the label in
        // column 0 and the selected member's tick in column 1.
        QCOMPARE(table->rowCount(), int(Rights::addedFlags().size()));
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("银行对帐"));

        // Selecting the line loads member 007's rights into column 1 and enables the table.
        list->setCurrentItem(lineOf(list, "007"));
        QVERIFY(table->isEnabled());
        QCOMPARE(table->item(0, 1)->checkState(), Qt::Unchecked);
        // There is no separate save step: each change of check state reaches the database, as the
        // load straight after it shows.
        table->item(0, 1)->setCheckState(Qt::Checked);
        QVERIFY(RightsStore::load(b.book.db(), "007").has("yhdz"));
        table->item(0, 1)->setCheckState(Qt::Unchecked);
        QVERIFY(!RightsStore::load(b.book.db(), "007").has("yhdz"));
        // The old flags are untouched.
        QVERIFY(RightsStore::load(b.book.db(), "007").has("qtsr"));

        // The super user holds every right; the table does not change that.
        table->showMember("qorvu");
        // The super user's cell shows as ticked even though yhdz was never stored for qorvu, and
        // the disabled table keeps it from being unticked.
        QCOMPARE(table->item(0, 1)->checkState(), Qt::Checked);
        QVERIFY(!table->isEnabled());
    }

    // The rights table is rebuilt keeping only xh and qtsr, so the yhdz column is gone and member
    // 008 has no rights row.
    void bookWithoutTheColumnGetsIt()
    {
        BookContext b;
        Database &db = b.book.db();
        db.execScript("create table qx_new as select xh, qtsr from customer_qx;"
                      "drop table customer_qx; alter table qx_new rename to customer_qx;");
        db.exec("insert into customer_members(职员编号,职员姓名,pro,pw) values('008','李四','member','')");
        // Without the column even the super user lacks yhdz. After setAdded creates the column,
        // load reports yhdz for qorvu as well.
        QVERIFY(!RightsStore::load(db, "qorvu").has("yhdz"));
        RightsStore::setAdded(db, "008", "yhdz", true); // no rights row yet either
        QVERIFY(RightsStore::load(db, "008").has("yhdz"));
        QVERIFY(RightsStore::load(db, "qorvu").has("yhdz"));
        // A flag that is not in the added set is ignored by setAdded, so qtsr stays on for the
        // super user.
        RightsStore::setAdded(db, "008", "qtsr", false); // not an added flag: ignored
        QVERIFY(RightsStore::load(db, "qorvu").has("qtsr"));
    }
};

QTEST_MAIN(TestRightsTable)
#include "tst_rightstable.moc"
