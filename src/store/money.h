#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

// An amount of money in whole fen. Sums and comparisons are exact; doubles and
// texts appear only where amounts cross into or out of the database or a cell.
class Money {
public:
    constexpr Money() = default;
    // Amounts live in REAL columns: 15 significant digits come back exactly,
    // so no amount may have more whole digits than 13.
    static constexpr std::int64_t MaxFen = 999'999'999'999'999;
    static constexpr bool inRange(std::int64_t fen) { return fen >= -MaxFen && fen <= MaxFen; }

    static constexpr Money fromFen(std::int64_t fen) { return Money(fen); }
    // Nearest fen of a stored value; half a fen rounds away from zero. A value
    // that is not finite or lies beyond MaxFen throws DbError (Kind::Range).
    static Money fromDouble(double value);
    // A plain decimal text ("12", "-3.5", "0.05", " 7.10 "). More than two
    // decimals are cut off, not rounded. Empty or malformed text, or an amount
    // beyond MaxFen, gives nullopt.
    static std::optional<Money> parse(QStringView text);
    // Whether text is a well-formed number too large for a book; a stored
    // text like that is an error, not an empty value.
    static bool isOutOfRangeText(QStringView text);

    constexpr std::int64_t fen() const { return fen_; }
    double toDouble() const { return static_cast<double>(fen_) / 100.0; }
    constexpr bool isZero() const { return fen_ == 0; }
    constexpr bool isNegative() const { return fen_ < 0; }
    constexpr Money abs() const { return Money(fen_ < 0 ? -fen_ : fen_); }

    // Shortest decimal text: "30", "20.5", "0.05", "-20".
    QString toShortText() const;
    // Exactly two decimals: "30.00", "-0.50".
    QString toTwoDecimals() const;

    constexpr Money operator-() const { return Money(-fen_); }
    constexpr Money operator+(Money o) const { return Money(fen_ + o.fen_); }
    constexpr Money operator-(Money o) const { return Money(fen_ - o.fen_); }
    constexpr Money &operator+=(Money o)
    {
        fen_ += o.fen_;
        return *this;
    }
    constexpr Money &operator-=(Money o)
    {
        fen_ -= o.fen_;
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(std::int64_t fen) : fen_(fen) {}
    std::int64_t fen_ = 0;
};
