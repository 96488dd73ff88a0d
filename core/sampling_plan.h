#pragma once

// How many to draw, from the sampling standard for inspection by attributes (ISO 2859-1, the same
// tables as JIS Z 9015-1): the sample-size code letter from the lot size and the inspection level
// (Table I), and the plan of an AQL under normal, tightened or reduced inspection for single
// sampling (Tables II-A, II-B, II-C) and under normal or tightened inspection for double sampling
// (Tables III-A, III-B), following the table's arrows to the letter whose plan is used.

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

// The AQL columns of the tables, 0.010 to 1000: up to 10 in percent nonconforming or in
// nonconformities per 100 items, above 10 in nonconformities per 100 items only.
inline constexpr int kAqlColumns = 26;
std::string_view AqlText(int column);  // "0.010", ..., "1.0", ..., "10", "15", ..., "1000"
// The column of an AQL written as a number: "1", "1.0" and "1.00" are the same column.
std::optional<int> AqlColumnOf(std::string_view text);

// What a lot's quality is counted in: nonconforming items, or nonconformities (an item may carry
// several).
enum class Measure { kNonconformingItems, kNonconformities };
inline constexpr Measure kMeasures[] = {Measure::kNonconformingItems, Measure::kNonconformities};
std::string_view MeasureName(Measure measure);  // "items", "nonconformities"
std::string_view MeasureLabel(Measure measure);  // 不適合品率, 100 アイテム当たり不適合数
std::optional<Measure> MeasureNamed(std::string_view name);
// Whether an AQL column is written in `measure`.
bool ColumnServes(int column, Measure measure);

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
// Nothing when an arrow leads off the table, or the way to the plan passes a cell that the
// copies of the table do not agree on. Without an AQL, reduced inspection still takes its own
// sample size for the code letter.
std::variant<SamplingPlan, NoPlan> PlanFor(std::uint64_t lotSize, InspectionLevel level,
                                           std::optional<int> aqlColumn,
                                           Severity severity = Severity::kNormal);

// A double sampling plan (Tables III-A, III-B): a first sample of n1, accepted at most Ac1 and
// rejected from Re1; between the two a second sample of n2 = n1, judged on the count of both
// against Ac2 and Re2.
struct DoublePlan {
    char codeLetter;
    char letterUsed;
    int sampleSize;  // n1, and n2
    int acceptance1;
    int rejection1;
    int acceptance2;
    int rejection2;
    // The cell rests on one copy of the table alone: the plan is shown with that said.
    bool singleSource;
    bool fullInspection;  // both samples together reach the lot size
};

// The double plan for a lot; the single plan where the table says to use it ("*"); nothing off
// the table, on a cell the copies disagree on, or under reduced inspection, whose double table
// is not available.
std::variant<DoublePlan, SamplingPlan, NoPlan> DoublePlanFor(std::uint64_t lotSize,
                                                             InspectionLevel level, int aqlColumn,
                                                             Severity severity);

// One cell of the tables as printed, to check them against their source.
struct TableCell {
    char kind;  // 'P' a plan, 'D' ↓, 'U' ↑, 'S' use the single plan, 'B' blank
    int acceptance1;
    int rejection1;
    int acceptance2;  // double plans only
    int rejection2;
    char status;  // 'V' verified, 'O' one copy alone, 'Q' the copies disagree, 'B' blank
};
inline constexpr std::string_view kTableLetters = "ABCDEFGHJKLMNPQRS";
// Nothing for a letter outside the tables or reduced double sampling.
std::optional<TableCell> CellOf(bool doubleSampling, Severity severity, char letter, int column);
// n, or n1 of a double plan, of a letter; 0 where the table has none.
int SampleSizeOf(bool doubleSampling, Severity severity, char letter);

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
