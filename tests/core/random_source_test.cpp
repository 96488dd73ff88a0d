#include "core/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/sample_draw.h"

namespace core {
namespace {

TEST(ClockMixedGenerator, SameClockValueNeverStartsTheSequenceOver) {
    ClockMixedGenerator generator({1, 2, 3, 4});
    std::set<double> seen;
    for (int i = 0; i < 10000; ++i) {
        generator.Mix(42);
        seen.insert(generator.Next());
    }
    EXPECT_EQ(seen.size(), 10000u);
}

TEST(ClockMixedGenerator, TwoStartsDoNotShareASequence) {
    ClockMixedGenerator first;
    ClockMixedGenerator second;
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < 4; ++i) {
        first.Mix(7);
        second.Mix(7);
        a.push_back(first.Next());
        b.push_back(second.Next());
    }
    EXPECT_NE(a, b);
}

TEST(ClockMixedGenerator, GivesMoreThanSinglePrecisionWithinTheUnitInterval) {
    ClockMixedGenerator generator;
    bool finerThanFloat = false;
    for (int i = 0; i < 1000; ++i) {
        generator.ReseedFromClock();
        const double u = generator.Next();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const double scaled = u * 0x1.0p24;
        finerThanFloat |= scaled != std::floor(scaled);
    }
    EXPECT_TRUE(finerThanFloat);
}

// Pearson's statistic of observed counts against equal expected counts.
double ChiSquare(const std::vector<long>& counts, double expected) {
    double sum = 0;
    for (const long observed : counts)
        sum += (observed - expected) * (observed - expected) / expected;
    return sum;
}

// Frequencies of every 3-subset of 1..6 over many runs (20 subsets, 19 degrees of freedom).
template <typename Draw>
double SubsetStatistic(Draw draw, int runs) {
    std::map<std::vector<std::int16_t>, long> bySubset;
    for (int run = 0; run < runs; ++run) ++bySubset[draw()];
    std::vector<long> counts;
    for (const auto& [subset, count] : bySubset) counts.push_back(count);
    counts.resize(20);  // subsets never drawn count as zero
    return ChiSquare(counts, runs / 20.0);
}

// Critical values of chi-square at significance 1e-6: a sound draw fails about once in a million
// runs of the suite, while a biased one fails every time.
constexpr double kCritical19 = 63.68;
constexpr double kCritical31 = 83.64;
constexpr double kCritical49 = 111.14;

TEST(DrawStatistics, EverySubsetIsEquallyLikely) {
    const auto draw = [] { return DrawSample(6, 3, [] {}); };
    EXPECT_LT(SubsetStatistic(draw, 40000), kCritical19);
}

// A class's part of a drawn sample: every 3 of 6 drawn items equally likely.
TEST(DrawStatistics, EveryPartOfASampleIsEquallyLikely) {
    const std::vector<std::int16_t> drawn{2, 5, 7, 9, 11, 13};
    const auto part = [&] {
        const std::vector<std::int16_t> items = SubSample(drawn, 3);
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
        EXPECT_TRUE(std::includes(drawn.begin(), drawn.end(), items.begin(), items.end()));
        return items;
    };
    EXPECT_LT(SubsetStatistic(part, 40000), kCritical19);
    EXPECT_EQ(SubSample(drawn, 6), drawn);
    EXPECT_EQ(SubSample(drawn, 9), drawn);
}

// A double plan's second sample: every 3 of the 6 items of 1..9 the first sample left equally
// likely, and none of the first's.
TEST(DrawStatistics, EverySecondSampleOfWhatIsLeftIsEquallyLikely) {
    const std::vector<std::int16_t> first{2, 5, 8};
    const auto second = [&] {
        const std::vector<std::int16_t> items = SecondSample(9, first, 3);
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
        for (const std::int16_t item : items)
            EXPECT_FALSE(std::binary_search(first.begin(), first.end(), item)) << item;
        return items;
    };
    EXPECT_LT(SubsetStatistic(second, 40000), kCritical19);
    EXPECT_EQ(SecondSample(9, first, 7), (std::vector<std::int16_t>{1, 3, 4, 6, 7, 9}));
    const std::vector<std::int16_t> largest = SecondSample(32767, {1, 32767}, 32767);
    EXPECT_EQ(largest.size(), 32765u);
    EXPECT_EQ(largest.back(), 32766);
}

TEST(DrawStatistics, TheSubsetTestCatchesAGeneratorThatRestartsAtEachReseed) {
    // Restarting from a clock that has not moved gives the same u and so the same subset.
    class Restarting final : public UniformSource {
    public:
        void ReseedFromClock() override { generator_ = ClockMixedGenerator({9, 9, 9, 9}); }
        double Next() override { return generator_.Next(); }

    private:
        ClockMixedGenerator generator_{{9, 9, 9, 9}};
    };
    const auto draw = [] {
        Restarting source;
        return DrawSample(
            6, 3, [] {}, source);
    };
    EXPECT_GT(SubsetStatistic(draw, 2000), kCritical19);
}

struct InclusionCase {
    std::int16_t lotSize;
    std::int16_t sampleCount;
    int runs;
    int buckets;  // numbers grouped into equal ranges
    double critical;
    friend void PrintTo(const InclusionCase& c, std::ostream* os) {
        *os << "N=" << c.lotSize << " n=" << c.sampleCount << " runs=" << c.runs;
    }
};

class InclusionFrequency : public ::testing::TestWithParam<InclusionCase> {};

// Sampling without replacement makes each count vary less than Pearson's statistic assumes,
// so the bound is conservative.
TEST_P(InclusionFrequency, IsEqualForEveryNumber) {
    const InclusionCase c = GetParam();
    const int perBucket = c.lotSize / c.buckets;
    std::vector<long> counts(static_cast<std::size_t>(c.buckets));
    for (int run = 0; run < c.runs; ++run) {
        for (const std::int16_t number : DrawSample(c.lotSize, c.sampleCount, [] {})) {
            ++counts[static_cast<std::size_t>((number - 1) / perBucket)];
        }
    }
    const double expected = static_cast<double>(c.runs) * c.sampleCount / c.buckets;
    EXPECT_LT(ChiSquare(counts, expected), c.critical);
}

INSTANTIATE_TEST_SUITE_P(Sizes, InclusionFrequency,
                         ::testing::Values(InclusionCase{50, 10, 20000, 50, kCritical49},
                                           InclusionCase{32736, 1000, 400, 32, kCritical31}));

}  // namespace
}  // namespace core
