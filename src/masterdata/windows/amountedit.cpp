/*
 * Keeps a Money amount only as the line edit's text, and amount() parses that text again on every
 * call. Focus-in swaps in the short form, blank for zero, and selects it. Focus-out rewrites the
 * text with two decimals. setAmount picks between the two forms by whether the field has focus.
 */
#include "masterdata/windows/amountedit.h"

#include "common/amounts.h"
#include "uikit/amountvalidator.h"

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new AmountValidator(QStringLiteral(R"(-?\d{0,10}(\.\d{0,2})?)"), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAmount(Money());
}

Money AmountEdit::amount() const
{
    return Amounts::parseEntered(text()).value_or(Money());
}

QString AmountEdit::amountText() const
{
    return amount().toShortText();
}

void AmountEdit::setAmount(Money m)
{
    setText(hasFocus() ? m.toShortText() : m.toTwoDecimals());
}

void AmountEdit::setAmountText(const QString &text)
{
    setAmount(Money::parse(text).value_or(Money()));
}

void AmountEdit::focusInEvent(QFocusEvent *event)
{
    const Money m = amount();
    // A zero amount becomes an empty field, so typing starts from nothing instead of editing "0".
    setText(m.isZero() ? QString() : m.toShortText());
    QLineEdit::focusInEvent(event);
    selectAll();
}

void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    setText(amount().toTwoDecimals());
    QLineEdit::focusOutEvent(event);
}
