// DrawSample beside two baselines measured in the same run: the floor (the same generator,
// reseeded the same way, drawing n values and sorting n numbers) and the draw written with
// sorted lists of texts. Prints the ratios after the table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "core/sample_draw.h"
#include "testing/literal_draw.h"

namespace {

void Floor(benchmark::State& state) {
    const auto lot = static_cast<std::int16_t>(state.range(0));
    const auto count = static_cast<std::int16_t>(state.range(1));
    for (auto _ : state) {
        core::ClockMixedGenerator generator;
        std::vector<std::int16_t> numbers;
        numbers.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            generator.ReseedFromClock();
            numbers.push_back(static_cast<std::int16_t>(generator.Next() * lot) + 1);
        }
        std::sort(numbers.begin(), numbers.end());
        benchmark::DoNotOptimize(numbers.data());
    }
}

void Draw(benchmark::State& state) {
    const auto lot = static_cast<std::int16_t>(state.range(0));
    const auto count = static_cast<std::int16_t>(state.range(1));
    for (auto _ : state) {
        auto sample = core::DrawSample(lot, count, [] {});
        benchmark::DoNotOptimize(sample.data());
    }
}

void Literal(benchmark::State& state) {
    const auto lot = static_cast<std::int16_t>(state.range(0));
    const auto count = static_cast<std::int16_t>(state.range(1));
    for (auto _ : state) {
        core::ClockMixedGenerator generator;
        auto draw = testing_support::DrawLiterally(lot, count, generator);
        benchmark::DoNotOptimize(draw.sample.data());
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({32736, 1000})->Args({100, 10});
}
BENCHMARK(Floor)->Apply(Sizes);
BENCHMARK(Draw)->Apply(Sizes);
BENCHMARK(Literal)->Apply(Sizes);

// Collects the mean CPU time of each run to print the ratios at the end.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
    }
    void PrintRatios() const {
        for (const char* size : {"32736/1000", "100/10"}) {
            const auto time = [&](const char* name) {
                const auto it = times_.find(std::string(name) + "/" + size);
                return it == times_.end() ? std::nan("") : it->second;
            };
            const double floor = time("Floor");
            const double draw = time("Draw");
            const double literal = time("Literal");
            std::printf("(%s): Draw/Floor = %.2f, Literal/Floor = %.1f, Literal/Draw = %.1f\n",
                        size, draw / floor, literal / floor, literal / draw);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
}
