// DrawSample beside two baselines measured in the same run: the floor (the same generator,
// reseeded the same way, drawing n values and sorting n numbers) and the draw written with
// sorted lists of texts. Prints the ratios after the table (wall-clock means).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/ratio_reporter.h"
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"/32736/1000", "/100/10"}) {
        reporter.PrintRatio(std::string("Draw") + size, std::string("Floor") + size);
        reporter.PrintRatio(std::string("Literal") + size, std::string("Floor") + size);
        reporter.PrintRatio(std::string("Literal") + size, std::string("Draw") + size);
    }
    benchmark::Shutdown();
}
