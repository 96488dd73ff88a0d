#include "core/operating_characteristic.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

double LogChoose(double n, double k) {
    return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1);
}

// Beyond this the hypergeometric's logarithms lose more to cancellation than it differs from the
// binomial (by about n / N).
constexpr std::uint64_t kLargestHypergeometricLot = 1'000'000'000;

// The chances of each count in one stage's sample. Each term in logarithms, so that (1 - p)^n
// cannot underflow for a large sample.
class CountChances {
public:
    CountChances(CountModel model, double quality, std::uint64_t lotSize)
        : model_(model), quality_(quality) {
        if (model_ == CountModel::kHypergeometric && lotSize > kLargestHypergeometricLot) {
            model_ = CountModel::kBinomial;
        }
        lot_ = static_cast<double>(lotSize);
        nonconformingInLot_ = std::clamp(std::round(quality * lot_), 0.0, lot_);
    }

    // The chance of `count` in a sample of `size`, `taken` items and `found` of them
    // nonconforming having gone before it from the same lot.
    double Of(int size, int count, int taken = 0, int found = 0) const {
        if (count < 0) return 0.0;
        switch (model_) {
            case CountModel::kPoisson: {
                const double mean = size * quality_;
                if (mean <= 0) return count == 0 ? 1.0 : 0.0;
                return std::exp(-mean + count * std::log(mean) - std::lgamma(count + 1.0));
            }
            case CountModel::kHypergeometric: {
                const double lot = lot_ - taken;
                const double bad = nonconformingInLot_ - found;
                const double n = std::min<double>(size, lot);
                if (count > bad || n - count > lot - bad || count > n || bad < 0) return 0.0;
                return std::exp(LogChoose(bad, count) + LogChoose(lot - bad, n - count) -
                                LogChoose(lot, n));
            }
            case CountModel::kBinomial:
                break;
        }
        if (count > size) return 0.0;
        if (quality_ <= 0) return count == 0 ? 1.0 : 0.0;
        if (quality_ >= 1) return count == size ? 1.0 : 0.0;
        return std::exp(LogChoose(size, count) + count * std::log(quality_) +
                        (size - count) * std::log1p(-quality_));
    }

    double AtMost(int size, int most, int taken = 0, int found = 0) const {
        double sum = 0.0;
        for (int d = 0; d <= most; ++d) sum += Of(size, d, taken, found);
        return std::fmin(sum, 1.0);
    }

private:
    CountModel model_;
    double quality_;
    double lot_ = 0;
    double nonconformingInLot_ = 0;
};

double UpperQuality(CountModel model) {
    // Nonconformities per item have no ceiling; a plan of these tables rejects long before 20.
    return model == CountModel::kPoisson ? 20.0 : 1.0;
}

}  // namespace

Stages SingleStages(int sampleSize, int acceptance) {
    return {sampleSize, acceptance, acceptance + 1};
}

Performance PerformanceAt(const Stages& plan, CountModel model, double quality,
                          std::uint64_t lotSize) {
    const CountChances chances(model, quality, lotSize);
    const double lot = static_cast<double>(lotSize);
    const double first = std::min<double>(plan.sampleSize, lot);
    Performance result{};
    result.acceptedFirst = chances.AtMost(plan.sampleSize, plan.acceptance);
    double acceptedSecond = 0.0;
    double secondDrawn = 0.0;
    if (plan.secondSize > 0) {
        for (int d = plan.acceptance + 1; d < plan.rejection; ++d) {
            const double here = chances.Of(plan.sampleSize, d);
            secondDrawn += here;
            acceptedSecond +=
                here * chances.AtMost(plan.secondSize, plan.acceptance2 - d, plan.sampleSize, d);
        }
    }
    const double second = std::min<double>(plan.secondSize, lot - first);
    result.accepted = std::fmin(result.acceptedFirst + acceptedSecond, 1.0);
    result.averageSample = first + second * secondDrawn;
    // Accepted lots pass their uninspected rest; rejected ones leave sorted to the last item.
    result.outgoing =
        quality * (result.acceptedFirst * (lot - first) + acceptedSecond * (lot - first - second)) /
        lot;
    result.totalInspected = result.acceptedFirst * first + acceptedSecond * (first + second) +
                            (1 - result.accepted) * lot;
    return result;
}

double QualityAccepted(const Stages& plan, CountModel model, double probability,
                       std::uint64_t lotSize) {
    // Pa falls as the quality worsens, so halving the interval finds it to the last bit.
    double low = 0.0;
    double high = UpperQuality(model);
    for (int step = 0; step < 200 && high - low > 1e-15; ++step) {
        const double middle = (low + high) / 2;
        (PerformanceAt(plan, model, middle, lotSize).accepted > probability ? low : high) = middle;
    }
    return (low + high) / 2;
}

OutgoingLimit OutgoingQualityLimit(const Stages& plan, CountModel model, std::uint64_t lotSize) {
    // AOQ rises from 0 and falls back to 0 once nearly every lot is rejected: a fine grid up to
    // there finds the peak's neighbourhood, and for the smooth models a golden search its top.
    const double reach = QualityAccepted(plan, model, 1e-4, lotSize);
    const auto aoq = [&](double q) { return PerformanceAt(plan, model, q, lotSize).outgoing; };
    constexpr int kGrid = 1000;
    int best = 0;
    double highest = 0.0;  // AOQ at 0
    for (int i = 1; i <= kGrid; ++i) {
        const double here = aoq(reach * i / kGrid);
        if (here > highest) {
            best = i;
            highest = here;
        }
    }
    if (model == CountModel::kHypergeometric) return {reach * best / kGrid, highest};
    double low = reach * std::max(best - 1, 0) / kGrid;
    double high = reach * std::min(best + 1, kGrid) / kGrid;
    constexpr double kGolden = 0.6180339887498949;
    for (int step = 0; step < 100 && high - low > 1e-15; ++step) {
        const double a = high - kGolden * (high - low);
        const double b = low + kGolden * (high - low);
        if (aoq(a) < aoq(b)) {
            low = a;
        } else {
            high = b;
        }
    }
    const double top = (low + high) / 2;
    return {top, aoq(top)};
}

std::vector<CurvePoint> Curve(const Stages& plan, CountModel model, std::uint64_t lotSize,
                              double maxPercent, int steps) {
    std::vector<CurvePoint> points;
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double percent = maxPercent * i / steps;
        points.push_back({percent, PerformanceAt(plan, model, percent / 100, lotSize)});
    }
    return points;
}

}  // namespace core
