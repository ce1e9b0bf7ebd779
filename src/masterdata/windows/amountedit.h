#pragma once

#include <QLineEdit>

#include "store/money.h"

// A money field with at most two decimals. Without the focus it shows the
// amount with two decimals ("1500.50", "-20.00", "0.00"); typing is plain and
// a pasted "1,234.50" is taken as 1234.50. amountText() is the shortest text a
// voucher takes ("1500.5", "-20").
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget *parent = nullptr);

    Money amount() const;
    QString amountText() const;
    void setAmount(Money m);
    // Empty or unreadable text counts as 0.
    void setAmountText(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
