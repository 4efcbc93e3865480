// SPDX-License-Identifier: GPL-3.0-or-later
// How long the school's tasks take (tasks/): each task's whole answer, all
// its lines proven, per iteration, at n = 100 (a classroom's), 10^6 and
// 2^31 - 1 (the end of the range). Not a test: it measures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "tasks/confidence_interval.h"
#include "tasks/normal_approximation.h"
#include "tasks/sigma_ranges.h"
#include "tasks/significance_test.h"
#include "tasks/smallest_n.h"

namespace {

using namespace kalmira;
using namespace kalmira::tasks;

constexpr std::int32_t kSizes[] = {100, 1000000, 2147483647};

void RegisterEach(const char* name, void (*run)(benchmark::State&, std::int32_t))
{
    for (const std::int32_t n : kSizes)
        benchmark::RegisterBenchmark((std::string(name) + ", n = " + std::to_string(n)).c_str(),
                                     [run, n](benchmark::State& state) { run(state, n); })
            ->Unit(benchmark::kMillisecond);
}

// Two-sided at α = 5 % with p₁ one deviation of the estimate away: four
// boundaries' searches, both errors.
void Test(benchmark::State& state, std::int32_t n)
{
    const SignificanceTest t{TestSide::TwoSided, n, 0.5L, 0.05L,
                             0.5L + 0.5L / std::sqrt(static_cast<extended>(n))};
    for (auto _ : state) benchmark::DoNotOptimize(AnswerSignificanceTest(t));
}

// The smallest n with P(X >= k) >= 0.9 where the answer is about n: k the
// mean at p = 0.3 less two deviations.
void SmallestN(benchmark::State& state, std::int32_t n)
{
    const extended p = 0.3L;
    const auto k = static_cast<std::int32_t>(n * p - 2 * std::sqrt(n * p * (1 - p)));
    const SmallestNTask t{SmallestNCondition::AtLeastK, p, k, 0.9L};
    for (auto _ : state) benchmark::DoNotOptimize(AnswerSmallestN(t));
}

void Sigma(benchmark::State& state, std::int32_t n)
{
    const SigmaRange r{n, 0.3L, 1.96L};
    for (auto _ : state) benchmark::DoNotOptimize(AnswerSigmaRange(r));
}

void Confidence(benchmark::State& state, std::int32_t n)
{
    const ConfidenceTask t{n, static_cast<std::int32_t>(n * 0.4), 0.95L};
    for (auto _ : state) benchmark::DoNotOptimize(AnswerConfidence(t));
}

// The 2σ range's probability, exact and approximated.
void Approximation(benchmark::State& state, std::int32_t n)
{
    const double mean = n * 0.5, deviation = std::sqrt(n * 0.25);
    const ApproximationTask t{n, 0.5L, static_cast<std::int64_t>(mean - 2 * deviation),
                              static_cast<std::int64_t>(mean + 2 * deviation)};
    for (auto _ : state) benchmark::DoNotOptimize(AnswerApproximation(t));
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterEach("Signifikanztest beidseitig", Test);
    RegisterEach("Mindestanzahl P(X >= k) >= 0.9", SmallestN);
    RegisterEach("Sigma-Umgebung 1.96", Sigma);
    RegisterEach("Konfidenzintervall 0.95", Confidence);
    RegisterEach("Naeherung 2 sigma", Approximation);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
