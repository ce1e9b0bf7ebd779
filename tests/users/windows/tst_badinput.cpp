/*
 * Feeds blank, quoted, SQL-like, bracketed, Chinese and 5000-character text into the login,
 * verification, lock, password change, staff member and department windows. Each test checks the
 * message the window shows through FakeDialogs and what ends up stored. The helper type fills an
 * editable combo box or a line edit by object name, and oddTexts supplies the rows shared by
 * several tests. Dialogs that would run modally go through answerName, which fills the name field
 * and clicks OK on the dialog it is handed.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "context/appcontext.h"
#include "support/bookcontext.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "users/accounts.h"
#include "users/staff.h"
#include "users/windows/tfmbm.h"
#include "users/windows/tfmbmlist.h"
#include "users/windows/tfmchgpw.h"
#include "users/windows/tfmlock.h"
#include "users/windows/tfmlogin.h"
#include "users/windows/tfmmember.h"
#include "users/windows/tfmpwver.h"

// What the login, password and staff windows do with malformed, odd or
// oversized typing.
namespace {

// Far longer than a field would normally hold, to see where text is cut and where it is refused.
const QString Long5000 = QString(5000, QChar(u'字'));
const QString Quotes = QStringLiteral("a\"b'c");
const CurrentUser Super{QStringLiteral("qorvu"), QStringLiteral("超级管理员"), true};

// Tries a combo box first, since a field such as the login's cb_zybh is an editable combo box;
// otherwise it fills the line edit of that name.
void type(QWidget &w, const char *name, const QString &text)
{
    if (auto *c = w.findChild<QComboBox *>(QLatin1String(name)))
        c->setEditText(text);
    else
        w.findChild<QLineEdit *>(QLatin1String(name))->setText(text);
}

void oddTexts()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("blanks") << "   ";
    QTest::newRow("quotes") << Quotes;
    QTest::newRow("sql") << "' or '1'='1";
    QTest::newRow("markers") << "【】";
    QTest::newRow("Chinese") << "超级管理员";
    QTest::newRow("long") << Long5000;
}

// Rejected is set before OK is clicked, so an Accepted result can only come from the dialog's own
// OK handling accepting the name.
ModalRunner answerName(QString name)
{
    return [=](QDialog &d) {
        d.findChild<QLineEdit *>("edit_bm")->setText(name);
        d.setResult(QDialog::Rejected);
        d.findChild<QPushButton *>("btn_ok")->click();
        return d.result();
    };
}

} // namespace

class TestUserBadInput : public QObject {
    Q_OBJECT
private slots:
    void loginRefusesOddTexts_data() { oddTexts(); }
    void loginRefusesOddTexts()
    {
        QFETCH(QString, text);
        TestBook book;
        FakeDialogs dialogs;
        Tfmlogin w(&book.db(), dialogs);
        w.show();
        // As the number with the right password, and as the password.
        type(w, "cb_zybh", text);
        type(w, "edit_pw", QStringLiteral("qorvu"));
        // Both submits here are refusals, and both must show the wrong-credentials message, even
        // for the SQL-like text.
        w.submit();
        type(w, "cb_zybh", QStringLiteral("qorvu"));
        type(w, "edit_pw", text);
        w.submit();
        QVERIFY(!w.succeeded());
        QCOMPARE(dialogs.messages.size(), 2);
        for (const QString &m : dialogs.messages)
            QVERIFY2(m.startsWith(QStringLiteral("职员编号或密码不正确")), qPrintable(m));
    }

    void verificationAndLockRefuseOddTexts_data() { oddTexts(); }
    void verificationAndLockRefuseOddTexts()
    {
        QFETCH(QString, text);
        TestBook book;
        FakeDialogs dialogs;
        Tfmpwver v(book.db(), dialogs, Super);
        v.show();
        type(v, "edit_pw", text);
        v.submit();
        // The verification window must not accept on any of the odd texts.
        QVERIFY(v.result() != QDialog::Accepted);
        QCOMPARE(dialogs.lastMessage(),
                 QStringLiteral("密码不正确 (请检查是否区分字母大小写或数字小键盘是否已开启)"));

        bool ended = false;
        // The callback records whether the lock window ended the session; a single wrong unlock
        // must not do that.
        Tfmlock l(book.db(), dialogs, QStringLiteral("qorvu"), [&] { ended = true; });
        l.show();
        type(l, "edit_pw", text);
        QVERIFY(!l.unlock());
        // The lock window's message is the short form, without the hint the verification window
        // adds.
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("密码不正确"));
        QVERIFY(!ended);
    }

    // The new password is held to twelve characters however it arrives; an
    // odd but short one works for the next login.
    void changePassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::newRow("quotes") << Quotes << Quotes;
        QTest::newRow("Chinese") << "密码"
                                 << "密码";
        QTest::newRow("blanks") << "  "
                                << "  ";
        QTest::newRow("long pasted") << Long5000 << Long5000.left(12);
    }
    void changePassword()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        TestBook book;
        FakeDialogs dialogs;
        Tfmchgpw w(book.db(), dialogs, QStringLiteral("qorvu"), [] {});
        w.show();
        type(w, "edit_oldpw", QStringLiteral("qorvu"));
        // Both fields get the same text through insert, as a paste would arrive.
        for (const char *name : {"edit_newpw", "edit_confirm"}) {
            auto *e = w.findChild<QLineEdit *>(QLatin1String(name));
            e->clear();
            e->insert(typed);
        }
        w.submit();
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("密码修改完成"));
        // The long paste is stored as its first twelve characters, and those twelve then log in.
        QVERIFY(Accounts::authenticate(book.db(), QStringLiteral("qorvu"), password));
    }

    // A character the digest's code page lacks must not make two passwords one.
    void passwordOutsideTheCodePage()
    {
        TestBook book;
        FakeDialogs dialogs;
        Tfmchgpw w(book.db(), dialogs, QStringLiteral("qorvu"), [] {});
        w.show();
        const QString odd = QStringLiteral("a\U0001F600");
        type(w, "edit_oldpw", QStringLiteral("qorvu"));
        type(w, "edit_newpw", odd);
        type(w, "edit_confirm", odd);
        w.submit();
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("密码修改完成"));
        QVERIFY(Accounts::authenticate(book.db(), QStringLiteral("qorvu"), odd));
        QVERIFY(!Accounts::authenticate(book.db(), QStringLiteral("qorvu"), QStringLiteral("a?")));
        QVERIFY(!Accounts::authenticate(book.db(), QStringLiteral("qorvu"), QStringLiteral("a??")));
    }

    // Rows give the typed name and number, the expected message (empty when accepted) and the
    // number the member holds after the field cuts it.
    void staffMember_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedNumber");
        QTest::newRow("blank name") << "   "
                                    << "00001"
                                    << "职员姓名和职员编号不能为空"
                                    << "";
        QTest::newRow("blank number") << "甲"
                                      << "   "
                                      << "职员姓名和职员编号不能为空"
                                      << "";
        QTest::newRow("the super user's number") << "甲"
                                                 << "qorvu"
                                                 << "职员编号 qorvu 已存在"
                                                 << "";
        // Seven digits are cut to the first five by the number field.
        QTest::newRow("long number cut") << "甲"
                                         << "1234567"
                                         << ""
                                         << "12345";
        // Quotes in the name and the number are kept as typed.
        QTest::newRow("quotes") << Quotes << "a'\"b"
                                << ""
                                << "a'\"b";
        QTest::newRow("long name") << Long5000 << "甲乙"
                                   << ""
                                   << "甲乙";
    }
    void staffMember()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(QString, storedNumber);
        BookContext fixture;
        FakeDialogs &dialogs = fixture.dialogs;
        AppContext &ctx = fixture.ctx;
        Tfmmember w(ctx);
        w.clear();
        auto *no = w.findChild<QLineEdit *>("edit_no");
        no->insert(number);
        type(w, "edit_name", name);
        type(w, "edit_phone", Long5000);
        // A department of only blanks must be stored as none and must not add a department.
        w.findChild<QComboBox *>("cb_bm")->setEditText(QStringLiteral("   "));
        w.setResult(QDialog::Rejected);
        w.findChild<QPushButton *>("btn_ok")->click();
        QCOMPARE(dialogs.lastMessage(), message);
        // The window accepts exactly when it showed no message.
        QCOMPARE(w.result() == QDialog::Accepted, message.isEmpty());
        if (!message.isEmpty())
            return;
        const StaffMember m = w.member();
        QCOMPARE(m.number, storedNumber);
        QCOMPARE(m.department, QString());
        StaffStore store(fixture.book.db());
        store.add(m);
        // The stored name equals the typed name trimmed, so the 5000-character name is kept whole.
        QCOMPARE(store.member(storedNumber).name, name.trimmed());
        QVERIFY(store.departments().isEmpty());
    }

    // Only the blank name is refused; quotes, 5000 characters and Chinese are all kept as typed.
    void departmentName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("blanks") << "   "
                                << "部门名称不能为空";
        QTest::newRow("quotes") << Quotes << "";
        QTest::newRow("long") << Long5000 << "";
        QTest::newRow("Chinese") << "财务部"
                                 << "";
    }
    void departmentName()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        BookContext fixture;
        FakeDialogs &dialogs = fixture.dialogs;
        AppContext &ctx = fixture.ctx;
        Tfmbm nameDialog;
        // The list window runs the given name dialog through whatever modal runner is set next.
        Tfmbmlist w(ctx, &nameDialog);
        w.refresh();
        w.setModalRunner(answerName(name));
        w.addDepartment();
        QCOMPARE(dialogs.lastMessage(), message);
        // An accepted name becomes the only department, and the list widget shows one row for each
        // department.
        const QStringList expected = message.isEmpty() ? QStringList{name} : QStringList{};
        QCOMPARE(StaffStore(fixture.book.db()).departments(), expected);
        auto *list = w.findChild<QListWidget *>("lv_bm");
        QCOMPARE(list->count(), int(expected.size()));
        if (expected.isEmpty())
            return;
        // Renaming the one department to blanks is refused and leaves the departments unchanged.
        list->setCurrentRow(0);
        w.setModalRunner(answerName(QStringLiteral("  ")));
        w.editDepartment();
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("部门名称不能为空"));
        QCOMPARE(StaffStore(fixture.book.db()).departments(), expected);
    }
};

QTEST_MAIN(TestUserBadInput)
#include "tst_badinput.moc"
