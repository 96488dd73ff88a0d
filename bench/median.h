#pragma once

// The median of a run's measurements: what the interleaved benchmarks compare, so that a few
// rounds slowed by the machine's other work do not move the figure.

#include <algorithm>
#include <vector>

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
