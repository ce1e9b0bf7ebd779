/*
 * Tests the date-setting dialog with a recording clock and fake dialogs: an unchanged date closes
 * without writing the clock, a changed date writes it once with zero milliseconds, an invalid date
 * keeps the dialog open whichever way it is left, and the year, month and day labels follow the
 * text field. Each test builds its own Tfmsetdate from the dialogs, an optional clock and a fixed
 * today.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "maintenance/windows/tfmsetdate.h"
#include "common/clock.h"
#include "support/fakedialogs.h"

namespace {
// Records each requested local time instead of setting the system clock.
class FakeClock : public ClockSetter {
public:
    bool setLocalTime(const QDateTime &local) override
    {
        calls << local;
        return true;
    }
    QList<QDateTime> calls;
};
// Fixed today, so the field's starting text and the month label are known in advance.
const QDate Today(2026, 12, 12);
} // namespace

class TestSetDate : public QObject {
    Q_OBJECT
private slots:
    void unchangedDateLeavesTheClock()
    {
        FakeDialogs dialogs;
        FakeClock clock;
        Tfmsetdate w(dialogs, &clock, Today);
        QCOMPARE(w.windowTitle(), QStringLiteral("日期设置"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("edit_date"))->text(), QStringLiteral("2026-12-12"));
        w.show();
        // The field still holds today's date, so OK closes the dialog without writing the clock.
        w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        QVERIFY(!w.isVisible());
        QVERIFY(clock.calls.isEmpty());
        QVERIFY(!w.clockWritten());
        QVERIFY(dialogs.messages.isEmpty());
    }

    void changedDateSetsTheClock()
    {
        FakeDialogs dialogs;
        FakeClock clock;
        Tfmsetdate w(dialogs, &clock, Today);
        w.show();
        w.findChild<QLineEdit *>(QStringLiteral("edit_date"))->setText(QStringLiteral("2026-12-10"));
        // tryClose returns true because the date parses, and it writes the clock once.
        QVERIFY(w.tryClose());
        QCOMPARE(clock.calls.size(), 1);
        QCOMPARE(clock.calls.first().date(), QDate(2026, 12, 10));
        // Only the milliseconds of the time part are compared; they must be zero.
        QCOMPARE(clock.calls.first().time().msec(), 0);
    }

    // Both ways of leaving, the OK button and reject as Escape triggers it, face the same invalid
    // text.
    void invalidDateIsRefused_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("ok button") << false;
        QTest::newRow("escape") << true;
    }
    void invalidDateIsRefused()
    {
        QFETCH(bool, escape);
        FakeDialogs dialogs;
        FakeClock clock;
        Tfmsetdate w(dialogs, &clock, Today);
        w.show();
        // Month 13 and day 40 keep the text from parsing as a date.
        w.findChild<QLineEdit *>(QStringLiteral("edit_date"))->setText(QStringLiteral("2026-13-40"));
        if (escape)
            w.reject();
        else
            w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        QVERIFY(w.isVisible());
        // close() refuses as well; together with the first attempt that makes exactly two
        // warnings.
        QVERIFY(!w.close());
        QCOMPARE(dialogs.messages, (QStringList{"日期格式不正确。", "日期格式不正确。"}));
        QVERIFY(clock.calls.isEmpty());
    }

    void panelFollowsTheField()
    {
        FakeDialogs dialogs;
        // No clock is passed; only the labels are exercised.
        Tfmsetdate w(dialogs, nullptr, Today);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl_month"))->text(), QStringLiteral("十二月"));
        auto *edit = w.findChild<QLineEdit *>(QStringLiteral("edit_date"));
        // Single-digit month and day are accepted.
        edit->setText(QStringLiteral("2027-2-3"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl_year"))->text(), QStringLiteral("2027"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl_month"))->text(), QStringLiteral("二月"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl_day"))->text(), QStringLiteral("3"));
        // An incomplete date leaves the labels at the last valid value.
        edit->setText(QStringLiteral("2027-2-"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl_day"))->text(), QStringLiteral("3"));
    }
};

QTEST_MAIN(TestSetDate)
#include "tst_setdate.moc"
