/*
 * Drives the login, password change, password verification, lock and user switch logic against a
 * TestBook, checking the outcome values they return instead of windows. LoginFlow and
 * PasswordCheck count failures across submit calls, so a test that reuses one object sees the
 * count build up. PasswordChange and LockCheck are called as static functions, and UserSwitch::run
 * gets FakeDialogs plus two callbacks. One callback stands in for the login and returns the new
 * user or none; the other records that the session ended.
 */
#include <QTest>

#include "common/dialogs.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "users/accounts.h"
#include "users/loginflow.h"
#include "users/passwordflows.h"
#include "users/userswitch.h"

// Login, change password, verification, lock and switch user, without windows.
class TestUserFlows : public QObject {
    Q_OBJECT
private slots:
    // The super user qorvu logs in with the password qorvu, and a success adds no failure.
    void loginSucceeds()
    {
        TestBook book;
        LoginFlow flow;
        const auto a = flow.submit(book.db(), QStringLiteral("qorvu"), QStringLiteral("qorvu"));
        QCOMPARE(a.result, LoginFlow::Result::LoggedIn);
        QVERIFY(a.message.isEmpty());
        QCOMPARE(a.user->staffName, QStringLiteral("超级管理员"));
        QVERIFY(a.user->superUser);
        QCOMPARE(flow.failures(), 0);
    }

    // Each row gives the message and whether the fields are cleared: empty fields keep what was
    // typed, while wrong credentials clear them. Every refusal counts as exactly one failure.
    void loginRefuses_data()
    {
        QTest::addColumn<QString>("staffNo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("cleared");
        const QString wrong =
            QStringLiteral("职员编号或密码不正确 (请检查是否区分字母大小写或数字小键盘是否已开启)");
        QTest::newRow("empty number") << ""
                                      << "qorvu"
                                      << "职员编号不能为空" << false;
        QTest::newRow("empty password") << "qorvu"
                                        << ""
                                        << "密码不能为空" << false;
        QTest::newRow("wrong password") << "qorvu"
                                        << "x" << wrong << true;
        // Passwords compare with case, so the upper-case form is wrong.
        QTest::newRow("other case") << "qorvu"
                                    << "QORVU" << wrong << true;
        // An unknown number gets the same message as a wrong password, so the reply does not tell
        // which of the two was wrong.
        QTest::newRow("unknown number") << "nobody"
                                        << "qorvu" << wrong << true;
    }
    void loginRefuses()
    {
        QFETCH(QString, staffNo);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, cleared);
        TestBook book;
        LoginFlow flow;
        const auto a = flow.submit(book.db(), staffNo, password);
        QCOMPARE(a.result, LoginFlow::Result::Refused);
        QCOMPARE(a.message, message);
        QCOMPARE(a.clearFields, cleared);
        QVERIFY(!a.user);
        QCOMPARE(flow.failures(), 1);
    }

    // The third refusal in a row ends the login whatever its cause. Here the cause is an empty
    // password, still reported with its own message.
    void thirdFailureEndsTheLogin()
    {
        TestBook book;
        LoginFlow flow;
        flow.submit(book.db(), QStringLiteral("qorvu"), QStringLiteral("a"));
        flow.submit(book.db(), QStringLiteral("qorvu"), QStringLiteral("b"));
        const auto third = flow.submit(book.db(), QStringLiteral("qorvu"), QString());
        QCOMPARE(third.result, LoginFlow::Result::Ended);
        QCOMPARE(third.message, QStringLiteral("密码不能为空"));
    }

