/*
 * Checks DrawSample, which draws distinct numbers from 1 to the lot size and returns them in
 * ascending order, against fixed results and against DrawLiterally, a step-by-step version of the
 * same draw. Scripted sources replace the random generator where the picks must be known
 * beforehand, and a recording source exposes the order of calls. The last tests use the real
 * generator, so they check only what holds whatever values it yields.
 */
#include "core/sample_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "testing/literal_draw.h"
#include "tests/core/scripted_source.h"

namespace core {
namespace {

const std::function<void()> kNoPhase = [] {};

// The value of u that picks the given 1-based position out of `left` texts.
double PickingPosition(int position, int left) {
    // The middle of the position's interval, so rounding cannot tip it into a neighbour: position
    // 90 of 100 gives 0.895, and 0.895 * 100 = 89.5 falls in the 90th slot.
    return (position - 0.5) / left;
}

TEST(DrawSample, AlwaysFirstTextPicksPowersOfTen) {
    ScriptedSource source({0.0});
    // With u = 0 the first text left is taken each time: "1", then "10", then "100", since a
    // prefix sorts before the longer text.
    EXPECT_EQ(DrawSample(32736, 5, kNoPhase, source),
              (std::vector<std::int16_t>{1, 10, 100, 1000, 10000}));
    EXPECT_EQ(source.reseeds, 5);
}

TEST(DrawSample, AlwaysLastTextPicksFromTheTopOfTextOrder) {
    // In text order 1..100 ends with 99, 98, ...; u just below one takes the last text left.
    ScriptedSource source({1.0 - 0x1.0p-53});
    EXPECT_EQ(DrawSample(100, 3, kNoPhase, source), (std::vector<std::int16_t>{97, 98, 99}));
}

TEST(LiteralDraw, KeepsPicksInTextOrderUntilTheNumericSort) {
    // Positions in the text order of 1..100: "9" is 90th (before 90..99), then "10" 2nd of 99,
    // "100" 2nd of 98.
    ScriptedSource source(
        {PickingPosition(90, 100), PickingPosition(2, 99), PickingPosition(2, 98)});
    const auto draw = testing_support::DrawLiterally(100, 3, source);
    EXPECT_EQ(draw.pickList, (std::vector<std::string>{"10", "100", "9"}));
    EXPECT_EQ(draw.unsortedSample, (std::vector<std::int16_t>{10, 100, 9}));
    EXPECT_EQ(draw.sample, (std::vector<std::int16_t>{9, 10, 100}));
}

struct Size {
    std::int16_t lotSize;
    std::int16_t sampleCount;
    friend void PrintTo(const Size& s, std::ostream* os) {
        *os << "N=" << s.lotSize << " n=" << s.sampleCount;
    }
};

class SameAsLiteralDraw : public ::testing::TestWithParam<Size> {};

TEST_P(SameAsLiteralDraw, ForAnyScriptOfValues) {
    const auto [lot, count] = GetParam();
    // The seed depends only on the size, so a failing script comes back on the next run.
    std::mt19937_64 engine(static_cast<std::uint64_t>(lot) * 1000 + count);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int script = 0; script < 5; ++script) {
        std::vector<double> values;
        // i = 3 gives 0.0 and i = 7 the largest double below one, so a count of 8 meets both ends.
        for (int i = 0; i < count; ++i) {
            // Every fourth value at an end of [0, 1), where an off-by-one would show.
            values.push_back(i % 4 == 3 ? (i % 8 == 3 ? 0.0 : 1.0 - 0x1.0p-53) : uniform(engine));
        }
        ScriptedSource forReal(values);
        ScriptedSource forLiteral(values);
        ASSERT_EQ(DrawSample(lot, count, kNoPhase, forReal),
                  testing_support::DrawLiterally(lot, count, forLiteral).sample)
            << "script " << script;
    }
}

// Sizes around 10, 100, 1000 and 10000, where numbers gain a digit and text order shifts against
// numeric order, and several counts one below the lot, which leave a single number undrawn.
INSTANTIATE_TEST_SUITE_P(Sizes, SameAsLiteralDraw,
                         ::testing::Values(Size{2, 1}, Size{9, 8}, Size{10, 9}, Size{11, 10},
                                           Size{100, 10}, Size{101, 100}, Size{1000, 999},
                                           Size{1001, 1000}, Size{4321, 1000}, Size{9999, 1000},
                                           Size{10000, 1000}, Size{32736, 1000}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return "N" + std::to_string(info.param.lotSize) + "n" +
                                    std::to_string(info.param.sampleCount);
                         });

TEST(DrawSample, ReportsEachPhaseOnceInOrder) {
    std::string events;
    class Recording final : public UniformSource {
    public:
        explicit Recording(std::string& log) : log_(log) {}
        void ReseedFromClock() override { log_ += 'r'; }
        double Next() override {
            log_ += 'u';
            return 0.5;
        }

    private:
        std::string& log_;
    } source(events);
    DrawSample(
        50, 3, [&] { events += 'P'; }, source);
    // One phase comes before the picks and three after them; each of the three picks reseeds
    // before it takes its value of u.
    EXPECT_EQ(events, "PrururuPPP");
}

TEST(DrawSample, RealGeneratorGivesDistinctAscendingNumbersInRange) {
    const auto largest = DrawSample(32736, 1000, kNoPhase);
    ASSERT_EQ(largest.size(), 1000u);
    // Finding no neighbours with a >= b proves strict ascent, hence no duplicates; the first and
    // last elements then bound the rest.
    EXPECT_TRUE(std::adjacent_find(largest.begin(), largest.end(), std::greater_equal<>()) ==
                largest.end());
    EXPECT_GE(largest.front(), 1);
    EXPECT_LE(largest.back(), 32736);

    const auto allButOne = DrawSample(1001, 1000, kNoPhase);
    ASSERT_EQ(allButOne.size(), 1000u);
    int missing = 0;
    // k advances only on a match: if 500 was left out, number 500 meets 501 at index 499 and
    // counts as missing. k < 1000 guards the index when 1001 is the one left out.
    for (int number = 1, k = 0; number <= 1001; ++number) {
        if (k < 1000 && allButOne[static_cast<std::size_t>(k)] == number) {
            ++k;
        } else {
            ++missing;
        }
    }
    EXPECT_EQ(missing, 1);

    const auto smallest = DrawSample(2, 1, kNoPhase);
    ASSERT_EQ(smallest.size(), 1u);
    EXPECT_TRUE(smallest[0] == 1 || smallest[0] == 2);
}

TEST(DrawSample, ArgumentsOutsideTheChecksStillGiveAWellFormedResult) {
    int phases = 0;
    const auto count = [&] { ++phases; };
    EXPECT_EQ(DrawSample(5, 10, count), (std::vector<std::int16_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(DrawSample(-3, 2, count).empty());
    EXPECT_TRUE(DrawSample(10, -1, count).empty());
    EXPECT_EQ(DrawSample(32767, 3, count).size(), 3u);
    // Four phases for each of the four calls, the empty results included.
    EXPECT_EQ(phases, 16);
}

}  // namespace
}  // namespace core
