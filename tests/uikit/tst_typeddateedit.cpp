/*
 * Checks the report date field from ReportWidgets::dateField and the parser Dates::readTyped. The
 * field must take a whole date typed over selected text in several separator styles. It must keep
 * its earlier date when the text is not a full date, and still allow typing section by section and
 * stepping with the arrow keys. Each GUI case shows the parent and focuses the field first, since
 * the key clicks go to the focused widget.
 */
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include "store/dates.h"
#include "uikit/reportwidgets.h"

// A report's date field takes a date typed over its whole text, as people
// type and paste dates, and still steps and types section by section.
class TestTypedDateEdit : public QObject {
    Q_OBJECT
private slots:
    void typedOverTheWholeText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        // Rows that must not parse expect this date, set before typing, to survive unchanged.
        const QDate unchanged(2026, 12, 13);
        QTest::newRow("two-digit month and day") << "2026-11-25" << QDate(2026, 11, 25);
        QTest::newRow("short") << "2026-3-5" << QDate(2026, 3, 5);
        QTest::newRow("leading zeros") << "2026-03-05" << QDate(2026, 3, 5);
        QTest::newRow("slashes") << "2026/3/5" << QDate(2026, 3, 5);
        QTest::newRow("dots") << "2026.3.5" << QDate(2026, 3, 5);
        QTest::newRow("eight digits") << "20260305" << QDate(2026, 3, 5);
        QTest::newRow("letters") << "abc" << unchanged;
        // A year and month alone is not a full date, so the field keeps its earlier value.
        QTest::newRow("half a date") << "2026-3" << unchanged;
    }
    void typedOverTheWholeText()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        // Selected by Ctrl+A, selected and erased, selected by the program.
        for (const int way : {0, 1, 2}) {
            // A fresh parent and field for each way, so text typed in one way cannot carry over
            // into the next.
            QWidget parent;
            QDateEdit *field = ReportWidgets::dateField(&parent, "date_start");
            field->setDate(QDate(2026, 12, 13));
            parent.show();
            field->setFocus();
            if (way == 0) {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            } else {
                field->findChild<QLineEdit *>()->selectAll();
                // Way 1 erases the selection before typing; way 2 types straight over the
                // selection the program made.
                if (way == 1)
                    QTest::keyClick(field, Qt::Key_Backspace);
            }
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Enter);
            // Both the date and the shown text are compared, so a refused entry must also put the
            // formatted old date back in the text.
            QCOMPARE(field->date(), date);
            QCOMPARE(field->text(), Dates::toText(date));
        }
    }

    void sectionsStillWork()
    {
        QWidget parent;
        QDateEdit *field = ReportWidgets::dateField(&parent, "date_start");
        field->setDate(QDate(2026, 12, 13));
        parent.show();
        field->setFocus();
        // Clicking near the left edge places the cursor in the first section rather than selecting
        // the whole text, so typing goes section by section.
        QTest::mouseClick(field->findChild<QLineEdit *>(), Qt::LeftButton, {}, QPoint(3, 5));
        QTest::keyClicks(field, "2026-11-25");
        // Tab leaves the field, which commits the typed date.
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(field->date(), QDate(2026, 11, 25));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Up); // the section the cursor is in
        // Only a change is required, not which section moved.
        QVERIFY(field->date() != QDate(2026, 11, 25));
    }

    void typedDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("stored") << " 2026-3-5 " << QDate(2026, 3, 5);
        QTest::newRow("compact") << "20261231" << QDate(2026, 12, 31);
        // Eight digits naming no real day give an invalid date, not a rolled-over one.
        QTest::newRow("compact, no such day") << "20260230" << QDate();
        QTest::newRow("nine digits") << "202603051" << QDate();
        // The sign is not a digit, so this eight-character text is not read as a compact date.
        QTest::newRow("signed") << "+2026030" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void typedDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(Dates::readTyped(text), date);
    }
};

QTEST_MAIN(TestTypedDateEdit)
#include "tst_typeddateedit.moc"
