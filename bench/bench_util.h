// Shared by the benchmarks: timing, and the one line each figure prints:
//   bench NAME: VALUE UNIT vs BASELINE UNIT = RATIOx (target OP LIMITx) PASS|FAIL
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

inline double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints the figure; atMost says whether the ratio is a ceiling or a floor.
// Returns true when the target is met.
inline bool Report(const char* name, double value, double baseline, const char* unit, bool atMost,
                   double limit) {
    const double ratio = value / baseline;
    const bool pass = atMost ? ratio <= limit : ratio >= limit;
    std::printf("bench %s: %.4g %s vs %.4g %s = %.2fx (target %s %.1fx) %s\n", name, value, unit, baseline, unit,
                ratio, atMost ? "<=" : ">=", limit, pass ? "PASS" : "FAIL");
    std::fflush(stdout);
    return pass;
}
