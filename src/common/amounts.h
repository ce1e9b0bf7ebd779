#pragma once

#include <QString>

#include "store/money.h"

namespace Amounts {
// Money in Chinese capitals ("壹拾贰圆零伍分"); 0 gives "零元".
QString capitals(Money amount);
// The two-decimal cut of an amount cell: the shortest text of the number with
// everything past two decimals dropped (12.349 -> 12.34, -1.239 -> -1.23).
double twoDecimalCut(double value);
// The same cut applied to typed text; returns the cut text.
QString twoDecimalCutText(const QString &text);
// The shortest decimal text of a double ("30", "20.5").
QString shortText(double value);
}
