/*
 * Exercises StaffStore over a fresh TestBook in each test: adding and updating members, the
 * defaults a new member gets, the checks on names, numbers and departments, random staff numbers,
 * and renaming and deleting departments. Results are read back through the store, through raw SQL
 * on customer_members and customer_qx, and through Accounts and RightsStore. Each test therefore
 * ties the store's writes to what the login and rights code later see.
 */
#include <QRandomGenerator>
#include <QTest>

#include "store/database.h"
#include "support/testbook.h"
#include "users/accounts.h"
#include "users/password.h"
#include "context/rights.h"
#include "users/staff.h"
#include "users/rightsstore.h"

namespace {
// Gives every member a fixed phone and a two-line remark, so each add also tests that an embedded
// newline is stored intact.
StaffMember member(const QString &name, const QString &number, const QString &dept = {})
{
    StaffMember m;
    m.name = name;
    m.number = number;
    m.department = dept;
    m.phone = "123";
    m.remark = "两行\n备注";
    return m;
}
} // namespace

class TestStaff : public QObject {
    Q_OBJECT
private slots:
    void newMemberGetsDefaultPasswordRightsAndDepartment()
    {
        TestBook book;
        StaffStore s(book.db());
        s.add(member("李四", "00001", "销售部"));
        const Row r = book.db().selectOne("select * from customer_members where 职员编号='00001'");
        QCOMPARE(r.text("pro"), QString("member"));
        QCOMPARE(r.text("权限"), QString("进销存(普通用户)"));
        QCOMPARE(r.text("备注"), QString("两行\n备注"));
        // The new member can log in with the default staff password, which the next check pins at
        // three characters.
        QVERIFY(Accounts::authenticate(book.db(), "00001", Password::DefaultStaffPassword));
        QCOMPARE(Password::DefaultStaffPassword.size(), 3);
        const Rights rights = RightsStore::load(book.db(), "00001");
        // A new member gets the qtsr right but not xtsz.
        QVERIFY(rights.has("qtsr"));
        QVERIFY(!rights.has("xtsz"));
        QCOMPARE(s.departments(), QStringList{"销售部"});
        QCOMPARE(s.members().size(), 1); // the super user is not listed
    }

    // Adding a member with a department registers that department, as the first test shows, but
    // update only stores the new name on the member.
    void changingToANewDepartmentDoesNotAddIt()
    {
        TestBook book;
        StaffStore s(book.db());
        s.add(member("李四", "00001"));
        QVERIFY(s.departments().isEmpty());
        s.update("00001", member("李四", "00001", "财务部"));
        QVERIFY(s.departments().isEmpty());
        QCOMPARE(s.member("00001").department, QString("财务部"));
    }

