#include "uikit/typeddateedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include "store/dates.h"

TypedDateEdit::TypedDateEdit(QWidget *parent) : QDateEdit(parent) {}

void TypedDateEdit::keyPressEvent(QKeyEvent *event)
{
    // Over the whole text selected (Ctrl+A, a drag), a digit starts a new
    // date from the year on; the field by itself would put it into the
    // section it last stood in.
    const QString typed = event->text();
    QLineEdit *edit = lineEdit();
    if (typed.size() == 1 && typed[0].isDigit() && edit->hasSelectedText()
        && edit->selectedText().size() == edit->text().size()) {
        // Selected again from the start, as Home and Shift+End would.
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        QDateEdit::keyPressEvent(&home);
        QKeyEvent toEnd(QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier);
        QDateEdit::keyPressEvent(&toEnd);
    }
    QDateEdit::keyPressEvent(event);
}

QValidator::State TypedDateEdit::validate(QString &input, int &pos) const
{
    // Section by section first, so that typing over one part still works.
    QString sectioned = input;
    int sectionedPos = pos;
    const QValidator::State base = QDateEdit::validate(sectioned, sectionedPos);
    if (base == QValidator::Acceptable) {
        input = sectioned;
        pos = sectionedPos;
        return base;
    }
    const QDate typed = Dates::readTyped(input);
    if (typed.isValid())
        return typed >= minimumDate() && typed <= maximumDate() ? QValidator::Acceptable
                                                                : QValidator::Intermediate;
    if (base == QValidator::Intermediate) {
        input = sectioned;
        pos = sectionedPos;
        return base;
    }
    // On the way to a whole date: digits and at most two separators.
    static const QRegularExpression partial(QStringLiteral("^\\s*\\d{0,8}([-/.]\\d{0,2}){0,2}\\s*$"));
    return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

QDateTime TypedDateEdit::dateTimeFromText(const QString &text) const
{
    const QDate typed = Dates::readTyped(text);
    return typed.isValid() ? QDateTime(typed, QTime(0, 0)) : QDateEdit::dateTimeFromText(text);
}
