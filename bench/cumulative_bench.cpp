// SPDX-License-Identifier: GPL-3.0-or-later
// The heavy cumulative cases: the shipped kernels against the plain loops and
// against the floor this machine allows, measured in the same run.
//
// 1. The x87 unit's latency and throughput (x87_speed).
// 2. Every case's kernel result is checked to be the plain loop's to the last
//    bit; a difference ends the run with exit code 1. The plain loop's one
//    run is also its timing (thread CPU time; it runs on one thread).
// 3. In a fresh child process each: the kernel's peak memory, and its thread
//    CPU time with the helper threads refused (one core, the least of a few
//    runs, each of enough calls to last a millisecond; a loaded machine
//    inflates it little).
// 4. Google Benchmark times the kernels on all cores (wall time, the least of
//    three repetitions).
// 5. Tables: the work each case needs, then kernel, plain loop and floor.
//
// Modes for scripts/bench-processes.sh: --list prints each case's key, name
// and kalmira-calc fields; --process plain KEY (or fast KEY) runs one case once.
// --only=TEXT keeps the cases whose key or name contains TEXT. --decided
// [SAMPLES] times the decision per result instead (bench/decided_bench.cpp);
// --decided-one term|sum|wide-sum N K P decides one binomial result (for
// callgrind); --outputs [SAMPLES] every output and question beside R's
// (bench/outputs_bench.cpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/child_process.h"
#include "bench/decided_bench.h"
#include "bench/machine_floor.h"
#include "bench/needed_work.h"
#include "bench/outputs_bench.h"
#include "bench/thread_cpu_time.h"
#include "bench/x87_speed.h"
#include "common/meldung.h"
#include "common/thread_start.h"
#include "x87/fpu_setting.h"

