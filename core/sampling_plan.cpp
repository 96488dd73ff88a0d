/*
 * Finds a sampling plan by table lookup: the lot size and level give a code letter in Table I, the
 * letter gives a row, and arrows in the AQL's column lead to the row whose plan is used. PlanFor
 * and DoublePlanFor share this path through CodeLetterOf, RowOf and Follow, and take the sample
 * size from the row where Follow stops. One row index serves the cell tables and the size arrays,
 * so they must all keep the order of kTableLetters. The other functions convert levels,
 * severities, measures, AQLs and lot sizes to or from text.
 */
#include "core/sampling_plan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

#include "core/entries.h"
#include "core/whole_number.h"

namespace core {

namespace {

// Indexed by InspectionLevel: LevelOf and LevelText cast between the enumerator and the position
// here, so both must keep the same order.
constexpr std::array<std::string_view, 7> kLevelTexts{"S-1", "S-2", "S-3", "S-4", "I", "II", "III"};

// Table I: the largest lot of each band, then the letter of each level, S-1 .. III.
struct LotBand {
    // Inclusive: a lot of 8 is in the first band, a lot of 9 in the second.
    std::uint64_t largest;
    std::array<char, 7> letters;
};
// The bands must ascend, because CodeLetterOf takes the first whose limit is not below the lot
// size. The last limit is the largest uint64, so the search finds a band for every lot size.
constexpr std::array<LotBand, 15> kTableI{{
    {8, {'A', 'A', 'A', 'A', 'A', 'A', 'B'}},
    {15, {'A', 'A', 'A', 'A', 'A', 'B', 'C'}},
    {25, {'A', 'A', 'B', 'B', 'B', 'C', 'D'}},
    {50, {'A', 'B', 'B', 'C', 'C', 'D', 'E'}},
    {90, {'B', 'B', 'C', 'C', 'C', 'E', 'F'}},
    {150, {'B', 'B', 'C', 'D', 'D', 'F', 'G'}},
    {280, {'B', 'C', 'D', 'E', 'E', 'G', 'H'}},
    {500, {'B', 'C', 'D', 'E', 'F', 'H', 'J'}},
    {1200, {'C', 'C', 'E', 'F', 'G', 'J', 'K'}},
    {3200, {'C', 'D', 'E', 'G', 'H', 'K', 'L'}},
    {10000, {'C', 'D', 'F', 'G', 'J', 'L', 'M'}},
    {35000, {'C', 'D', 'F', 'H', 'K', 'M', 'N'}},
    {150000, {'D', 'E', 'G', 'J', 'L', 'N', 'P'}},
    {500000, {'D', 'E', 'G', 'J', 'M', 'P', 'Q'}},
    {std::numeric_limits<std::uint64_t>::max(), {'D', 'E', 'H', 'K', 'N', 'Q', 'R'}},
}};

using Sizes = std::array<int, kTableLetters.size()>;
using Table = std::array<std::array<TableCell, kAqlColumns>, kTableLetters.size()>;
#include "core/tables/sampling_tables.inc"

// The caller must pair this table with SingleSizesOf for the same severity, since acceptance
// numbers and sample sizes are held apart.
const Table& SingleTableOf(Severity severity) {
    switch (severity) {
        case Severity::kTightened:
            return kSingleTightened;
        case Severity::kReduced:
            return kSingleReduced;
        case Severity::kNormal:
            break;
    }
    return kSingleNormal;
}

const Sizes& SingleSizesOf(Severity severity) {
    switch (severity) {
        case Severity::kTightened:
            return kTightenedSizes;
        case Severity::kReduced:
            return kReducedSizes;
        case Severity::kNormal:
            break;
    }
    return kNormalSizes;
}

// A letter missing from kTableLetters, such as 'I' or 'O', makes find return npos, which becomes
// -1 here; CellOf, SampleSizeOf and TighterAcceptance test for a negative row. 'J' is row 8,
// directly after 'H'.
int RowOf(char letter) {
    return static_cast<int>(kTableLetters.find(letter));
}

const TableCell& At(const Table& table, int row, int column) {
    return table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// An AQL column's text in thousandths of a percent, to compare a written AQL by its value.
std::int64_t ThousandthsOf(std::string_view aql) {
    // The digits are read as one integer and then padded to three decimals: "0.010" gives 10 with
    // nothing to add, "1.0" gives 10 and two zeros, so 1000, and "15" gives 15 and three zeros, so
    // 15000. Integers keep the comparison in AqlColumnOf exact.
    std::int64_t thousandths = 0;
    // -1 means no point has been seen, which keeps whole digits out of the count of decimals.
    int fractionDigits = -1;
    for (const char c : aql) {
        if (c == '.') {
            fractionDigits = 0;
            continue;
        }
        thousandths = thousandths * 10 + (c - '0');
        if (fractionDigits >= 0) ++fractionDigits;
    }
    for (int d = std::max(fractionDigits, 0); d < 3; ++d) thousandths *= 10;
    return thousandths;
}

// Where the arrows from `row` lead in `column`: the row of the plan (or of the double table's
// "*"), or why there is none. Every cell on the way must be one the copies agree on.
std::variant<int, std::string> Follow(const Table& table, int row, int column) {
    const int rows = static_cast<int>(kTableLetters.size());
    // Arrows point along the column to a plan; none points back, so this ends.
    for (;;) {
        const TableCell& cell = At(table, row, column);
        // Tested before the kind, so a disputed cell ends the search whether it holds an arrow or
        // a plan.
        if (cell.status == 'Q') {
            return std::string(
                "表のこの欄の抜取方式は、規格の版や写しによって値が異なり確かめられ"
                "ないため、使えません");
        }
        // 'S' ends the walk too; DoublePlanFor reads the kind again to tell it from a double plan.
        if (cell.kind == 'P' || cell.kind == 'S') return row;
        if (cell.kind == 'B') break;
        row += cell.kind == 'D' ? 1 : -1;
        // The row must be checked before the next round, because At would index outside the table.
        if (row < 0 || row >= rows) break;
    }
    return std::string("表のこの欄には抜取方式がありません（矢印が表の外を指しています）");
}

// For example, a lot of 1000 at level II falls in the band up to 1200, whose sixth letter is 'J'.
// A lot size of 0 lands in the first band.
char CodeLetterOf(std::uint64_t lotSize, InspectionLevel level) {
    const auto band = std::find_if(kTableI.begin(), kTableI.end(),
                                   [&](const LotBand& b) { return lotSize <= b.largest; });
    return band->letters[static_cast<std::size_t>(level)];
}

constexpr std::array<std::string_view, 2> kMeasureNames{"items", "nonconformities"};
constexpr std::array<std::string_view, 2> kMeasureLabels{"不適合品率",
                                                         "100 アイテム当たり不適合数"};
// Columns 0.010 to 10 serve both measures.
constexpr int kItemColumns = 16;

}  // namespace

// Only the input is raised to upper case, so kLevelTexts must itself be in capitals. The
// four-iterator std::equal also compares lengths, which keeps "I" from matching "II". The cast to
// unsigned char is needed because std::toupper is undefined for negative values other than EOF.
std::optional<InspectionLevel> LevelOf(std::string_view text) {
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::toupper(static_cast<unsigned char>(x)) == y;
        });
    };
    for (std::size_t i = 0; i < kLevelTexts.size(); ++i) {
        if (sameLetters(text, kLevelTexts[i])) return static_cast<InspectionLevel>(i);
    }
    return std::nullopt;
}

