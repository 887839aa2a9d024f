// Median and 99th percentile (nearest rank) of a set of measurements.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

namespace tav::bench {

// Summarise sorts its own copy of the measurements and takes the median and 99th percentile from
// it through NearestRank, which needs ascending input; an empty set gives all zeros.
struct Summary {
    double median = 0, p99 = 0, mean = 0;
    size_t count = 0;
};

inline double NearestRank(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0;
    // Ranks count from 1: half of 5 values is 2.5, rounded up to rank 3, which is index 2.
    const size_t rank =
        static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    // The clamp lifts rank 0, from a fraction of 0, to 1 so that the subtraction cannot wrap.
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

inline Summary Summarise(std::vector<double> values) {
    Summary summary;
    summary.count = values.size();
    // Returning here keeps the mean from dividing by zero.
    if (values.empty()) return summary;
    std::sort(values.begin(), values.end());
    summary.median = NearestRank(values, 0.5);
    summary.p99 = NearestRank(values, 0.99);
    summary.mean = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    return summary;
}

}  // namespace tav::bench