namespace {

using namespace kalmira;
using namespace kalmira::bench;

bool SameBits(extended a, extended b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

// --one-core KEY: the kernel's thread CPU time with no helper thread, the
// least of up to five runs (fewer once they have taken five seconds). Reading
// the thread's CPU time costs about a microsecond here, so a kernel that
// takes less than a millisecond is timed over as many calls as fill one.
int OneCoreMode(const BenchCase& c)
{
    ScopedThreadStartLimit noHelpers(0);
    double first = ThreadCpuNs();
    benchmark::DoNotOptimize(c.fast());
    first = ThreadCpuNs() - first;
    const int calls = first < 1e6 ? static_cast<int>(std::min(1e5, 1e6 / std::max(first, 1.0))) + 1 : 1;
    double best = 1e300;
    double spent = 0;
    for (int run = 0; run < 5 && (run < 2 || spent < 5e9); ++run) {
        const double before = ThreadCpuNs();
        for (int call = 0; call < calls; ++call) benchmark::DoNotOptimize(c.fast());
        const double ns = ThreadCpuNs() - before;
        best = std::min(best, ns / calls);
        spent += ns;
    }
    std::printf("%.0f\n", best);
    return 0;
}

struct Measured {
    double plainNs = 0;    // thread CPU time of the identity check's one run
    double oneCoreNs = 0;  // from the child
    long peakKiB = 0;      // from the child
    double kernelNs = 0;   // Google Benchmark, wall time
};

// Keeps each benchmark's least time per iteration over its repetitions.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const double ns = run.GetAdjustedRealTime() * 1e6;  // reported in ms
            auto [it, added] = nanoseconds.try_emplace(run.run_name.function_name, ns);
            if (!added) it->second = std::min(it->second, ns);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

std::string Milliseconds(double ns)
{
    char text[32];
    if (ns < 1e6)
        std::snprintf(text, sizeof text, "%.1f µs", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f ms", ns / 1e6);
    return text;
}

void PrintWorkTable(const std::vector<BenchCase>& cases, const X87Speed& speed)
{
    std::printf(
        "\nNeeded work (see bench/needed_work.h for the rules)\n\n"
        "| case | fadd | fmul | fdiv | chain | ops, all cores | ops, one core "
        "|\n|---|---|---|---|---|---|---|\n");
    for (const BenchCase& c : cases) {
        const NeededWork work = c.work(LatenciesOf(speed));
        std::printf("| %s | %.3g | %.3g | %.3g | %s | %s | %s |\n", c.name.c_str(), work.adds, work.muls,
                    work.divs, Milliseconds(work.chainNs).c_str(),
                    Milliseconds(FloorOf(work, speed, Cores::All).opsNs).c_str(),
                    Milliseconds(FloorOf(work, speed, Cores::One).opsNs).c_str());
    }
}

// Every heavy case should come within this factor of its floor, in this much
// memory.
constexpr double kFloorGoal = 1.5;
constexpr double kMemoryGoalMB = 64;

void PrintResultTable(const std::vector<BenchCase>& cases, const std::vector<Measured>& measured,
                      const X87Speed& speed)
{
    std::printf(
        "\n| case | kernel | plain loop | floor (set by) | kernel ÷ floor | kernel, one core | "
        "floor, one core | ÷ | peak memory |\n|---|---|---|---|---|---|---|---|---|\n");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const BenchCase& c = cases[i];
        const Measured& m = measured[i];
        const NeededWork work = c.work(LatenciesOf(speed));
        const Floor all = FloorOf(work, speed, Cores::All);
        const Floor one = FloorOf(work, speed, Cores::One);
        std::printf("| %s | %s | %s | %s (%s) | %.2fx | %s | %s | %.2fx | %.1f MB |\n", c.name.c_str(),
                    Milliseconds(m.kernelNs).c_str(), Milliseconds(m.plainNs).c_str(),
                    Milliseconds(all.Ns()).c_str(), all.SetBy(), m.kernelNs / all.Ns(),
                    Milliseconds(m.oneCoreNs).c_str(), Milliseconds(one.Ns()).c_str(), m.oneCoreNs / one.Ns(),
                    static_cast<double>(m.peakKiB) * 1024.0 / 1e6);
    }
    std::printf(
        "\nkernel: wall time on all cores, the least of three repetitions; plain loop: thread CPU time "
        "of one run; kernel, one core: thread CPU time with the helper threads refused, the least of "
        "a few runs in a fresh process; peak memory: the maximum resident size of a fresh process that "
        "runs the kernel once.\n");
    std::string beyond;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Floor all = FloorOf(cases[i].work(LatenciesOf(speed)), speed, Cores::All);
        const double megabytes = static_cast<double>(measured[i].peakKiB) * 1024.0 / 1e6;
        if (measured[i].kernelNs > kFloorGoal * all.Ns() || megabytes > kMemoryGoalMB)
            beyond += " " + cases[i].name;
    }
    std::printf("\nbeyond %.1fx the floor on all cores or %.0f MB:%s\n", kFloorGoal, kMemoryGoalMB,
                beyond.empty() ? " none" : beyond.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    EstablishFloatingPointSetting();
    ScopedMeldungSink quiet([](const std::string&) {});
    const std::vector<BenchCase> all = BenchCases();

    // The decision per result (bench/decided_bench.cpp).
    if (argc >= 2 && std::strcmp(argv[1], "--decided") == 0)
        return DecidedBench(argc >= 3 ? std::atoi(argv[2]) : 300);
    if (argc == 6 && std::strcmp(argv[1], "--decided-one") == 0)
        return DecidedOne(argv[2], argv[3], argv[4], argv[5]);
    // Every output and question beside R's (bench/outputs_bench.cpp).
    if (argc >= 2 && std::strcmp(argv[1], "--outputs") == 0)
        return OutputsBench(argc >= 3 ? std::atoi(argv[2]) : 300);

    // The modes that run one case.
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const BenchCase& c : all) {
            std::printf("%s %s", c.key.c_str(), c.name.c_str());
            for (const std::string& field : c.fields) std::printf(" %s", field.c_str());
            std::printf("\n");
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--one-core") == 0) {
        const BenchCase* c = FindCase(all, argv[2]);
        return c != nullptr ? OneCoreMode(*c) : 2;
    }
    if (argc == 4 && std::strcmp(argv[1], "--process") == 0) {
        const BenchCase* c = FindCase(all, argv[3]);
        if (c == nullptr) return 2;
        benchmark::DoNotOptimize(std::strcmp(argv[2], "plain") == 0 ? c->plain() : c->fast());
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    std::string only;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
    std::vector<BenchCase> cases;
    for (const BenchCase& c : all)
        if (only.empty() || c.key.find(only) != std::string::npos || c.name.find(only) != std::string::npos)
            cases.push_back(c);

    // 1. The x87 unit's latency and throughput.
    const X87Speed speed = MeasureX87Speed();
    std::printf("%s\n", X87SpeedTable(speed).c_str());

    // 2. and 3. Each kernel checked against its plain loop, then measured alone in a child process.
    std::vector<Measured> measured(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const BenchCase& c = cases[i];
        const extended fast = c.fast();
        const double before = ThreadCpuNs();
        const extended plain = c.plain();
        measured[i].plainNs = ThreadCpuNs() - before;
        if (!SameBits(fast, plain)) {
            std::fprintf(stderr, "MISMATCH in %s: the kernel differs from the plain loop\n", c.name.c_str());
            return 1;
        }
        const ChildResult memory = RunSelf({"--process", "fast", c.key});
        const ChildResult oneCore = RunSelf({"--one-core", c.key});
        if (!memory.succeeded || !oneCore.succeeded) {
            std::fprintf(stderr, "%s: the child process failed\n", c.name.c_str());
            return 1;
        }
        measured[i].peakKiB = memory.maxRssKiB;
        measured[i].oneCoreNs = std::stod(oneCore.output);
        std::printf("identical: %s (plain loop %s, kernel on one core %s)\n", c.name.c_str(),
                    Milliseconds(measured[i].plainNs).c_str(), Milliseconds(measured[i].oneCoreNs).c_str());
        std::fflush(stdout);
    }

    // 4. The kernels timed by Google Benchmark.
    for (const BenchCase& c : cases) {
        benchmark::RegisterBenchmark(("kernel/" + c.name).c_str(),
                                     [c](benchmark::State& state) {
                                         EstablishFloatingPointSetting();
                                         ScopedMeldungSink quietKernel([](const std::string&) {});
                                         for (auto _ : state) benchmark::DoNotOptimize(c.fast());
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(3);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (std::size_t i = 0; i < cases.size(); ++i)
        measured[i].kernelNs = reporter.nanoseconds["kernel/" + cases[i].name];

    // 5. The tables.
    std::printf("\n%s", X87SpeedTable(speed).c_str());
    PrintWorkTable(cases, speed);
    PrintResultTable(cases, measured, speed);
    return 0;
}
