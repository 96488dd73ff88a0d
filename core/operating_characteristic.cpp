#include "core/operating_characteristic.h"

#include <cmath>

namespace core {

double AcceptanceProbability(int sampleSize, int acceptance, double fraction) {
    if (acceptance >= sampleSize || fraction <= 0.0) return 1.0;
    if (fraction >= 1.0) return 0.0;
    // Each term in logarithms, so that (1 - p)^n cannot underflow for a large sample.
    const double logP = std::log(fraction);
    const double logQ = std::log1p(-fraction);
    const double logNFactorial = std::lgamma(sampleSize + 1.0);
    double sum = 0.0;
    for (int d = 0; d <= acceptance; ++d) {
        sum += std::exp(logNFactorial - std::lgamma(d + 1.0) - std::lgamma(sampleSize - d + 1.0) +
                        d * logP + (sampleSize - d) * logQ);
    }
    return std::fmin(sum, 1.0);
}

double FractionAccepted(int sampleSize, int acceptance, double probability) {
    // Pa falls as p rises, so halving the interval finds it to the last bit.
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < 200 && high - low > 1e-15; ++step) {
        const double middle = (low + high) / 2;
        (AcceptanceProbability(sampleSize, acceptance, middle) > probability ? low : high) = middle;
    }
    return (low + high) / 2;
}

std::vector<OcPoint> OcCurve(int sampleSize, int acceptance, double maxPercent, int steps) {
    std::vector<OcPoint> points;
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double percent = maxPercent * i / steps;
        points.push_back({percent, AcceptanceProbability(sampleSize, acceptance, percent / 100)});
    }
    return points;
}

}  // namespace core
