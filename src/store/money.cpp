/*
 * Converts amounts between int64 fen and the doubles and texts the database holds. fromDouble()
 * and parse() refuse anything beyond MaxFen, so any value they produce is in range. The text forms
 * work on the magnitude and put the sign in front.
 */
#include "store/money.h"

#include <cmath>

#include "store/dberror.h"

Money Money::fromDouble(double value)
{
    const double fen = std::round(value * 100.0);
    // Compared as doubles first: llround of a value beyond int64 is undefined.
    if (!std::isfinite(fen) || std::fabs(fen) > double(MaxFen))
        throw DbError(QStringLiteral("amount out of range: %1").arg(value, 0, 'g', 17), DbError::Kind::Range);
    return Money(static_cast<std::int64_t>(fen));
}

bool Money::isOutOfRangeText(QStringView text)
{
    if (parse(text))
        return false;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && (!std::isfinite(v) || std::fabs(v) * 100.0 > double(MaxFen));
}

std::optional<Money> Money::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i) {
        // Allowing at most 15 whole digits keeps whole * 100 below the int64 limit before the
        // MaxFen test.
        if (++wholeDigits > 15)
            return std::nullopt;
        whole = whole * 10 + text[i].digitValue();
    }
    std::int64_t cents = 0;
    int fracDigits = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && text[i].isDigit(); ++i, ++fracDigits) {
            if (fracDigits < 2)
                cents = cents * 10 + text[i].digitValue();
        }
    }
    if (i != text.size() || (wholeDigits == 0 && fracDigits == 0))
        return std::nullopt;
    // One decimal means tenths: 3.5 reads as 350 fen, while 0.05 reads as 5.
    if (fracDigits == 1)
        cents *= 10;
    const std::int64_t fen = whole * 100 + cents;
    if (fen > MaxFen)
        return std::nullopt;
    return Money(negative ? -fen : fen);
}

namespace {
// Without negating: -INT64_MIN does not exist.
std::uint64_t magnitude(std::int64_t fen)
{
    return fen < 0 ? std::uint64_t(0) - std::uint64_t(fen) : std::uint64_t(fen);
}
} // namespace

QString Money::toShortText() const
{
    const std::uint64_t a = magnitude(fen_);
    QString s = QString::number(a / 100);
    const int c = static_cast<int>(a % 100);
    if (c != 0) {
        s += u'.';
        // Example: 2050 fen gives 20 with c = 50, written .5. 5 fen gives 0 with c = 5, written
        // .05.
        s += QChar(u'0' + c / 10);
        if (c % 10 != 0)
            s += QChar(u'0' + c % 10);
    }
    return fen_ < 0 ? u'-' + s : s;
}

QString Money::toTwoDecimals() const
{
    const std::uint64_t a = magnitude(fen_);
    QString s = QString::number(a / 100) + u'.' + QString::number(a % 100).rightJustified(2, u'0');
    return fen_ < 0 ? u'-' + s : s;
}
