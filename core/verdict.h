#pragma once

// The lot's verdict and the texts that name a lot. The verdict is computed from the count of
// nonconforming items and the plan, never typed, so that a count and its verdict cannot disagree.

#include <optional>
#include <string>
#include <string_view>

namespace core {

enum class Verdict { kAccept, kReject };
inline constexpr Verdict kVerdicts[] = {Verdict::kAccept, Verdict::kReject};
std::string_view VerdictName(Verdict verdict);  // "accept", "reject"
std::optional<Verdict> VerdictNamed(std::string_view name);

// Accept with at most Ac nonconforming items, reject from Re on; nothing between the two, which a
// single sampling plan (Re = Ac + 1) never leaves.
std::optional<Verdict> VerdictOf(int nonconforming, int acceptance, int rejection);

inline constexpr int kMaxTextLength = 100;  // characters, in any script

// A lot's text (品目, ロット番号, 検査者, and a result's 訂正理由 and 備考) as it is kept: trimmed
// of blanks, ideographic ones too.
std::string TrimmedText(std::string_view text);
// Why `text` cannot be kept as the field `field`, in Japanese naming the field; nothing when it
// can: valid UTF-8 of at most 100 characters, none of them a control character.
std::optional<std::string> TextRefusal(std::string_view field, std::string_view text);
// Both, as every field a person fills takes them: `text` trimmed in place, then why it cannot be
// kept, or nothing; a new text may hold no invisible format character either (the controls of
// bidirectional text among them), though an entry an earlier version kept with one stands.
std::optional<std::string> KeepText(std::string_view field, std::string& text);

}  // namespace core
