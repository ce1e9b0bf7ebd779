#pragma once

#include <QRegularExpressionValidator>

// The validator of amount entry fields: plain typing as the pattern allows,
// and a pasted amount with thousands separators taken as its plain number.
class AmountValidator : public QRegularExpressionValidator {
public:
    AmountValidator(const QString &pattern, QObject *parent);
    State validate(QString &input, int &pos) const override;
};
