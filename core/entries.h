#pragma once

// Turns the two entered texts into the lot size N and the sample count n of a run, or into the
// rejection that tells the user why the run cannot start. Texts are UTF-8 of any content.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace core {

inline constexpr std::int16_t kMaxLotSize = 32736;
inline constexpr std::int16_t kMaxSampleCount = 1000;

struct Entries {
    std::int16_t lotSize;      // N
    std::int16_t sampleCount;  // n
    friend bool operator==(const Entries&, const Entries&) = default;
};

enum class Rejection {
    kNotNumeric,         // either text is not a number
    kNotPositive,        // N or n rounds to zero or less
    kSampleNotBelowLot,  // n >= N
    kAboveLimits,        // N > 32736 or n > 1000
};

struct RejectionBox {
    std::string_view message;
    std::string_view title;
};
RejectionBox BoxOf(Rejection rejection);

struct EntryCheck {
    std::string narrowedLotSize;
    std::string narrowedSampleCount;
    std::variant<Entries, Rejection> outcome;
};

// Full-width forms U+FF01..U+FF5E become ASCII and the ideographic space a blank; everything else,
// invalid UTF-8 included, is kept byte for byte. Half-width katakana are left alone: only digits,
// signs, point, comma and blanks matter to the numeric test, and kana never make a number.
std::string Narrow(std::string_view text);

// Pure: the caller stores the narrowed texts and shows the rejection's box.
EntryCheck CheckEntries(std::string_view lotSizeText, std::string_view sampleCountText);

}  // namespace core
