#pragma once

// A console reporter that also keeps each benchmark's mean time, so a program can print the
// ratios of its measurements to the baselines measured in the same run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    // Prints measured / baseline for two benchmark names; nan where one did not run.
    void PrintRatio(const std::string& measured, const std::string& baseline) const {
        std::printf("%s / %s = %.2f\n", measured.c_str(), baseline.c_str(),
                    Time(measured) / Time(baseline));
    }

private:
    double Time(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? std::nan("") : it->second;
    }

    std::map<std::string, double> times_;
};
