#pragma once

#include <QRandomGenerator>
#include <QString>

// Generated numbers and folder names never hold a 9: each digit is drawn
// from 0 to 8.
inline QString randomDigitsWithoutNine(QRandomGenerator &random, int count)
{
    QString digits;
    digits.reserve(count);
    for (int i = 0; i < count; ++i)
        digits += QChar(u'0' + random.bounded(9));
    return digits;
}