    // Rows follow the order of the checks: old password, then new password, then confirmation. The
    // first check that fails sets the step and message. A wrong old password clears every field;
    // the other refusals do not.
    void changePasswordChecksInOrder_data()
    {
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        using S = PasswordChange::Step;
        // The confirmation is not looked at while the old password is empty.
        QTest::newRow("old empty") << ""
                                   << ""
                                   << "x" << int(S::Refused) << "旧密码不能为空";
        QTest::newRow("old wrong") << "bad"
                                   << ""
                                   << "" << int(S::ClearAll) << "旧密码不正确";
        QTest::newRow("new empty") << "qorvu"
                                   << ""
                                   << "" << int(S::Refused) << "新密码不能为空";
        QTest::newRow("mismatch") << "qorvu"
                                  << "abc"
                                  << "abd" << int(S::Refused) << "新密码校对不正确，请检查";
        QTest::newRow("done") << "qorvu"
                              << "abc"
                              << "abc" << int(S::Changed) << "密码修改完成";
    }
    void changePasswordChecksInOrder()
    {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, confirmation);
        QFETCH(int, step);
        QFETCH(QString, message);
        TestBook book;
        const auto outcome =
            PasswordChange::submit(book.db(), QStringLiteral("qorvu"), oldPw, newPw, confirmation);
        QCOMPARE(int(outcome.step), step);
        QCOMPARE(outcome.message, message);
        // The password changes only on the Changed step; on any other step the old password,
        // qorvu, still works.
        const bool changed = outcome.step == PasswordChange::Step::Changed;
        QCOMPARE(bool(Accounts::authenticate(book.db(), QStringLiteral("qorvu"), newPw)), changed);
        QCOMPARE(bool(Accounts::authenticate(book.db(), QStringLiteral("qorvu"), QStringLiteral("qorvu"))),
                 !changed);
    }

    // The unknown number is reported as a lost user even though the old password would also be
    // wrong, so the user lookup comes first.
    void changePasswordOfALostUser()
    {
        TestBook book;
        const auto outcome = PasswordChange::submit(book.db(), QStringLiteral("ghost"), QStringLiteral("x"),
                                                    QStringLiteral("y"), QStringLiteral("y"));
        QCOMPARE(outcome.step, PasswordChange::Step::UserLost);
        QCOMPARE(outcome.message, QStringLiteral("找不到当前用户资料，用户丢失"));
    }

    // Only the wrong password clears the field. The third failed submit cancels, though the first
    // failure was only an empty field.
    void verificationCancelsOnTheThirdFailure()
    {
        TestBook book;
        PasswordCheck check;
        auto a = check.submit(book.db(), QStringLiteral("qorvu"), QString());
        QCOMPARE(a.result, PasswordCheck::Result::Refused);
        QCOMPARE(a.message, QStringLiteral("密码不能为空"));
        QVERIFY(!a.clearField);
        a = check.submit(book.db(), QStringLiteral("qorvu"), QStringLiteral("bad"));
        QCOMPARE(a.result, PasswordCheck::Result::Refused);
        QCOMPARE(a.message, QStringLiteral("密码不正确 (请检查是否区分字母大小写或数字小键盘是否已开启)"));
        QVERIFY(a.clearField);
        a = check.submit(book.db(), QStringLiteral("qorvu"), QStringLiteral("bad"));
        QCOMPARE(a.result, PasswordCheck::Result::Cancelled);
    }

    // One failure followed by the right password is still accepted.
    void verificationAcceptsTheRightPassword()
    {
        TestBook book;
        PasswordCheck check;
        check.submit(book.db(), QStringLiteral("qorvu"), QStringLiteral("bad"));
        QCOMPARE(check.submit(book.db(), QStringLiteral("qorvu"), QStringLiteral("qorvu")).result,
                 PasswordCheck::Result::Accepted);
    }

    // Adds a second member with a stored digest, so the lock can be seen to open with any member's
    // password, not only the locked user's.
    void lockTakesAnyUsersPassword()
    {
        TestBook book;
        book.db().exec(QStringLiteral("insert into customer_members(职员编号, 职员姓名, pro, pw) "
                                      "values('007', '张三', 'member', ?)"),
                       {QStringLiteral("e10adc3949ba59abbe56e057f20f883e")}); // 123456
        QVERIFY(LockCheck::unlocks(book.db(), QStringLiteral("123456")));
        QVERIFY(LockCheck::unlocks(book.db(), QStringLiteral("qorvu")));
        // Case still matters when unlocking.
        QVERIFY(!LockCheck::unlocks(book.db(), QStringLiteral("Qorvu")));
        // Empty text unlocks nothing.
        QVERIFY(!LockCheck::unlocks(book.db(), QString()));
    }

    // The one queued answer is no, so the switch keeps the user and calls neither the login nor
    // the end callback.
    void switchUserAsksFirst()
    {
        FakeDialogs dialogs;
        dialogs.confirmAnswers = {false};
        CurrentUser user{QStringLiteral("qorvu"), QStringLiteral("超级管理员"), true};
        bool loginShown = false;
        bool ended = false;
        const auto r = UserSwitch::run(
            dialogs, user,
            [&] {
                loginShown = true;
                return std::optional<CurrentUser>();
            },
            [&] { ended = true; });
        QCOMPARE(r, UserSwitch::Result::Kept);
        // The question names the current user's number and name.
        QCOMPARE(dialogs.confirmations, QStringList{"确定要注销：qorvu-超级管理员  吗？"});
        QVERIFY(!loginShown);
        QVERIFY(!ended);
    }

    // No answers are queued here, and the first run reaching Switched shows the confirmation was
    // taken as yes.
    void switchUserTakesTheNewUserOrEnds()
    {
        FakeDialogs dialogs;
        CurrentUser user{QStringLiteral("qorvu"), QStringLiteral("超级管理员"), true};
        const CurrentUser other{QStringLiteral("007"), QStringLiteral("张三"), false};
        bool ended = false;
        QCOMPARE(UserSwitch::run(
                     dialogs, user, [&] { return std::optional(other); }, [&] { ended = true; }),
                 UserSwitch::Result::Switched);
        // A user returned by the login callback replaces the current one in place.
        QCOMPARE(user.staffNo, QStringLiteral("007"));
        QVERIFY(!ended);
        QCOMPARE(UserSwitch::run(
                     dialogs, user, [] { return std::optional<CurrentUser>(); }, [&] { ended = true; }),
                 UserSwitch::Result::Ended);
        // When the login yields no user, the end callback runs and the current user is left as it
        // was.
        QVERIFY(ended);
        QCOMPARE(user.staffNo, QStringLiteral("007"));
    }
};

QTEST_GUILESS_MAIN(TestUserFlows)
#include "tst_userflows.moc"
