/*
 * Feeds the set-date window, the name-and-remark dialog and the quick search malformed, odd and
 * 5000-character input, and checks that each refuses it or finds nothing. The date tests give the
 * window a recording clock, so a refused date must leave the window open, show exactly one
 * message, and never set the time. The dialog tests read refusals from FakeDialogs and check that
 * the remark survives unchanged. The search tests run on a fresh TestBook.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "maintenance/windows/tfmsetdate.h"
#include "common/clock.h"
#include "home/quicksearch.h"
#include "uikit/tfm2input.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"

// What the shell's small windows and the quick search do with malformed, odd
// or oversized typing.
namespace {
// Records each requested time instead of changing the system clock, and always reports success.
class FakeClock : public ClockSetter {
public:
    bool setLocalTime(const QDateTime &local) override
    {
        calls << local;
        return true;
    }
    QList<QDateTime> calls;
};

// Five thousand copies of one character, used as oversized input.
const QString Long5000 = QString(5000, QChar(u'长'));

// Shared rows for the date and search tests; setDateRefuses_data appends its own rows after these.
void oddTexts()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("blanks") << "   ";
    QTest::newRow("quotes") << "a\"b'c";
    QTest::newRow("sql") << "' or '1'='1";
    QTest::newRow("markers") << "【甲】";
    QTest::newRow("Chinese") << "二〇二六年十二月";
    QTest::newRow("long") << Long5000;
}
} // namespace

class TestShellBadInput : public QObject {
    Q_OBJECT
private slots:
    void setDateRefuses_data()
    {
        oddTexts();
        QTest::newRow("empty") << "";
        // Each of these rows is shaped like a date but names no valid one: month 13, 30 February,
        // a year with more than four digits, and a leading minus sign.
        QTest::newRow("month 13") << "2026-13-1";
        QTest::newRow("30 February") << "2026-2-30";
        QTest::newRow("five-digit year") << "99999-1-1";
        QTest::newRow("negative") << "-2026-1-1";
    }
    void setDateRefuses()
    {
        QFETCH(QString, text);
        FakeDialogs dialogs;
        FakeClock clock;
        Tfmsetdate w(dialogs, &clock, QDate(2026, 12, 12));
        w.show();
        w.findChild<QLineEdit *>(QStringLiteral("edit_date"))->setText(text);
        w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        // After a refusal the window must stay visible, show exactly one message, and leave the
        // clock untouched.
        QVERIFY(w.isVisible());
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("日期格式不正确。")});
        QVERIFY(clock.calls.isEmpty());
        // Closing by the frame is held back the same way.
        QVERIFY(!w.close());
        // Neither the button nor the frame close reached the clock.
        QVERIFY(clock.calls.isEmpty());
    }

    void setDateTakesPaddedDate()
    {
        FakeDialogs dialogs;
        FakeClock clock;
        Tfmsetdate w(dialogs, &clock, QDate(2026, 12, 12));
        w.show();
        // Surrounding blanks are trimmed before the date is parsed, so " 2026-12-10 " sets the
        // clock once, to 10 December.
        w.findChild<QLineEdit *>(QStringLiteral("edit_date"))->setText(QStringLiteral(" 2026-12-10 "));
        QVERIFY(w.tryClose());
        QCOMPARE(clock.calls.size(), 1);
        QCOMPARE(clock.calls.first().date(), QDate(2026, 12, 10));
    }

    void nameAndRemarkDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // Names with marker characters or grid separators are refused; quotes and very long text
        // pass.
        QTest::newRow("markers") << "甲【" << false;
        QTest::newRow("closing marker") << "】" << false;
        QTest::newRow("grid separator up") << "甲↑" << false;
        QTest::newRow("grid separator down") << "↓乙" << false;
        QTest::newRow("quotes") << "a\"b'c" << true;
        QTest::newRow("long") << Long5000 << true;
        QTest::newRow("Chinese") << "办公费" << true;
    }
    void nameAndRemarkDialog()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        FakeDialogs dialogs;
        Tfm2input w(dialogs);
        w.show();
        // The remark is 5000 characters in every row and must come back unchanged whether or not
        // the name is accepted.
        w.setValues(name, Long5000);
        w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        QCOMPARE(w.result() == QDialog::Accepted, accepted);
        // A refused name leaves the dialog open; an accepted one closes it.
        QCOMPARE(w.isVisible(), !accepted);
        QCOMPARE(dialogs.messages,
                 accepted ? QStringList{} : QStringList{QStringLiteral("请不要使用特殊的字符")});
        QCOMPARE(w.remark(), Long5000);
    }

    void quickSearchFindsNothing_data() { oddTexts(); }
    void quickSearchFindsNothing()
    {
        QFETCH(QString, text);
        TestBook book;
        // A group row holds "-" as its code and must never be found.
        const QuickSearch::VoucherResult v = QuickSearch::findVoucher(book.db(), text);
        QCOMPARE(v.outcome, QuickSearch::Outcome::NotFound);
        QCOMPARE(v.message, QuickSearch::VoucherNotFound);
        const QuickSearch::PartnerResult p = QuickSearch::findPartner(book.db(), text);
        QCOMPARE(p.outcome, QuickSearch::Outcome::NotFound);
        QCOMPARE(p.message, QuickSearch::PartnerNotFound);
        // The dash is checked on its own because it is not among the shared rows.
        QCOMPARE(QuickSearch::findPartner(book.db(), QStringLiteral("-")).outcome,
                 QuickSearch::Outcome::NotFound);
    }
};

QTEST_MAIN(TestShellBadInput)
#include "tst_badinput.moc"