std::string_view LevelText(InspectionLevel level) {
    return kLevelTexts[static_cast<std::size_t>(level)];
}

// In the order of Severity, which both functions below cast to and from an index. Unlike level
// texts, these names match only in the exact case.
constexpr std::array<std::string_view, 3> kSeverityNames{"normal", "tightened", "reduced"};

std::string_view SeverityName(Severity severity) {
    return kSeverityNames[static_cast<std::size_t>(severity)];
}

std::optional<Severity> SeverityNamed(std::string_view name) {
    for (std::size_t i = 0; i < kSeverityNames.size(); ++i) {
        if (kSeverityNames[i] == name) return static_cast<Severity>(i);
    }
    return std::nullopt;
}

std::string_view AqlText(int column) {
    return kAqlTexts[static_cast<std::size_t>(column)];
}

// A digit may be absent on one side of the point: ".4" reads as 400 thousandths and "4." as 4000.
// Signs, spaces and full-width digits are refused.
std::optional<int> AqlColumnOf(std::string_view text) {
    // Digits, at most one point, and nothing past the thousandths of a percent but zeros.
    std::int64_t thousandths = 0;
    int fractionDigits = -1;
    for (const char c : text) {
        // A second point fails this test and is then refused as a character that is not a digit.
        if (c == '.' && fractionDigits < 0) {
            fractionDigits = 0;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        // Zeros past the third decimal are skipped without being added, so "1.0000" still means
        // 1000 thousandths, while "1.0001" is refused instead of being rounded to a column.
        if (fractionDigits >= 3) {
            if (c != '0') return std::nullopt;
            continue;
        }
        // Bounds the value before it grows: at most 100,000,009 after the next digit, and a
        // thousand times that after padding, well within int64. The largest column, 1000, is only
        // 1,000,000 thousandths.
        if (thousandths > 10'000'000) return std::nullopt;
        thousandths = thousandths * 10 + (c - '0');
        if (fractionDigits >= 0) ++fractionDigits;
    }
    // Without a digit, both would pass the loop and be read as zero.
    if (text.empty() || text == ".") return std::nullopt;
    for (int d = std::max(fractionDigits, 0); d < 3; ++d) thousandths *= 10;
    for (int column = 0; column < kAqlColumns; ++column) {
        if (ThousandthsOf(AqlText(column)) == thousandths) return column;
    }
    return std::nullopt;
}

std::string_view MeasureName(Measure measure) {
    return kMeasureNames[static_cast<std::size_t>(measure)];
}

std::string_view MeasureLabel(Measure measure) {
    return kMeasureLabels[static_cast<std::size_t>(measure)];
}

std::optional<Measure> MeasureNamed(std::string_view name) {
    for (const Measure measure : kMeasures) {
        if (MeasureName(measure) == name) return measure;
    }
    return std::nullopt;
}

// Columns 0..15 serve both measures, later ones nonconformities only. The column's own range is
// not checked.
bool ColumnServes(int column, Measure measure) {
    return measure == Measure::kNonconformities || column < kItemColumns;
}

std::variant<SamplingPlan, NoPlan> PlanFor(std::uint64_t lotSize, InspectionLevel level,
                                           std::optional<int> aqlColumn, Severity severity) {
    const char codeLetter = CodeLetterOf(lotSize, level);
    int row = RowOf(codeLetter);
    // These values stand when no AQL is given: the code letter is also the letter used, and there
    // are no acceptance or rejection numbers.
    SamplingPlan plan{codeLetter, codeLetter, 0, std::nullopt, std::nullopt, false};
    if (aqlColumn) {
        const Table& table = SingleTableOf(severity);
        const auto followed = Follow(table, row, *aqlColumn);
        if (const auto* why = std::get_if<std::string>(&followed)) return NoPlan{codeLetter, *why};
        // From here on the row is the one the arrows led to, so the letter, the numbers and the
        // sample size below all belong to one plan.
        row = std::get<int>(followed);
        const TableCell& cell = At(table, row, *aqlColumn);
        plan.letterUsed = kTableLetters[static_cast<std::size_t>(row)];
        plan.acceptance = cell.acceptance1;
        plan.rejection = cell.rejection1;
    }
    plan.sampleSize = SingleSizesOf(severity)[static_cast<std::size_t>(row)];
    // A sample equal to the lot already counts as full inspection. The table's size is kept even
    // when it exceeds the lot.
    plan.fullInspection = static_cast<std::uint64_t>(plan.sampleSize) >= lotSize;
    return plan;
}

std::variant<DoublePlan, SamplingPlan, NoPlan> DoublePlanFor(std::uint64_t lotSize,
                                                             InspectionLevel level, int aqlColumn,
                                                             Severity severity) {
    // Looked up before the refusal below, because NoPlan reports the code letter as well.
    const char codeLetter = CodeLetterOf(lotSize, level);
    if (severity == Severity::kReduced) {
        return NoPlan{codeLetter,
                      "ゆるい検査の二回抜取方式の表はありません。ゆるい検査は義務ではないので、"
                      "なみ検査を続けるか、一回抜取方式を使ってください"};
    }
    const Table& table = severity == Severity::kTightened ? kDoubleTightened : kDoubleNormal;
    const auto followed = Follow(table, RowOf(codeLetter), aqlColumn);
    if (const auto* why = std::get_if<std::string>(&followed)) return NoPlan{codeLetter, *why};
    const int row = std::get<int>(followed);
    const TableCell& cell = At(table, row, aqlColumn);
    if (cell.kind == 'S') {
        // The search starts again from the lot's own code letter, in the single table, whose
        // arrows may lead to another row than the one holding "*". It can also end without a plan,
        // hence both outcomes are passed on.
        auto single = PlanFor(lotSize, level, aqlColumn, severity);
        if (auto* plan = std::get_if<SamplingPlan>(&single)) return *plan;
        return std::get<NoPlan>(single);
    }
    const int size = SampleSizeOf(true, severity, kTableLetters[static_cast<std::size_t>(row)]);
    // Follow lets a cell with status 'O' through, so it still yields a plan, marked by
    // singleSource. Full inspection is judged on both samples: with n1 = 50, a lot of 100 is
    // inspected entirely.
    return DoublePlan{codeLetter,
                      kTableLetters[static_cast<std::size_t>(row)],
                      size,
                      cell.acceptance1,
                      cell.rejection1,
                      cell.acceptance2,
                      cell.rejection2,
                      cell.status == 'O',
                      static_cast<std::uint64_t>(2 * size) >= lotSize};
}

// Returns the cell as it stands, arrow or blank included, without following it. The letter is
// checked, but the column must be valid.
std::optional<TableCell> CellOf(bool doubleSampling, Severity severity, char letter, int column) {
    const int row = RowOf(letter);
    if (row < 0 || (doubleSampling && severity == Severity::kReduced)) {
        return std::nullopt;
    }
    const Table& table = !doubleSampling                    ? SingleTableOf(severity)
                         : severity == Severity::kTightened ? kDoubleTightened
                                                            : kDoubleNormal;
    return At(table, row, column);
}

int SampleSizeOf(bool doubleSampling, Severity severity, char letter) {
    const int row = RowOf(letter);
    if (row < 0) return 0;
    if (!doubleSampling) return SingleSizesOf(severity)[static_cast<std::size_t>(row)];
    switch (severity) {
        case Severity::kNormal:
            return kNormalDoubleSizes[static_cast<std::size_t>(row)];
        case Severity::kTightened:
            return kTightenedDoubleSizes[static_cast<std::size_t>(row)];
        case Severity::kReduced:
            break;
    }
    return 0;
}

// Column 5 is answered from column 4 of the same row. At column 0 the row moves up instead: 'J' is
// answered from 'H', and 'A' has nothing above it. An unknown letter also gives a negative row and
// so nothing.
std::optional<int> TighterAcceptance(char letterUsed, int aqlColumn) {
    int row = RowOf(letterUsed);
    int column = aqlColumn - 1;
    if (column < 0) {
        column = 0;
        --row;
    }
    if (row < 0 || row >= static_cast<int>(kTableLetters.size())) return std::nullopt;
    const TableCell& cell = At(kSingleNormal, row, column);
    return cell.kind == 'P' ? std::optional<int>(cell.acceptance1) : std::nullopt;
}

std::optional<std::uint64_t> LotSizeOf(std::string_view text) {
    const std::optional<WholeNumber> value = WholeNumber::FromNumericText(Narrow(text));
    if (!value || *value < WholeNumber::FromInt(2)) return std::nullopt;
    // A value that does not fit int64 becomes the largest uint64. CodeLetterOf still finds the
    // last band for it, and WhyNotDrawn recognises it as beyond counting.
    const std::optional<std::int64_t> exact = value->ToInt64();
    return exact ? static_cast<std::uint64_t>(*exact) : std::numeric_limits<std::uint64_t>::max();
}

// A lot of exactly kMaxLotSize can still be drawn; the refusal starts one above it.
std::optional<std::string> WhyNotDrawn(std::uint64_t lotSize) {
    // 100 % inspection and samples above the 1000 a person may type are a plan's to draw: a
    // series whose plan reaches them would otherwise collect no lot again.
    if (lotSize > static_cast<std::uint64_t>(kMaxLotSize)) {
        // A lot beyond the largest whole number is held there: said in words, not as that number.
        const bool beyondCounting = lotSize == std::numeric_limits<std::uint64_t>::max();
        std::string why = "ロットの大きさ";
        if (!beyondCounting) why.append(" ").append(std::to_string(lotSize)).append(" 個");
        return why.append("は、このツールで扱える ")
            .append(std::to_string(kMaxLotSize))
            .append(" 個を超えています。");
    }
    return std::nullopt;
}

}  // namespace core
