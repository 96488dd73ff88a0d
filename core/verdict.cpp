#include "core/verdict.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace core {

std::string_view VerdictName(Verdict verdict) {
    return verdict == Verdict::kAccept ? "accept" : "reject";
}

std::optional<Verdict> VerdictNamed(std::string_view name) {
    for (const Verdict verdict : kVerdicts) {
        if (VerdictName(verdict) == name) return verdict;
    }
    return std::nullopt;
}

std::optional<Verdict> VerdictOf(int nonconforming, int acceptance, int rejection) {
    if (nonconforming <= acceptance) return Verdict::kAccept;
    if (nonconforming >= rejection) return Verdict::kReject;
    return std::nullopt;
}

namespace {

// Each character of UTF-8 `text` in turn, or false at the first byte that is not UTF-8.
template <typename Visit>
bool EachCharacter(std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80           ? 1
                           : (byte >> 5) == 0x6  ? 2
                           : (byte >> 4) == 0xE  ? 3
                           : (byte >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return false;
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;  // overlong, beyond Unicode, or a surrogate
        }
        visit(code);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace

std::string TrimmedText(std::string_view text) {
    const auto blankAt = [&](std::size_t at, bool fromEnd) -> std::size_t {
        const std::string_view ideographic = "\xE3\x80\x80";
        const std::string_view rest = fromEnd ? text.substr(0, at) : text.substr(at);
        if (fromEnd ? rest.ends_with(ideographic) : rest.starts_with(ideographic)) return 3;
        if (rest.empty()) return 0;
        const char c = fromEnd ? rest.back() : rest.front();
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ? 1 : 0;
    };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end) {
        const std::size_t blank = blankAt(begin, false);
        if (blank == 0) break;
        begin += blank;
    }
    while (end > begin) {
        const std::size_t blank = blankAt(end, true);
        if (blank == 0) break;
        end -= blank;
    }
    return std::string(text.substr(begin, end - begin));
}

std::optional<std::string> TextRefusal(std::string_view field, std::string_view text) {
    int characters = 0;
    bool control = false;
    const bool utf8 = EachCharacter(text, [&](char32_t code) {
        ++characters;
        control = control || code < 0x20 || (code >= 0x7F && code <= 0x9F);
    });
    const std::string name(field);
    if (!utf8) return name + "の文字が正しくありません（UTF-8 ではありません）";
    if (control) return name + "に改行やタブなどの制御文字は使えません";
    if (characters > kMaxTextLength) {
        return name + "は " + std::to_string(kMaxTextLength) + " 文字までです（" +
               std::to_string(characters) + " 文字あります）";
    }
    return std::nullopt;
}

namespace {

// Characters that are not seen but change what is: the controls of bidirectional text (which turn
// 佐藤 into 藤佐 on a printed sheet), joiners, invisible operators and tags (Unicode's format
// characters, Cf), and the line and paragraph separators.
bool IsInvisibleFormat(char32_t code) {
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    return std::any_of(std::begin(kRanges), std::end(kRanges), [code](const auto& range) {
        return code >= range.first && code <= range.second;
    });
}

}  // namespace

std::optional<std::string> KeepText(std::string_view field, std::string& text) {
    text = TrimmedText(text);
    if (std::optional<std::string> refusal = TextRefusal(field, text)) return refusal;
    bool invisible = false;
    EachCharacter(text, [&](char32_t code) { invisible = invisible || IsInvisibleFormat(code); });
    if (invisible) {
        return std::string(field) +
               "に文字の向きを変える制御文字や見えない書式文字（U+202E など）は使えません";
    }
    return std::nullopt;
}

}  // namespace core
