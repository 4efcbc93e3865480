// SPDX-License-Identifier: GPL-3.0-or-later
// The heavy cumulative cases: the shipped kernels against the plain loop of
// single-term calls (the plain loops) in the same run, with the machine's x87
// limit measured alongside. Before anything is timed, every case's result is
// checked to be the plain loop's to the last bit; a difference ends the run
// with exit code 1.
//
// Counters: ops/s counts the arithmetic operations the plain definition makes
// (see each case); of_limit is the share of what a loop of independent x87
// divisions and multiplications reaches on all cores of this machine. A
// summary table (kernel, plain loop, ratio, share of the limit) closes the
// output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "distributions/cumulative_sums.h"
#include "common/meldung.h"
#include "distributions/UDiskrVerteilungen.h"
#include "x87/fpu_setting.h"

namespace {

using namespace kalmira;

struct Case {
    std::string name;
    std::function<extended()> fast;
    std::function<extended()> plain;
    double passes;  // of the plain definition
};

double BinomPasses(std::int64_t n, std::int64_t k)
{
    // A term's reduced count k' = min(i, n - i): k' passes of four operations
    // and n - 2k' of one; counted as operations.
    double ops = 0;
    for (std::int64_t i = 0; i <= k; ++i) {
        const std::int64_t r = std::min(i, n - i);
        ops += 4.0 * static_cast<double>(r) + static_cast<double>(n - 2 * r);
    }
    return ops;
}

double KoeffSteps(std::int64_t n, std::int64_t k)
{
    if (k > n || k < 2)
        return 0;
    return static_cast<double>(std::min(k, n - k) - 1);
}

double HypPasses(std::int64_t n, std::int64_t NGr, std::int64_t M, std::int64_t k)
{
    double steps = 0;
    for (std::int64_t i = 0; i <= k; ++i)
        steps += KoeffSteps(M, i) + KoeffSteps(NGr, n) + KoeffSteps(NGr - M, n - i);
    return steps;
}

double GeoPasses(std::int64_t k)
{
    // IntPower(q, m): one squaring per bit below the top, one multiplication
    // per set bit.
    double ops = 0;
    for (std::int64_t m = 0; m < k; ++m) {
        if (m == 0)
            continue;
        int bits = 0;
        int ones = 0;
        for (std::int64_t x = m; x != 0; x >>= 1, ++bits)
            ones += static_cast<int>(x & 1);
        ops += bits - 1 + ones;
    }
    return ops;
}

std::vector<Case> Cases()
{
    return {
        {"BinomVertSumme(20000,10000,0.3)", [] { return BinomVertSumme(20000, 10000, 0.3L); },
         [] { return plain::BinomVertSumme(20000, 10000, 0.3L); }, BinomPasses(20000, 10000)},
        {"BinomVertSumme(50000,25000,0.3)", [] { return BinomVertSumme(50000, 25000, 0.3L); },
         [] { return plain::BinomVertSumme(50000, 25000, 0.3L); }, BinomPasses(50000, 25000)},
        {"BinomVertSumme(100000,50000,0.5)", [] { return BinomVertSumme(100000, 50000, 0.5L); },
         [] { return plain::BinomVertSumme(100000, 50000, 0.5L); }, BinomPasses(100000, 50000)},
        {"BinomVertSumme(10^6,5*10^5,0.001)", [] { return BinomVertSumme(1000000, 500000, 0.001L); },
         [] { return plain::BinomVertSumme(1000000, 500000, 0.001L); }, BinomPasses(1000000, 500000)},
        {"HypGeoVertSumme(8000,16000,8000,4000)", [] { return HypGeoVertSumme(8000, 16000, 8000, 4000); },
         [] { return plain::HypGeoVertSumme(8000, 16000, 8000, 4000); }, HypPasses(8000, 16000, 8000, 4000)},
        {"PoissonVertSumme(1754,500)", [] { return PoissonVertSumme(1754, 500.0L); },
         [] { return plain::PoissonVertSumme(1754, 500.0L); }, 1753.0 * 1754.0 / 2.0},
        {"PoissonVertSumme(1600,1500)", [] { return PoissonVertSumme(1600, 1500.0L); },
         [] { return plain::PoissonVertSumme(1600, 1500.0L); }, 1599.0 * 1600.0 / 2.0},
        {"GeoVertSumme(10^7,10^-9)", [] { return GeoVertSumme(10000000, 1e-9L); },
         [] { return plain::GeoVertSumme(10000000, 1e-9L); }, GeoPasses(10000000)},
    };
}

// Operations per second of one core on a loop of independent x87 operations
// shaped like a binomial pass (one division, three multiplications), eight
// chains at a time so that only the units' throughput limits it.
double MeasureX87Limit()
{
    EstablishFloatingPointSetting();
    extended r[8] = {1.0L, 1.1L, 1.2L, 1.3L, 1.4L, 1.5L, 1.6L, 1.7L};
    const extended d = 1.0000001L;
    const extended m = 1.0000001L;
    constexpr long kPasses = 4'000'000;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < kPasses; ++i) {
        for (auto& x : r) {
            x = x / d;
            x = x * m;
            x = x * m;
            x = x / m;
        }
        asm volatile("" : : "m"(r));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(r);
    return 4.0 * 8.0 * kPasses / seconds;
}

double g_limit = 1.0;

void Run(benchmark::State& state, const Case& c, bool fast)
{
    EstablishFloatingPointSetting();
    ScopedMeldungSink quiet([](const std::string&) {});
    const auto& f = fast ? c.fast : c.plain;
    for (auto _ : state)
        benchmark::DoNotOptimize(f());
    state.counters["ops/s"] = benchmark::Counter(c.passes, benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps each run's time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;  // reported in ms
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

double TimeOf(const std::map<std::string, double>& seconds, const std::string& prefix)
{
    for (const auto& [name, value] : seconds)
        if (name.rfind(prefix, 0) == 0)
            return value;
    return 0.0;
}

bool SameBits(extended a, extended b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    EstablishFloatingPointSetting();
    ScopedMeldungSink quiet([](const std::string&) {});

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    g_limit = MeasureX87Limit() * cores;
    std::printf("x87 limit: %.3g ops/s on %u core(s)\n", g_limit, cores);

    for (const Case& c : Cases()) {
        const extended fast = c.fast();
        const extended plain = c.plain();
        if (!SameBits(fast, plain)) {
            std::fprintf(stderr, "MISMATCH in %s: the kernel differs from the plain loop\n", c.name.c_str());
            return 1;
        }
        std::printf("identical: %s\n", c.name.c_str());
    }
    const std::vector<Case> cases = Cases();
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(("fast/" + c.name).c_str(), [c](benchmark::State& s) { Run(s, c, true); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("plain/" + c.name).c_str(), [c](benchmark::State& s) { Run(s, c, false); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n| case | kernel | plain loop | ratio | kernel ops/s | of x87 limit |\n|---|---|---|---|---|---|\n");
    for (const Case& c : cases) {
        const double fast = TimeOf(reporter.seconds, "fast/" + c.name);
        const double plain = TimeOf(reporter.seconds, "plain/" + c.name);
        if (fast <= 0.0 || plain <= 0.0)
            continue;
        std::printf("| %s | %.1f ms | %.1f ms | %.1fx | %.3g | %.0f %% |\n", c.name.c_str(), fast * 1e3, plain * 1e3,
                    plain / fast, c.passes / fast, 100.0 * c.passes / fast / g_limit);
    }
    std::printf("x87 limit: %.3g ops/s on %u core(s)\n", g_limit, cores);
    return 0;
}
