#pragma once

// The operating characteristic of a single sampling plan (n, Ac): how likely a lot is to be
// accepted, as a function of its quality, for a series of lots (binomial).

#include <vector>

namespace core {

// Pa at `fraction` nonconforming (0 to 1): the chance of at most Ac nonconforming in n.
double AcceptanceProbability(int sampleSize, int acceptance, double fraction);

// The fraction nonconforming at which Pa falls to `probability` (between 0 and 1, exclusive):
// at 0.10, the quality the consumer is protected against (LQ10).
double FractionAccepted(int sampleSize, int acceptance, double probability);

struct OcPoint {
    double percent;   // nonconforming, in percent
    double accepted;  // Pa, 0 to 1
};
// The curve from 0 to `maxPercent`, in `steps` equal steps.
std::vector<OcPoint> OcCurve(int sampleSize, int acceptance, double maxPercent, int steps);

}  // namespace core
