#include "uikit/typeddateedit.h"

#include <QRegularExpression>

#include "store/dates.h"

TypedDateEdit::TypedDateEdit(QWidget *parent) : QDateEdit(parent) {}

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
