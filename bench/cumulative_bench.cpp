// SPDX-License-Identifier: GPL-3.0-or-later
// The cumulative functions on large counts, one complete call per iteration.
// "passes/s" counts the innermost passes the call performs.
#include <benchmark/benchmark.h>

#include "common/meldung.h"
#include "distributions/UDiskrVerteilungen.h"
#include "numbertext/fpu_setting.h"

namespace {

using namespace kalmira;

// BinomVert(n, i, p) makes min(i, n - i) passes plus n - 2 min(i, n - i).
double BinomPasses(std::int64_t n, std::int64_t k)
{
    double passes = 0;
    for (std::int64_t i = 0; i <= k; ++i) {
        const std::int64_t reduced = 2 * i > n ? n - i : i;
        passes += static_cast<double>(reduced + (n - 2 * reduced));
    }
    return passes;
}

void BM_BinomVertSumme(benchmark::State& state)
{
    EstablishFloatingPointSetting();
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto k = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(BinomVertSumme(n, k, 0.3L));
    state.counters["passes/s"] = benchmark::Counter(BinomPasses(n, k), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BinomVertSumme)->Args({20000, 10000})->Unit(benchmark::kMillisecond);

void BM_HypGeoVertSumme(benchmark::State& state)
{
    EstablishFloatingPointSetting();
    ScopedMeldungSink quiet([](const std::string&) {});
    for (auto _ : state)
        benchmark::DoNotOptimize(HypGeoVertSumme(8000, 16000, 8000, 4000));
    // Per term: C(8000, i), C(16000, 8000), C(8000, 8000 - i) guarded passes.
    double passes = 0;
    for (int i = 0; i <= 4000; ++i)
        passes += std::min(i, 8000 - i) + 8000 + std::min(8000 - i, i);
    state.counters["passes/s"] = benchmark::Counter(passes, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HypGeoVertSumme)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeoVertSumme(benchmark::State& state)
{
    EstablishFloatingPointSetting();
    for (auto _ : state)
        benchmark::DoNotOptimize(GeoVertSumme(1000000, 0.5L));
    state.counters["passes/s"] = benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GeoVertSumme)->Unit(benchmark::kMillisecond);

void BM_PoissonVertSumme(benchmark::State& state)
{
    EstablishFloatingPointSetting();
    for (auto _ : state)
        benchmark::DoNotOptimize(PoissonVertSumme(1754, 500.0L));
    // The factorials 0! .. 1754!, one guarded pass per factor.
    state.counters["passes/s"] = benchmark::Counter(1753.0 * 1754.0 / 2.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PoissonVertSumme)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