    // Each row gives the name and number checked, the member's previous number (empty when adding)
    // and the expected message, empty when accepted. The book holds 00001, 00002 and Ab1 besides
    // the super user's qorvu.
    void memberChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << ""
                                 << "00009"
                                 << ""
                                 << "职员姓名和职员编号不能为空";
        QTest::newRow("no number") << "王"
                                   << ""
                                   << ""
                                   << "职员姓名和职员编号不能为空";
        QTest::newRow("taken on add") << "王"
                                      << "00002"
                                      << ""
                                      << "职员编号 00002 已存在";
        QTest::newRow("super user's number") << "王"
                                             << "qorvu"
                                             << ""
                                             << "职员编号 qorvu 已存在";
        QTest::newRow("changed to another's") << "王"
                                              << "00002"
                                              << "00001"
                                              << "职员编号 00002 已存在";
        QTest::newRow("unchanged") << "王"
                                   << "00001"
                                   << "00001"
                                   << "";
        QTest::newRow("free") << "王"
                              << "00003"
                              << "00001"
                              << "";
        // Numbers collide regardless of case: aB1 clashes with the stored Ab1.
        QTest::newRow("other case on add") << "王"
                                           << "aB1"
                                           << ""
                                           << "职员编号 aB1 已存在";
        QTest::newRow("other case, changed to another's") << "王"
                                                          << "AB1"
                                                          << "00001"
                                                          << "职员编号 AB1 已存在";
        // Changing Ab1 to ab1 keeps the member's own number in another case, so it is not a clash.
        QTest::newRow("own number in another case") << "王"
                                                    << "ab1"
                                                    << "Ab1"
                                                    << "";
    }
    void memberChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, original);
        QFETCH(QString, message);
        TestBook book;
        StaffStore s(book.db());
        s.add(member("甲", "00001"));
        s.add(member("乙", "00002"));
        s.add(member("丁", "Ab1"));
        QCOMPARE(s.checkMember(member(name, number), original), message);
    }

    void randomNumbersHaveFiveDigitsWithoutNine()
    {
        TestBook book;
        StaffStore s(book.db());
        // Generators seeded alike draw the same sequence, so the second call must pass over the
        // number the first returned once that number is taken.
        QRandomGenerator fixed(3);
        const QString taken = s.randomNumber(fixed);
        s.add(member("甲", taken));
        QRandomGenerator same(3);
        QVERIFY(s.randomNumber(same) != taken);
        QRandomGenerator random(11);
        // Three hundred draws from another seed check the shape: five characters, no digit 9, and
        // a non-negative value.
        for (int i = 0; i < 300; ++i) {
            const QString n = s.randomNumber(random);
            QCOMPARE(n.size(), 5);
            QVERIFY2(!n.contains('9'), qPrintable(n));
            QVERIFY(n.toInt() >= 0);
        }
    }

    void renameAndDeleteDepartmentRewriteMembers()
    {
        TestBook book;
        StaffStore s(book.db());
        s.add(member("甲", "00001", "销售部"));
        s.add(member("乙", "00002", "销售部"));
        s.add(member("丙", "00003", "财务部"));
        // Renaming onto another existing department is refused, renaming to the same name is
        // allowed, and an empty name is refused.
        QCOMPARE(s.checkRenamedDepartment("销售部", "财务部"), QString("部门名称已存在"));
        QCOMPARE(s.checkRenamedDepartment("销售部", "销售部"), QString());
        QCOMPARE(s.checkRenamedDepartment("销售部", ""), QString("部门名称不能为空"));
        s.renameDepartment("销售部", "市场部");
        QCOMPARE(s.member("00001").department, QString("市场部"));
        QCOMPARE(s.member("00002").department, QString("市场部"));
        QCOMPARE(s.departments(), (QStringList{"市场部", "财务部"}));
        // Deleting a department clears it on its members rather than removing them; 00003 in
        // another department is untouched.
        s.deleteDepartment("市场部");
        QCOMPARE(s.member("00001").department, QString());
        QCOMPARE(s.member("00002").department, QString());
        QCOMPARE(s.member("00003").department, QString("财务部"));
        QCOMPARE(s.departments(), QStringList{"财务部"});
        QCOMPARE(s.checkNewDepartment("财务部"), QString("部门名称已存在"));
        // A single blank counts as empty, so names are trimmed before the check.
        QCOMPARE(s.checkNewDepartment(" "), QString("部门名称不能为空"));
        // Letters compare without case.
        s.addDepartment("Sales");
        QCOMPARE(s.checkNewDepartment("SALES"), QString("部门名称已存在"));
        QCOMPARE(s.checkNewDepartment("Sales2"), QString());
        // Rename checks also compare without case, so sales clashes with Sales.
        QCOMPARE(s.checkRenamedDepartment("财务部", "sales"), QString("部门名称已存在"));
    }

    void rightsFollowTheMemberAndDoNotOutliveIt()
    {
        TestBook book;
        StaffStore s(book.db());
        s.add(member("甲", "00001"));
        // Grants xtsz directly in customer_qx, whose row is keyed by the member's number in column
        // xh.
        book.db().exec("update customer_qx set xtsz=1 where xh='00001'");
        // Changing the number from 00001 to 00005 carries the rights row along to the new number.
        s.update("00001", member("甲", "00005"));
        QVERIFY(RightsStore::load(book.db(), "00005").has("xtsz"));
        // Removing the member also removes the account. A later member reusing 00005 starts
        // without xtsz, so no old rights row survived.
        s.remove("00005");
        QVERIFY(!Accounts::exists(book.db(), "00005"));
        s.add(member("新人", "00005"));
        QVERIFY(!RightsStore::load(book.db(), "00005").has("xtsz"));
        // Removing the super user's number leaves its account in place.
        s.remove("qorvu");
        QVERIFY(Accounts::exists(book.db(), "qorvu"));
    }
};

QTEST_GUILESS_MAIN(TestStaff)
#include "tst_staff.moc"
