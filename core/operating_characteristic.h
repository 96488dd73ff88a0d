#pragma once

// How a sampling plan performs, as a function of the quality of what is submitted: the chance of
// accepting a lot (the OC), the average sample number of a double plan (ASN), and under
// rectifying inspection, where a rejected lot is inspected 100 % and every nonconforming item
// found is replaced, the average outgoing quality (AOQ) and the average total inspection (ATI).

#include <cstdint>
#include <vector>

namespace core {

// How the count in a sample falls: binomial for nonconforming items in a series of lots, Poisson
// for nonconformities (an item may carry several), hypergeometric for nonconforming items in one
// isolated lot whose size is known.
enum class CountModel { kBinomial, kPoisson, kHypergeometric };

// A plan as the curves read it: one stage when `secondSize` is 0; the second stage's numbers
// count both samples together.
struct Stages {
    int sampleSize;
    int acceptance;
    int rejection;
    int secondSize = 0;
    int acceptance2 = 0;
    int rejection2 = 0;
};
Stages SingleStages(int sampleSize, int acceptance);

struct Performance {
    double accepted;        // Pa
    double acceptedFirst;   // accepted on the first sample
    double averageSample;   // ASN: items inspected by the plan, on average
    double outgoing;        // AOQ, in the unit of the quality
    double totalInspected;  // ATI, in items
};

// At `quality`: the fraction nonconforming (0 to 1), or nonconformities per item (0 or more)
// for the Poisson model. `lotSize` is the lot's N, which AOQ, ATI and the hypergeometric need.
Performance PerformanceAt(const Stages& plan, CountModel model, double quality,
                          std::uint64_t lotSize);

// The quality at which Pa falls to `probability` (between 0 and 1, exclusive): at 0.10, the
// quality the consumer is protected against (LQ10).
double QualityAccepted(const Stages& plan, CountModel model, double probability,
                       std::uint64_t lotSize);

// The average outgoing quality limit: the greatest AOQ, and the quality where it falls.
struct OutgoingLimit {
    double quality;
    double outgoing;
};
OutgoingLimit OutgoingQualityLimit(const Stages& plan, CountModel model, std::uint64_t lotSize);

struct CurvePoint {
    double percent;  // nonconforming, or nonconformities per 100 items
    Performance performance;
};
// The curves from 0 to `maxPercent`, in `steps` equal steps.
std::vector<CurvePoint> Curve(const Stages& plan, CountModel model, std::uint64_t lotSize,
                              double maxPercent, int steps);

}  // namespace core
