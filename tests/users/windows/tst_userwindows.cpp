/*
 * Tests the login, change-password, password-verification and lock windows against a fresh
 * TestBook, with FakeDialogs recording each message. The helpers type and textOf first look for an
 * editable combo of the given name and otherwise a line edit, so one call covers both the number
 * combo and the password fields. In a fresh book, qorvu is both the number and the password of the
 * super user, as the login test shows. The change-password and lock windows take a callback that
 * ends the program, and the tests watch it through a flag.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "users/accounts.h"
#include "users/loginflow.h"
#include "users/windows/tfmchgpw.h"
#include "users/windows/tfmlock.h"
#include "users/windows/tfmlogin.h"
#include "users/windows/tfmpwver.h"

namespace {
void type(QWidget &w, const char *name, const QString &text)
{
    if (auto *c = w.findChild<QComboBox *>(QLatin1String(name)))
        c->setEditText(text);
    else
        w.findChild<QLineEdit *>(QLatin1String(name))->setText(text);
}
QString textOf(QWidget &w, const char *name)
{
    if (auto *c = w.findChild<QComboBox *>(QLatin1String(name)))
        return c->currentText();
    return w.findChild<QLineEdit *>(QLatin1String(name))->text();
}
// The super user as handed to the verification window. Its number and staff name make up the label
// checked there.
const CurrentUser Super{QStringLiteral("qorvu"), QStringLiteral("超级管理员"), true};
} // namespace

class TestUserWindows : public QObject {
    Q_OBJECT
private slots:
    void loginSetsTheOutcome()
    {
        TestBook book;
        FakeDialogs dialogs;
        Tfmlogin w(&book.db(), dialogs);
        QCOMPARE(w.windowTitle(), QStringLiteral("用户验证"));
        QCOMPARE(w.outcomeText(), QStringLiteral("提示：请输入您的用户名和密码."));
        w.show();
        // A fresh book offers one number in the combo.
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cb_zybh"))->count(), 1);
        type(w, "cb_zybh", QStringLiteral("qorvu"));
        type(w, "edit_pw", QStringLiteral("qorvu"));
        w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        QVERIFY(!w.isVisible());
        QVERIFY(w.succeeded());
        // After a successful login the hint loses its trailing period, which is how a caller can
        // tell the outcome from the opening text.
        QCOMPARE(w.outcomeText(), QStringLiteral("提示：请输入您的用户名和密码"));
        QCOMPARE(w.user()->staffName, QStringLiteral("超级管理员"));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void wrongPasswordClearsBothFields()
    {
        TestBook book;
        FakeDialogs dialogs;
        Tfmlogin w(&book.db(), dialogs);
        w.show();
        type(w, "cb_zybh", QStringLiteral("qorvu"));
        type(w, "edit_pw", QStringLiteral("wrong"));
        // A wrong password shows the message and empties both the number and the password.
        w.submit();
        QVERIFY(w.isVisible());
        QCOMPARE(dialogs.lastMessage(),
                 QStringLiteral("职员编号或密码不正确 (请检查是否区分字母大小写或数字小键盘是否已开启)"));
        QCOMPARE(textOf(w, "cb_zybh"), QString());
        QCOMPARE(textOf(w, "edit_pw"), QString());
    }

    void threeFailuresCancel()
    {
        TestBook book;
        FakeDialogs dialogs;
        Tfmlogin w(&book.db(), dialogs);
        w.show();
        // Each failed submit counts toward the limit, whether the number is empty, the password is
        // empty or the password is wrong. The third closes the window as cancelled.
        w.submit(); // empty number
        type(w, "cb_zybh", QStringLiteral("qorvu"));
        w.submit(); // empty password
        QVERIFY(w.isVisible());
        type(w, "edit_pw", QStringLiteral("bad"));
        w.submit();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.succeeded());
        QCOMPARE(w.outcomeText(), LoginFlow::CancelledText);
        QCOMPARE(dialogs.messages.size(), 3);
        QCOMPARE(dialogs.messages.first(), QStringLiteral("职员编号不能为空"));
        QCOMPARE(dialogs.messages.at(1), QStringLiteral("密码不能为空"));
    }

    void escapeCancels()
    {
        TestBook book;
        FakeDialogs dialogs;
        Tfmlogin w(&book.db(), dialogs);
        w.show();
        // Escape cancels, leaving no user.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.succeeded());
        QVERIFY(!w.user());
    }

    void noDataModeAsksNothing()
    {
        FakeDialogs dialogs;
        // With no database, run() returns at once without a modal loop. It reports success with no
        // user and hides the login controls.
        Tfmlogin w(nullptr, dialogs);
        QVERIFY(w.run()); // no modal loop
        QVERIFY(w.noDataMode());
        QVERIFY(w.succeeded());
        QVERIFY(!w.user());
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->isHidden());
        QVERIFY(w.findChild<QComboBox *>(QStringLiteral("cb_zybh"))->isHidden());
    }

    void changePasswordWindow()
    {
        TestBook book;
        FakeDialogs dialogs;
        bool ended = false;
        Tfmchgpw w(book.db(), dialogs, QStringLiteral("qorvu"), [&] { ended = true; });
        QCOMPARE(w.windowTitle(), QStringLiteral("修改用户密码"));
        // The new password is capped at 12 characters.
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("edit_newpw"))->maxLength(), 12);
        w.show();
        type(w, "edit_oldpw", QStringLiteral("bad"));
        type(w, "edit_newpw", QStringLiteral("n1"));
        type(w, "edit_confirm", QStringLiteral("n1"));
        // A wrong old password shows its message and empties the new-password field.
        w.submit();
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("旧密码不正确"));
        QCOMPARE(textOf(w, "edit_newpw"), QString());
        type(w, "edit_oldpw", QStringLiteral("qorvu"));
        type(w, "edit_newpw", QStringLiteral("n1"));
        type(w, "edit_confirm", QStringLiteral("n1"));
        w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("密码修改完成"));
        QVERIFY(!w.isVisible());
        // The new password now authenticates, and the end callback was not called.
        QVERIFY(Accounts::authenticate(book.db(), QStringLiteral("qorvu"), QStringLiteral("n1")));
        QVERIFY(!ended);
    }

    void lostUserEndsTheProgram()
    {
        TestBook book;
        FakeDialogs dialogs;
        bool ended = false;
        // The number is not in the book, so submitting reports the user as lost and calls the end
        // callback.
        Tfmchgpw w(book.db(), dialogs, QStringLiteral("ghost"), [&] { ended = true; });
        w.show();
        type(w, "edit_oldpw", QStringLiteral("x"));
        w.submit();
        QVERIFY(ended);
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("找不到当前用户资料，用户丢失"));
    }

    void verificationWindow()
    {
        TestBook book;
        FakeDialogs dialogs;
        Tfmpwver w(book.db(), dialogs, Super);
        QCOMPARE(w.windowTitle(), QStringLiteral("用户密码验证"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl_user"))->text(),
                 QStringLiteral("qorvu-超级管理员"));
        w.show();
        type(w, "edit_pw", QStringLiteral("qorvu"));
        // The right password accepts the window without showing any message.
        w.submit();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void verificationCancelsAfterThreeFailures()
    {
        TestBook book;
        FakeDialogs dialogs;
        Tfmpwver w(book.db(), dialogs, Super);
        w.show();
        // Each wrong password empties the field and leaves the window open.
        for (int i = 0; i < 2; ++i) {
            type(w, "edit_pw", QStringLiteral("bad"));
            w.submit();
            QVERIFY(w.isVisible());
            QCOMPARE(textOf(w, "edit_pw"), QString());
        }
        // An empty submit counts as the third failure: the window closes Rejected after the
        // empty-password message.
        w.submit(); // empty
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("密码不能为空"));
    }

    void lockStaysUntilUnlocked()
    {
        TestBook book;
        FakeDialogs dialogs;
        bool ended = false;
        Tfmlock w(book.db(), dialogs, QStringLiteral("qorvu"), [&] { ended = true; });
        QCOMPARE(w.windowTitle(), QStringLiteral("锁定"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl_locked"))->text(),
                 QStringLiteral("软件已经锁定 (qorvu)"));
        w.show();
        // The lock window refuses close() and ignores Escape.
        QVERIFY(!w.close());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        type(w, "edit_pw", QStringLiteral("nope"));
        // A wrong password shows its message, empties the field and keeps the lock.
        QVERIFY(!w.unlock());
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("密码不正确"));
        QCOMPARE(textOf(w, "edit_pw"), QString());
        QVERIFY(w.isVisible());
        type(w, "edit_pw", QStringLiteral("qorvu"));
        // Return in the password field unlocks with the right password, hiding the window without
        // ending the program.
        QTest::keyClick(w.findChild<QLineEdit *>(QStringLiteral("edit_pw")), Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QVERIFY(w.isUnlocked());
        QVERIFY(!ended);
    }

    void lockExitEndsTheProgram()
    {
        TestBook book;
        FakeDialogs dialogs;
        bool ended = false;
        Tfmlock w(book.db(), dialogs, QStringLiteral("qorvu"), [&] { ended = true; });
        w.show();
        // The exit button is the only way shown to leave the lock, and it calls the end callback.
        w.findChild<QPushButton *>(QStringLiteral("btn_exit"))->click();
        QVERIFY(ended);
    }
};

QTEST_MAIN(TestUserWindows)
#include "tst_userwindows.moc"
