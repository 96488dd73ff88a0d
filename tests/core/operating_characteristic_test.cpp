#include "core/operating_characteristic.h"

#include <gtest/gtest.h>

namespace core {
namespace {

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
        EXPECT_NEAR(AcceptanceProbability(c.n, c.ac, c.p) / c.pa, 1.0, 1e-9)
            << c.n << " " << c.ac << " " << c.p;
    }
    EXPECT_EQ(AcceptanceProbability(50, 1, 0.0), 1.0);
    EXPECT_EQ(AcceptanceProbability(50, 1, 1.0), 0.0);
}

TEST(OperatingCharacteristic, FindsTheQualityOfAGivenAcceptance) {
    for (const auto& [n, ac] : {std::pair{50, 1}, std::pair{125, 3}, std::pair{2, 0}}) {
        const double lq10 = FractionAccepted(n, ac, 0.10);
        EXPECT_NEAR(AcceptanceProbability(n, ac, lq10), 0.10, 1e-12) << n;
    }
    const std::vector<OcPoint> curve = OcCurve(50, 1, 10.0, 4);
    ASSERT_EQ(curve.size(), 5u);
    EXPECT_EQ(curve.front().percent, 0.0);
    EXPECT_EQ(curve.back().percent, 10.0);
    EXPECT_NEAR(curve.back().accepted, 3.378585969243186e-02, 1e-12);
}

}  // namespace
}  // namespace core
