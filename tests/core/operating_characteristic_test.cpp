#include "core/operating_characteristic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace core {
namespace {

constexpr std::uint64_t kEndless = std::numeric_limits<std::uint64_t>::max();

// Exact binomial sums, worked out in rational arithmetic apart from this program.
TEST(OperatingCharacteristic, MatchesExactBinomialSums) {
    struct Case {
        int n;
        int ac;
        double p;
        double pa;
    };
    for (const Case& c : {
             Case{50, 1, 0.005, 9.738684759301099e-01}, Case{50, 1, 0.01, 9.105646869039693e-01},
             Case{50, 1, 0.02, 7.357713944617263e-01}, Case{50, 1, 0.05, 2.794317523206958e-01},
             Case{50, 1, 0.1, 3.378585969243186e-02}, Case{125, 3, 0.005, 9.962516726302652e-01},
             Case{125, 3, 0.01, 9.625509378366359e-01}, Case{125, 3, 0.02, 7.586698045031475e-01},
             Case{125, 3, 0.05, 1.237846977832272e-01}, Case{125, 3, 0.1, 1.041970285285575e-03},
             Case{13, 0, 0.05, 5.133420832795051e-01}, Case{80, 2, 0.02, 7.844188869753561e-01},
             Case{2000, 21, 0.01, 6.441245850773637e-01},
             Case{2000, 21, 0.1, 1.139709785164363e-62},  // where (1 - p)^n alone underflows
         }) {
        const Performance at =
            PerformanceAt(SingleStages(c.n, c.ac), CountModel::kBinomial, c.p, kEndless);
        EXPECT_NEAR(at.accepted / c.pa, 1.0, 1e-9) << c.n << " " << c.ac << " " << c.p;
        EXPECT_EQ(at.acceptedFirst, at.accepted);
        EXPECT_EQ(at.averageSample, c.n);
    }
    EXPECT_EQ(PerformanceAt(SingleStages(50, 1), CountModel::kBinomial, 0.0, 500).accepted, 1.0);
    EXPECT_EQ(PerformanceAt(SingleStages(50, 1), CountModel::kBinomial, 1.0, 500).accepted, 0.0);
}

TEST(OperatingCharacteristic, PoissonCountsNonconformitiesPerItem) {
    // n 50 at 2 nonconformities per 100 items: λ = 1, Pa(Ac 1) = 2/e; Ac 3: e^-1 (1 + 1 + 1/2
    // + 1/6).
    EXPECT_NEAR(PerformanceAt(SingleStages(50, 1), CountModel::kPoisson, 0.02, kEndless).accepted,
                2 / std::exp(1.0), 1e-15);
    EXPECT_NEAR(PerformanceAt(SingleStages(50, 3), CountModel::kPoisson, 0.02, kEndless).accepted,
                (1 + 1 + 0.5 + 1.0 / 6) / std::exp(1.0), 1e-15);
    // An item may carry several: at 150 per 100 items, n 2 with Ac 30 of the table's 1000 column.
    const double lambda = 3.0;
    double sum = 0;
    double term = std::exp(-lambda);
    for (int d = 0; d <= 30; ++d, term *= lambda / d) sum += term;
    EXPECT_NEAR(PerformanceAt(SingleStages(2, 30), CountModel::kPoisson, 1.5, kEndless).accepted,
                sum, 1e-12);
}

TEST(OperatingCharacteristic, HypergeometricCountsTheItemsOfOneLot) {
    // N 10 with 2 nonconforming (p 0.2), n 3: none in the sample C(8,3)/C(10,3) = 56/120, one
    // 2·C(8,2)/120 = 56/120.
    const auto pa = [](int n, int ac, double p, std::uint64_t lot) {
        return PerformanceAt(SingleStages(n, ac), CountModel::kHypergeometric, p, lot).accepted;
    };
    EXPECT_NEAR(pa(3, 0, 0.2, 10), 56.0 / 120, 1e-14);
    EXPECT_NEAR(pa(3, 1, 0.2, 10), 112.0 / 120, 1e-14);
    // A sample of the whole lot finds every nonconforming item.
    EXPECT_EQ(pa(10, 1, 0.2, 10), 0.0);
    EXPECT_NEAR(pa(10, 2, 0.2, 10), 1.0, 1e-14);
    // A lot far larger than the sample is all but binomial.
    EXPECT_NEAR(pa(50, 1, 0.02, 2'000'000'000),
                PerformanceAt(SingleStages(50, 1), CountModel::kBinomial, 0.02, kEndless).accepted,
                1e-12);
}

TEST(OperatingCharacteristic, DoublePlanSumsBothStages) {
    // 32 + 32, 0/2 then 1/2, at p 0.02: accepted at once with none, or with one and then none.
    const Stages plan{32, 0, 2, 32, 1, 2};
    const double q = 0.98;
    const double none = std::pow(q, 32);
    const double one = 32 * 0.02 * std::pow(q, 31);
    const Performance at = PerformanceAt(plan, CountModel::kBinomial, 0.02, 500);
    EXPECT_NEAR(at.acceptedFirst, none, 1e-14);
    EXPECT_NEAR(at.accepted, none + one * none, 1e-14);
    EXPECT_NEAR(at.averageSample, 32 + 32 * one, 1e-12);
    EXPECT_NEAR(at.outgoing, 0.02 * (none * (500 - 32) + one * none * (500 - 64)) / 500, 1e-14);
    EXPECT_NEAR(at.totalInspected, none * 32 + one * none * 64 + (1 - at.accepted) * 500, 1e-10);

    // The same plan on one lot of 12 with 2 nonconforming, 3 + 3: the second sample comes from
    // the 9 left, one of them nonconforming.
    const Stages small{3, 0, 2, 3, 1, 2};
    const double first0 = 120.0 / 220;     // C(10,3)/C(12,3)
    const double first1 = 2 * 45.0 / 220;  // 2·C(10,2)/C(12,3)
    const double second0 = 56.0 / 84;      // C(8,3)/C(9,3)
    const Performance lot = PerformanceAt(small, CountModel::kHypergeometric, 2.0 / 12, 12);
    EXPECT_NEAR(lot.accepted, first0 + first1 * second0, 1e-14);
    EXPECT_NEAR(lot.averageSample, 3 + 3 * first1, 1e-13);
}

TEST(OperatingCharacteristic, RectifyingInspectionOfASinglePlan) {
    // AOQ = p·Pa·(N − n)/N and ATI = n + (1 − Pa)(N − n).
    const Stages plan = SingleStages(50, 1);
    for (const double p : {0.0, 0.01, 0.02, 0.05, 0.2}) {
        const Performance at = PerformanceAt(plan, CountModel::kBinomial, p, 500);
        EXPECT_NEAR(at.outgoing, p * at.accepted * 450 / 500, 1e-15) << p;
        EXPECT_NEAR(at.totalInspected, 50 + (1 - at.accepted) * 450, 1e-11) << p;
    }
}

TEST(OperatingCharacteristic, FindsTheQualityOfAGivenAcceptanceAndTheOutgoingLimit) {
    for (const CountModel model : {CountModel::kBinomial, CountModel::kPoisson}) {
        for (const Stages& plan : {SingleStages(50, 1), SingleStages(125, 3), SingleStages(2, 0),
                                   Stages{32, 0, 2, 32, 1, 2}}) {
            const double lq10 = QualityAccepted(plan, model, 0.10, 1000);
            EXPECT_NEAR(PerformanceAt(plan, model, lq10, 1000).accepted, 0.10, 1e-12);
            // The AOQL against a scan a hundred times finer than the search's own grid.
            const OutgoingLimit limit = OutgoingQualityLimit(plan, model, 1000);
            double scanned = 0;
            for (int i = 0; i <= 100000; ++i) {
                scanned = std::max(
                    scanned, PerformanceAt(plan, model, lq10 * 3 * i / 100000, 1000).outgoing);
            }
            EXPECT_GE(limit.outgoing, scanned - 1e-12) << plan.sampleSize;
            EXPECT_NEAR(PerformanceAt(plan, model, limit.quality, 1000).outgoing, limit.outgoing,
                        1e-15);
        }
    }
    // The textbook figure: n 50, Ac 1 on large lots has an AOQL near 0.84/n (Poisson).
    EXPECT_NEAR(OutgoingQualityLimit(SingleStages(50, 1), CountModel::kPoisson, kEndless).outgoing,
                0.8400 / 50, 0.0001 / 50);
    const std::vector<CurvePoint> curve =
        Curve(SingleStages(50, 1), CountModel::kBinomial, 500, 10.0, 4);
    ASSERT_EQ(curve.size(), 5u);
    EXPECT_EQ(curve.front().percent, 0.0);
    EXPECT_EQ(curve.back().percent, 10.0);
    EXPECT_NEAR(curve.back().performance.accepted, 3.378585969243186e-02, 1e-12);
}

}  // namespace
}  // namespace core
