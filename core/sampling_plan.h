#pragma once

// How many to draw, from the sampling standard for inspection by attributes (ISO 2859-1, the same
// tables as JIS Z 9015-1): the sample-size code letter from the lot size and the inspection level
// (Table I), and for single sampling the plan of an AQL under normal (Table II-A), tightened
// (Table II-B) or reduced (Table II-C) inspection, following the table's arrows to the letter
// whose plan is used.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace core {

enum class InspectionLevel { kS1, kS2, kS3, kS4, kI, kII, kIII };

// "S-1" .. "S-4", "I", "II", "III", in either case: "ii" is II.
std::optional<InspectionLevel> LevelOf(std::string_view text);
std::string_view LevelText(InspectionLevel level);

// The AQL columns of Table II-A, in percent nonconforming.
inline constexpr int kAqlColumns = 12;
std::string_view AqlText(int column);  // "0.065", ..., "1.0", ..., "10"
// The column of an AQL written as a number: "1", "1.0" and "1.00" are the same column.
std::optional<int> AqlColumnOf(std::string_view text);

// なみ検査, きつい検査, ゆるい検査.
enum class Severity { kNormal, kTightened, kReduced };
inline constexpr Severity kSeverities[] = {Severity::kNormal, Severity::kTightened,
                                           Severity::kReduced};
std::string_view SeverityName(Severity severity);  // "normal", "tightened", "reduced"
std::optional<Severity> SeverityNamed(std::string_view name);

struct SamplingPlan {
    char codeLetter;  // from Table I
    char letterUsed;  // after the arrows; the code letter without an AQL
    int sampleSize;   // of the letter used
    // Accept with at most `acceptance` nonconforming items, reject from `rejection` on; only
    // with an AQL.
    std::optional<int> acceptance;
    std::optional<int> rejection;
    bool fullInspection;  // the sample size reaches the lot size: inspect every item
};

struct NoPlan {
    char codeLetter;
    std::string reason;  // in Japanese
};

// The plan for a lot of `lotSize` items (at least 2); an AQL column from AqlColumnOf, or none.
// Nothing when an arrow leads off the table. Without an AQL, reduced inspection still takes its
// own sample size for the code letter.
std::variant<SamplingPlan, NoPlan> PlanFor(std::uint64_t lotSize, InspectionLevel level,
                                           std::optional<int> aqlColumn,
                                           Severity severity = Severity::kNormal);

// Ac of the normal plan one AQL column tighter, for the same letter: the switching score asks
// whether a lot would have been accepted there. Past the tightest column it is the plan one
// letter smaller at the same AQL, which the table's diagonal makes the same. Nothing where that
// cell is an arrow.
std::optional<int> TighterAcceptance(char letterUsed, int aqlColumn);

// Why this tool cannot draw a plan's sample from the lot, in Japanese; nothing when it can: from
// a lot of at most 32736, a plan's sample of any size, every item on 100 % inspection.
std::optional<std::string> WhyNotDrawn(std::uint64_t lotSize);

// A lot size written as the input window reads numbers (full-width digits, separators, rounding):
// a whole number of at least 2, held at the largest uint64 beyond it.
std::optional<std::uint64_t> LotSizeOf(std::string_view text);

}  // namespace core
