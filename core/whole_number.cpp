#include "core/whole_number.h"

#include <algorithm>
#include <cstddef>

namespace core {

namespace {

// Exponents of up to this many digits are kept in the int64 scale, with room left for the
// digit count of any text that fits in memory; longer ones are kept as decimal text.
constexpr std::size_t kSmallExponentDigits = 17;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    bool Take(char c) {
        if (AtEnd() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // A line break or tab at either end is what a pasted spreadsheet cell brings; inside a
    // number none of them is a blank.
    void SkipBlanks() {
        while (Take(' ') || Take('\t') || Take('\r') || Take('\n')) {
        }
    }
    std::string_view TakeWhile(bool (*accept)(char)) {
        const std::size_t start = pos_;
        while (!AtEnd() && accept(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Thousands separators are accepted only where they group by three ("1,000", "32,736"); "10,00"
// might mean ten with a decimal comma, so it is not taken as a number.
std::optional<std::string> IntegerDigits(std::string_view part) {
    if (part.find(',') == std::string_view::npos) return std::string(part);
    std::string digits;
    std::size_t group = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = part.find(',', start);
        const std::string_view piece = part.substr(start, comma - start);
        const bool first = group == 0;
        if (piece.empty() || piece.size() > 3 || (!first && piece.size() != 3)) return std::nullopt;
        digits += piece;
        ++group;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return digits;
}

std::int64_t SmallValue(std::string_view digits) {
    std::int64_t value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// digits + offset for a number of more digits than any offset has; the result stays positive.
std::string AddToDecimal(std::string digits, std::int64_t offset) {
    const bool subtract = offset < 0;
    auto rest = static_cast<std::uint64_t>(subtract ? -(offset + 1) : offset) + (subtract ? 1 : 0);
    int carry = 0;
    for (auto it = digits.rbegin(); it != digits.rend() && (rest > 0 || carry != 0); ++it) {
        const int step = static_cast<int>(rest % 10) + carry;
        rest /= 10;
        int digit = (*it - '0') + (subtract ? -step : step);
        carry = 0;
        if (digit < 0) {
            digit += 10;
            carry = 1;
        } else if (digit > 9) {
            digit -= 10;
            carry = 1;
        }
        *it = static_cast<char>('0' + digit);
    }
    if (carry != 0) digits.insert(digits.begin(), '1');  // only when adding
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return digits;
}

// Adds one to a string of decimal digits; returns whether a new leading digit appeared.
bool Increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

}  // namespace

std::optional<WholeNumber> WholeNumber::FromNumericText(std::string_view text) {
    Scanner scan(text);
    scan.SkipBlanks();
    const bool negative = scan.Take('-');
    if (!negative) scan.Take('+');
    const auto integerPart =
        IntegerDigits(scan.TakeWhile([](char c) { return IsDigit(c) || c == ','; }));
    if (!integerPart) return std::nullopt;
    std::string_view fraction;
    if (scan.Take('.')) fraction = scan.TakeWhile(IsDigit);
    if (integerPart->empty() && fraction.empty()) return std::nullopt;
    std::int64_t exponent = 0;
    std::string_view hugeExponent;  // more digits than the scale can hold
    bool negativeExponent = false;
    if (scan.Take('e') || scan.Take('E')) {
        negativeExponent = scan.Take('-');
        if (!negativeExponent) scan.Take('+');
        std::string_view exponentDigits = scan.TakeWhile(IsDigit);
        if (exponentDigits.empty()) return std::nullopt;
        exponentDigits.remove_prefix(
            std::min(exponentDigits.find_first_not_of('0'), exponentDigits.size()));
        if (exponentDigits.size() <= kSmallExponentDigits) {
            exponent = SmallValue(exponentDigits);
            if (negativeExponent) exponent = -exponent;
        } else {
            hugeExponent = exponentDigits;
        }
    }
    scan.SkipBlanks();
    if (!scan.AtEnd()) return std::nullopt;

    // Normalise to 0.digits * 10^scale.
    std::string digits = *integerPart;
    digits += fraction;
    auto scale = static_cast<std::int64_t>(integerPart->size());
    const std::size_t leadingZeros = std::min(digits.find_first_not_of('0'), digits.size());
    digits.erase(0, leadingZeros);
    scale -= static_cast<std::int64_t>(leadingZeros);
    digits.erase(digits.find_last_not_of('0') + 1);

    WholeNumber whole;
    if (!hugeExponent.empty()) {
        // So far below one that it rounds to zero, or so large that no rounding is left to do.
        if (negativeExponent || digits.empty()) return whole;
        whole.negative_ = negative;
        whole.digits_ = std::move(digits);
        whole.hugeScale_ = AddToDecimal(std::string(hugeExponent), scale);
        return whole;
    }
    scale += exponent;

    // Round to a whole number, ties to even.
    if (digits.empty() || scale < 0) return whole;
    if (scale < static_cast<std::int64_t>(digits.size())) {
        const auto integerCount = static_cast<std::size_t>(scale);
        const std::string_view rest = std::string_view(digits).substr(integerCount);
        std::string kept = digits.substr(0, integerCount);
        const bool odd = !kept.empty() && (kept.back() - '0') % 2 == 1;
        const bool roundUp = rest[0] > '5' || (rest[0] == '5' && (rest.size() > 1 || odd));
        if (roundUp && Increment(kept)) ++scale;
        kept.erase(kept.find_last_not_of('0') + 1);
        digits = std::move(kept);
        if (digits.empty()) return whole;
    }
    whole.negative_ = negative;
    whole.digits_ = std::move(digits);
    whole.scale_ = scale;
    return whole;
}

WholeNumber WholeNumber::FromInt(std::int64_t value) {
    // Every int64 is a decimal text this class reads exactly.
    return *FromNumericText(std::to_string(value));
}

std::optional<std::int16_t> WholeNumber::ToInt16() const {
    const std::optional<std::int64_t> value = ToInt64();
    if (!value || *value < INT16_MIN || *value > INT16_MAX) return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

std::optional<std::int64_t> WholeNumber::ToInt64() const {
    // 18 digits always fit; beyond that only the few values near the limits would.
    if (!hugeScale_.empty() || scale_ > 18) return std::nullopt;
    std::int64_t magnitude = 0;
    for (std::int64_t i = 0; i < scale_; ++i) {
        const auto index = static_cast<std::size_t>(i);
        magnitude = magnitude * 10 + (index < digits_.size() ? digits_[index] - '0' : 0);
    }
    return negative_ ? -magnitude : magnitude;
}

std::strong_ordering operator<=>(const WholeNumber& a, const WholeNumber& b) {
    const auto sign = [](const WholeNumber& w) {
        return w.digits_.empty() ? 0 : w.negative_ ? -1 : 1;
    };
    if (const auto bySign = sign(a) <=> sign(b); bySign != 0) return bySign;
    // Same sign: compare magnitudes, then flip for negatives. Without trailing zeros, plain text
    // order of the digits orders equal scales.
    // A scale kept as text is larger than any kept as a number.
    auto magnitude = a.hugeScale_.size() <=> b.hugeScale_.size();
    if (magnitude == 0) magnitude = a.hugeScale_.compare(b.hugeScale_) <=> 0;
    if (magnitude == 0) magnitude = a.scale_ <=> b.scale_;
    if (magnitude == 0) magnitude = a.digits_.compare(b.digits_) <=> 0;
    return a.negative_ ? 0 <=> magnitude : magnitude;
}

}  // namespace core
