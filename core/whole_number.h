#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// An entered value rounded to a whole number, kept exact at any size so that texts far outside
// 16 bits ("1e400", a thousand digits, an exponent of a thousand digits) still compare by their
// value and never overflow.
class WholeNumber final {
public:
    // Recognises numeric text: optional blanks (spaces, tabs, line breaks) around it, an optional
    // sign, digits with optional thousands separators, an optional decimal point with more digits,
    // an optional exponent. Rounds to the nearest whole number, ties to the even neighbour. Not
    // numeric: nullopt.
    static std::optional<WholeNumber> FromNumericText(std::string_view text);
    static WholeNumber FromInt(std::int64_t value);

    // The value when it fits a signed 16-bit integer, or 64-bit one.
    std::optional<std::int16_t> ToInt16() const;
    std::optional<std::int64_t> ToInt64() const;

    friend std::strong_ordering operator<=>(const WholeNumber& a, const WholeNumber& b);
    friend bool operator==(const WholeNumber& a, const WholeNumber& b) = default;

private:
    // value = (negative ? -1 : 1) * 0.digits * 10^scale; zero has no digits and scale 0. A scale
    // beyond what int64 holds is kept in decimal digits in hugeScale_, and scale_ is then 0.
    bool negative_ = false;
    std::string digits_;  // significant digits: no leading and no trailing zeros
    std::int64_t scale_ = 0;
    std::string hugeScale_;
};

}  // namespace core
