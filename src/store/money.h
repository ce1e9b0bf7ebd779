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
    static constexpr Money fromFen(std::int64_t fen) { return Money(fen); }
    // Nearest fen; half a fen rounds away from zero.
    static Money fromDouble(double value);
    // A plain decimal text ("12", "-3.5", "0.05", " 7.10 "). More than two
    // decimals are cut off, not rounded. Empty or malformed text gives nullopt.
    static std::optional<Money> parse(QStringView text);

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
    constexpr Money &operator+=(Money o) { fen_ += o.fen_; return *this; }
    constexpr Money &operator-=(Money o) { fen_ -= o.fen_; return *this; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(std::int64_t fen) : fen_(fen) {}
    std::int64_t fen_ = 0;
};
