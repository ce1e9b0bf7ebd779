/*
 * Puts entered text into plain form with Amounts::plainEntered, then checks it against the
 * pattern.
 */
#include "uikit/amountvalidator.h"

#include "common/amounts.h"

AmountValidator::AmountValidator(const QString &pattern, QObject *parent)
    : QRegularExpressionValidator(QRegularExpression(pattern), parent)
{
}

QValidator::State AmountValidator::validate(QString &input, int &pos) const
{
    const QString plain = Amounts::plainEntered(input);
    if (plain != input) {
        // The cursor moves back by the number of characters removed, never below 0; with one
        // separator removed, pos 5 becomes 4.
        pos = std::max(0, int(pos - (input.size() - plain.size())));
        input = plain;
    }
    return QRegularExpressionValidator::validate(input, pos);
}
