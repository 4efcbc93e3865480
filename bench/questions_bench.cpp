// SPDX-License-Identifier: GPL-3.0-or-later
// How long the questions take (questions/questions.h): one answer per
// iteration, each with its proven text, at sizes from a classroom's to the
// end of the parameter ranges. Not a test: it measures.
#include <benchmark/benchmark.h>

#include "questions/questions.h"

namespace {

using namespace kalmira;
using namespace kalmira::questions;

constexpr std::int32_t kMaxInt = 2147483647;

void BinomialUpperTail(benchmark::State& state)
{
    const Parameters d = Binomial(1000, 0.5L);
    for (auto _ : state) benchmark::DoNotOptimize(UpperAt(d, 990));
}
BENCHMARK(BinomialUpperTail)->Name("binomial P(X >= 990), n = 1000, p = 1/2");

void BinomialIntervalAtScale(benchmark::State& state)
{
    const Parameters d = Binomial(kMaxInt, 0.5L);
    for (auto _ : state) benchmark::DoNotOptimize(Interval(d, 1073700000, 1073800000));
}
BENCHMARK(BinomialIntervalAtScale)
    ->Name("binomial P(a <= X <= b) around the mode, n = 2^31 - 1")
    ->Unit(benchmark::kMillisecond);

void BinomialQuantileAtScale(benchmark::State& state)
{
    const Parameters d = Binomial(kMaxInt, 0.5L);
    for (auto _ : state) benchmark::DoNotOptimize(QuantileOf(d, 0.95L));
}
BENCHMARK(BinomialQuantileAtScale)
    ->Name("binomial quantile 0.95, n = 2^31 - 1")
    ->Unit(benchmark::kMillisecond);

void BinomialQuantileSmall(benchmark::State& state)
{
    const Parameters d = Binomial(20, 0.7L);
    for (auto _ : state) benchmark::DoNotOptimize(QuantileOf(d, 0.95L));
}
BENCHMARK(BinomialQuantileSmall)->Name("binomial quantile 0.95, n = 20");

void PoissonQuantile(benchmark::State& state)
{
    const Parameters d = Poisson(1e6L);
    for (auto _ : state) benchmark::DoNotOptimize(QuantileOf(d, 0.95L));
}
BENCHMARK(PoissonQuantile)->Name("Poisson quantile 0.95, mu = 10^6")->Unit(benchmark::kMillisecond);

void BinomialTable(benchmark::State& state)
{
    const Parameters d = Binomial(20, 0.7L);
    for (auto _ : state) benchmark::DoNotOptimize(Table(d, 0, 20, 1));
}
BENCHMARK(BinomialTable)->Name("binomial table n = 20, 21 rows");

void NormalFarTail(benchmark::State& state)
{
    const Parameters d = Normal(0.0L, 1.0L);
    for (auto _ : state) benchmark::DoNotOptimize(UpperAt(d, 40.0L));
}
BENCHMARK(NormalFarTail)->Name("normal P(X > 40)");

void NormalInterval(benchmark::State& state)
{
    const Parameters d = Normal(0.7L, 2.5L);
    for (auto _ : state) benchmark::DoNotOptimize(Interval(d, -1.0L, 2.0L));
}
BENCHMARK(NormalInterval)->Name("normal P(-1 <= X <= 2)");

void NormalQuantile(benchmark::State& state)
{
    const Parameters d = Normal(0.7L, 2.5L);
    for (auto _ : state) benchmark::DoNotOptimize(QuantileOf(d, 0.975L));
}
BENCHMARK(NormalQuantile)->Name("normal quantile 0.975")->Unit(benchmark::kMillisecond);

void NormalTable(benchmark::State& state)
{
    const Parameters d = Normal(0.7L, 2.5L);
    for (auto _ : state) benchmark::DoNotOptimize(Table(d, -3.0L, 3.0L, 0.5L));
}
BENCHMARK(NormalTable)->Name("normal table, 13 rows")->Unit(benchmark::kMillisecond);

void ExponentialInterval(benchmark::State& state)
{
    const Parameters d = Exponential(0.02L);
    for (auto _ : state) benchmark::DoNotOptimize(Interval(d, 10.0L, 20.0L));
}
BENCHMARK(ExponentialInterval)->Name("exponential P(10 <= X <= 20)");

void ChartBars(benchmark::State& state)
{
    // What a chart of n = 1000 asks: every bar's P(X = k) as a double.
    const Parameters d = Binomial(1000, 0.5L);
    for (auto _ : state)
        for (int k = 0; k <= 1000; ++k) benchmark::DoNotOptimize(PointValue(d, k));
}
BENCHMARK(ChartBars)->Name("PointValue for 1001 bars, n = 1000")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
