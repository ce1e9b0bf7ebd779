/*
 * Turns a quick-search outcome into feedback at its field: a tooltip hint, a message, or true when
 * found.
 */
#include "app/searchfeedback.h"

#include <QLineEdit>
#include <QToolTip>

#include "common/dialogs.h"

bool showSearchOutcome(QLineEdit *field, Dialogs &dialogs, QuickSearch::Outcome outcome, const QString &hint,
                       const QString &message)
{
    switch (outcome) {
    case QuickSearch::Outcome::EmptyField:
        field->setFocus();
        // The point (0, height) is the field's lower-left corner, so the hint appears just below
        // the field.
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), hint, field);
        return false;
    case QuickSearch::Outcome::NotFound:
        QToolTip::hideText();
        dialogs.message(message);
        return false;
    case QuickSearch::Outcome::Found: QToolTip::hideText(); return true;
    }
    // Reached only for a value outside the enum.
    return false;
}
