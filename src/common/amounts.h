#pragma once

#include <QString>
#include <QStringView>
#include <optional>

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

// How an amount is shown to a person (lists, reports, prints, PDFs, the home
// overview): two decimals and thousands separators, "-1,234,567.80". Stored
// texts keep their own form; only the display goes through here.
QString display(Money amount);
// A stored or plain amount text shown as display(); text that is not an
// amount (empty, a label) comes back unchanged.
QString displayText(const QString &text);
// Typed or pasted text: a plain number, or one with well-placed thousands
// separators ("1,234.50"). nullopt for anything else.
std::optional<Money> parseEntered(QStringView text);
// A pasted amount with separators as the plain text an entry field holds
// ("1,234.50" -> "1234.50"); any other text unchanged.
QString plainEntered(const QString &text);
} // namespace Amounts
