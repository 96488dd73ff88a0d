/*
 * Pins down how PlanFor turns a lot size, an inspection level, an optional AQL column and a
 * severity into a sampling plan. Lot and level pick a code letter; the table cell for that letter
 * and AQL holds either the plan or an arrow to another letter, which is why codeLetter and
 * letterUsed are compared separately. The functions that read AQL, level and lot size from text
 * are tested on accepted and refused input. Chosen cells are checked against fixed numbers, and
 * whole tables against relations between neighbouring cells.
 */
#include "core/sampling_plan.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "tests/core/lots_by_letter.h"

namespace core {
namespace {

// Table I at both edges of every lot band: the letters of S-1, S-2, S-3, S-4, I, II and III.
struct BandCase {
    std::uint64_t lotSize;
    const char* letters;
};

TEST(CodeLetter, FollowsTableIAtEveryBandEdgeForEveryLevel) {
    // The lowest and highest lot of a band stand side by side with equal letters. The last band
    // has no upper limit, so the largest 64-bit value closes it.
    const BandCase cases[] = {
        {2, "AAAAAAB"},      {8, "AAAAAAB"},
        {9, "AAAAABC"},      {15, "AAAAABC"},
        {16, "AABBBCD"},     {25, "AABBBCD"},
        {26, "ABBCCDE"},     {50, "ABBCCDE"},
        {51, "BBCCCEF"},     {90, "BBCCCEF"},
        {91, "BBCDDFG"},     {150, "BBCDDFG"},
        {151, "BCDEEGH"},    {280, "BCDEEGH"},
        {281, "BCDEFHJ"},    {500, "BCDEFHJ"},
        {501, "CCEFGJK"},    {1200, "CCEFGJK"},
        {1201, "CDEGHKL"},   {3200, "CDEGHKL"},
        {3201, "CDFGJLM"},   {10000, "CDFGJLM"},
        {10001, "CDFHKMN"},  {35000, "CDFHKMN"},
        {35001, "DEGJLNP"},  {150000, "DEGJLNP"},
        {150001, "DEGJMPQ"}, {500000, "DEGJMPQ"},
        {500001, "DEHKNQR"}, {std::numeric_limits<std::uint64_t>::max(), "DEHKNQR"},
    };
    // Same order as the characters of BandCase::letters, since i indexes both: lot 500 at level II
    // is i = 5, and "BCDEFHJ"[5] is 'H'. Reordering one alone would compare the wrong levels.
    const InspectionLevel levels[] = {
        InspectionLevel::kS1, InspectionLevel::kS2, InspectionLevel::kS3, InspectionLevel::kS4,
        InspectionLevel::kI,  InspectionLevel::kII, InspectionLevel::kIII};
    for (const BandCase& c : cases) {
        for (int i = 0; i < 7; ++i) {
            // With no AQL there is no cell to look up and no arrow to follow, so the letter used
            // stays the code letter.
            const auto plan = std::get<SamplingPlan>(PlanFor(c.lotSize, levels[i], std::nullopt));
            EXPECT_EQ(plan.codeLetter, c.letters[i])
                << "lot " << c.lotSize << " level " << LevelText(levels[i]);
            EXPECT_EQ(plan.letterUsed, plan.codeLetter);
            // Both are optionals: this tests that they are absent, and a present 0 would fail it.
            EXPECT_FALSE(plan.acceptance || plan.rejection);
        }
    }
}

struct PlanCase {
    const char* name;
    std::uint64_t lotSize;
    InspectionLevel level;
    const char* aql;
    char codeLetter;
    char letterUsed;
    int sampleSize;
    int acceptance;
    int rejection;
    bool fullInspection;
    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, FollowsTheArrowsToThePlanUsed) {
    const PlanCase& c = GetParam();
    const auto answer = PlanFor(c.lotSize, c.level, AqlColumnOf(c.aql));
    ASSERT_TRUE(std::holds_alternative<SamplingPlan>(answer));
    const auto plan = std::get<SamplingPlan>(answer);
    EXPECT_EQ(plan.codeLetter, c.codeLetter);
    EXPECT_EQ(plan.letterUsed, c.letterUsed);
    EXPECT_EQ(plan.sampleSize, c.sampleSize);
    // An optional against an int: an empty one never equals a number, so a mistyped AQL in a case,
    // which would give a plan without numbers, fails here.
    EXPECT_EQ(plan.acceptance, c.acceptance);
    EXPECT_EQ(plan.rejection, c.rejection);
    EXPECT_EQ(plan.fullInspection, c.fullInspection);
}

constexpr auto II = InspectionLevel::kII;
// DownOneStep as an example: lot 60 at level II is letter E, whose cell at 2.5 points down to F,
// so the plan is 20 with 1/2. The last two cases share the sample of 200: lot 201 leaves one item
// out, lot 200 none. Each name becomes part of a test name, where a dot is not allowed, hence
// At2_5.
INSTANTIATE_TEST_SUITE_P(
    TableIIA, PlanTest,
    ::testing::Values(
        // Plans read straight from the table, among them well-known ones.
        PlanCase{"H500At1", 500, II, "1.0", 'H', 'H', 50, 1, 2, false},
        PlanCase{"J80At1", 1000, II, "1", 'J', 'J', 80, 2, 3, false},
        PlanCase{"K125At2_5", 2000, II, "2.5", 'K', 'K', 125, 7, 8, false},
        PlanCase{"A2At6_5", 5, II, "6.5", 'A', 'A', 2, 0, 1, false},
        PlanCase{"R2000At0_065", 600000, InspectionLevel::kIII, "0.065", 'R', 'R', 2000, 3, 4,
                 false},
        // One step down, one step up.
        PlanCase{"DownOneStep", 60, II, "2.5", 'E', 'F', 20, 1, 2, false},
        PlanCase{"UpOneStep", 60, II, "1.5", 'E', 'D', 8, 0, 1, false},
        PlanCase{"UpFromMToL", 5000, InspectionLevel::kIII, "0.065", 'M', 'L', 200, 0, 1, false},
        PlanCase{"DownFromNToP", 20000, InspectionLevel::kIII, "0.065", 'N', 'P', 800, 1, 2, false},
        // Many steps: from A down to L, from R up to K.
        PlanCase{"DownManySteps", 5000, InspectionLevel::kS1, "0.065", 'C', 'L', 200, 0, 1, false},
        PlanCase{"UpManySteps", 600000, InspectionLevel::kIII, "10", 'R', 'K', 125, 21, 22, false},
        PlanCase{"TopRowAt10GoesDown", 5, II, "10", 'A', 'C', 5, 1, 2, true},
        // The sample reaching the lot: inspect every item.
        PlanCase{"D8At6_5", 50, II, "6.5", 'D', 'D', 8, 1, 2, false},
        PlanCase{"ArrowToAWholeLot", 8, II, "0.065", 'A', 'L', 200, 0, 1, true},
        PlanCase{"SampleAboveLot", 2, InspectionLevel::kIII, "4.0", 'B', 'B', 3, 0, 1, true},
        PlanCase{"SampleJustBelowLot", 201, II, "0.065", 'G', 'L', 200, 0, 1, false},
        PlanCase{"SampleExactlyLot", 200, II, "0.065", 'G', 'L', 200, 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Plan, WithoutAnAqlGivesTheCodeLettersSampleAndTheWholeLotRule) {
    const auto plan = std::get<SamplingPlan>(PlanFor(2, InspectionLevel::kIII, std::nullopt));
    EXPECT_EQ(plan.sampleSize, 3);
    EXPECT_TRUE(plan.fullInspection);
    EXPECT_FALSE(
        std::get<SamplingPlan>(PlanFor(4, InspectionLevel::kIII, std::nullopt)).fullInspection);
}

TEST(AqlColumn, ReadsEqualValuesAsOneColumn) {
    // Columns count from 0 and are found by value: trailing zeros and a missing leading zero
    // change nothing.
    EXPECT_EQ(AqlColumnOf("1"), 10);
    EXPECT_EQ(AqlColumnOf("1.0"), 10);
    EXPECT_EQ(AqlColumnOf("1.000"), 10);
    EXPECT_EQ(AqlColumnOf("1.0000"), 10);
    EXPECT_EQ(AqlColumnOf("0.1"), 5);
    EXPECT_EQ(AqlColumnOf(".10"), 5);
    EXPECT_EQ(AqlColumnOf("0.01"), 0);
    EXPECT_EQ(AqlColumnOf("0.065"), 4);
    EXPECT_EQ(AqlColumnOf("10.0"), 15);
    EXPECT_EQ(AqlColumnOf("15"), 16);
    EXPECT_EQ(AqlColumnOf("1000.000"), 25);
    // Near misses must not be rounded to a column: 1.0000 is column 10 but 1.0005 is none. The
    // twenty nines exceed 64 bits, so overflow must not wrap round to a valid value.
    for (const char* wrong : {"", ".", "0.066", "1.0005", "abc", "1e0", "-1", "20", "0.005", "1..0",
                              "10000", "100000000000", "99999999999999999999"}) {
        EXPECT_EQ(AqlColumnOf(wrong), std::nullopt) << wrong;
    }
    for (int column = 0; column < kAqlColumns; ++column)
        EXPECT_EQ(AqlColumnOf(AqlText(column)), column);
}

TEST(Level, IsWrittenAsTheStandardWritesIt) {
    for (const char* text : {"S-1", "S-2", "S-3", "S-4", "I", "II", "III"}) {
        ASSERT_TRUE(LevelOf(text)) << text;
        EXPECT_EQ(LevelText(*LevelOf(text)), text);
    }
    // Letter case is ignored, but the hyphen is required and a trailing blank is refused.
    EXPECT_EQ(LevelOf("ii"), InspectionLevel::kII);
    EXPECT_EQ(LevelOf("s-1"), InspectionLevel::kS1);
    EXPECT_EQ(LevelOf("Iii"), InspectionLevel::kIII);
    for (const char* wrong : {"", "IV", "2", "S1", "II "}) EXPECT_FALSE(LevelOf(wrong)) << wrong;
}

TEST(LotSize, IsReadAsTheInputWindowReadsNumbers) {
    EXPECT_EQ(LotSizeOf("５００"), 500u);
    EXPECT_EQ(LotSizeOf(" 1,000 "), 1000u);
    EXPECT_EQ(LotSizeOf("2.5"), 2u);
    // Above 2^53 a double cannot hold every integer, and this one would round to 10^18, so the
    // digits must be read as an integer.
    EXPECT_EQ(LotSizeOf("999999999999999999"), 999999999999999999u);
    // Beyond 64 bits the size is clamped to the largest value instead of refused.
    EXPECT_EQ(LotSizeOf("1e30"), std::numeric_limits<std::uint64_t>::max());
    for (const char* wrong : {"", "1", "0", "-5", "12a", "1.4"})
        EXPECT_EQ(LotSizeOf(wrong), std::nullopt) << wrong;
}

}  // namespace
}  // namespace core

namespace core {
namespace {

// Tightened and reduced plans at level II: cells read off Tables II-B and II-C, arrows followed
// within their own table, reduced inspection's own sample sizes.
TEST(Severity, TightenedAndReducedPlansFollowTheirOwnTables) {
    struct Case {
        std::uint64_t lotSize;
        const char* aql;
        Severity severity;
        char letterUsed;
        int sampleSize;
        int acceptance;
        int rejection;
    };
    // Lot 500 at level II is letter H and lot 5 is A. AQL 1.0 shows the difference: normal finds
    // 50 with 1/2 at H, while tightened and reduced both go down to J but take 80 and 32 there.
    for (const Case& c : {
             Case{500, "1.0", Severity::kNormal, 'H', 50, 1, 2},
             Case{500, "1.0", Severity::kTightened, 'J', 80, 1, 2},    // H ↓ J
             Case{500, "0.65", Severity::kTightened, 'K', 125, 1, 2},  // H ↓ J ↓ K
             Case{500, "0.40", Severity::kTightened, 'H', 50, 0, 1},
             Case{500, "6.5", Severity::kTightened, 'H', 50, 5, 6},
             Case{500, "0.40", Severity::kReduced, 'G', 13, 0, 1},  // H ↑ G
             Case{500, "1.0", Severity::kReduced, 'J', 32, 1, 2},   // H ↓ J
             Case{500, "4.0", Severity::kReduced, 'H', 20, 3, 4},
             Case{500, "10", Severity::kReduced, 'H', 20, 6, 7},
             Case{5, "10", Severity::kNormal, 'C', 5, 1, 2},     // A ↓ B ↓ C
             Case{5, "10", Severity::kTightened, 'A', 2, 0, 1},  // the cell older copies differ on
             Case{5, "10", Severity::kReduced, 'D', 3, 1, 2},    // A ↓ B ↓ C ↓ D
         }) {
        const auto answer =
            PlanFor(c.lotSize, InspectionLevel::kII, AqlColumnOf(c.aql), c.severity);
        ASSERT_TRUE(std::holds_alternative<SamplingPlan>(answer)) << c.lotSize << " " << c.aql;
        const auto& plan = std::get<SamplingPlan>(answer);
        EXPECT_EQ(plan.letterUsed, c.letterUsed) << c.lotSize << " " << c.aql;
        EXPECT_EQ(plan.sampleSize, c.sampleSize) << c.lotSize << " " << c.aql;
        EXPECT_EQ(plan.acceptance, c.acceptance) << c.lotSize << " " << c.aql;
        EXPECT_EQ(plan.rejection, c.rejection) << c.lotSize << " " << c.aql;
    }
}

// Over every code letter and AQL, each severity's plans have Re = Ac + 1; tightened inspection
// never accepts more than normal at the same sample size, nor reduced with a larger one.
TEST(Severity, EveryPlanOfEveryTableHoldsTheSchemesOrder) {
    // The top lot of each band but the last, then one lot from the last: at level III they run
    // from letter B for 8 to R for 1000000.
    const std::uint64_t lots[] = {8,    15,   25,    50,    90,     150,    280,    500,
                                  1200, 3200, 10000, 35000, 150000, 500000, 1000000};
    for (const std::uint64_t lot : lots) {
        for (int column = 0; column < kAqlColumns; ++column) {
            // Indexed by the enum's value. The names bound to the slots below rely on kNormal,
            // kTightened and kReduced being 0, 1 and 2.
            std::optional<SamplingPlan> plans[3];
            for (const Severity severity :
                 {Severity::kNormal, Severity::kTightened, Severity::kReduced}) {
                const auto answer = PlanFor(lot, InspectionLevel::kIII, column, severity);
                if (const auto* plan = std::get_if<SamplingPlan>(&answer)) {
                    EXPECT_EQ(*plan->rejection, *plan->acceptance + 1) << lot << " " << column;
                    plans[static_cast<int>(severity)] = *plan;
                }
            }
            const auto& [normal, tightened, reduced] = plans;
            // Arrows may lead the two severities to different letters; their acceptance numbers
            // compare only at the same sample size.
            if (normal && tightened && normal->sampleSize == tightened->sampleSize) {
                EXPECT_LE(*tightened->acceptance, *normal->acceptance) << lot << " " << column;
            }
            if (normal && reduced) {
                EXPECT_LE(reduced->sampleSize, normal->sampleSize);
            }
        }
    }
}

}  // namespace
}  // namespace core

namespace core {
namespace {

// Each table's shape, so that one mistyped cell fails: a plan equals the plan one letter down
// and one AQL column to the left (the table's diagonals), and Ac rises along a letter's row.
TEST(Severity, EachTableKeepsItsDiagonalsAndRows) {
    // Gives each code letter a lot and level that lead to it, so that a cell can be asked for by
    // letter through PlanFor.
    const auto byLetter = LotsByLetter();
    ASSERT_EQ(byLetter.size(), 16u);
    for (const Severity severity : {Severity::kNormal, Severity::kTightened, Severity::kReduced}) {
        // The cell itself, or nothing where it holds an arrow.
        const auto cell = [&](char letter, int column) -> std::optional<std::pair<int, int>> {
            const auto& [lot, level] = byLetter.at(letter);
            const auto answer = PlanFor(lot, level, column, severity);
            const auto* plan = std::get_if<SamplingPlan>(&answer);
            // Another letter means an arrow was followed, so the cell itself holds no plan.
            if (!plan || plan->letterUsed != letter) return std::nullopt;
            return std::pair{*plan->acceptance, *plan->rejection};
        };
        const std::string_view letters = "ABCDEFGHJKLMNPQR";
        int plans = 0;
        for (std::size_t row = 0; row < letters.size(); ++row) {
            // Starts anew for each row and passes over arrows, so each plan is compared with the
            // last plan to its left.
            std::optional<int> lastAc;
            for (int column = 0; column < kAqlColumns; ++column) {
                const auto here = cell(letters[row], column);
                if (!here) continue;
                ++plans;
                if (lastAc) {
                    EXPECT_GT(here->first, *lastAc) << letters[row] << " " << column;
                }
                lastAc = here->first;
                // Reduced inspection's letters A to C share one sample size, and so their plans.
                const bool sizesDiffer =
                    row + 1 < letters.size() && SampleSizeOf(false, severity, letters[row]) !=
                                                    SampleSizeOf(false, severity, letters[row + 1]);
                // For normal inspection H at 1.5 is 2/3, and so is J at 1.0, one letter down and
                // one column left. Column 0 has nothing to its left.
                if (sizesDiffer && column > 0) {
                    if (const auto diagonal = cell(letters[row + 1], column - 1)) {
                        EXPECT_EQ(*diagonal, *here) << letters[row] << " " << column;
                    }
                }
            }
        }
        // Without this, a cell function that found no plans would let the loops pass having
        // compared nothing.
        EXPECT_GT(plans, 75);
    }
    EXPECT_EQ(TighterAcceptance('H', *AqlColumnOf("2.5")), 2);    // H at 2.5 is 3/4; at 1.5, 2/3
    EXPECT_EQ(TighterAcceptance('R', *AqlColumnOf("0.065")), 2);  // R at 0.040
    // Column 0 has no lower AQL in its row, so the diagonal is used: one letter up in the same
    // column stands for the missing cell to the left.
    EXPECT_EQ(TighterAcceptance('R', 0), 0);                      // Q at 0.010
    EXPECT_EQ(TighterAcceptance('A', *AqlColumnOf("40")), 1);     // A at 40 is 2/3, at 25 1/2
    EXPECT_EQ(TighterAcceptance('B', *AqlColumnOf("25")), 1);     // B at 15 is 1/2
    EXPECT_EQ(TighterAcceptance('H', *AqlColumnOf("0.65")), std::nullopt);  // an arrow at 0.40
}

}  // namespace
}  // namespace core
