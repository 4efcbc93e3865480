// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/x87_speed.h"

#include <x86intrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/thread_cpu_time.h"
#include "kernels/vector_steps.h"
#include "x87/extended.h"
#include "x87/fpu_setting.h"

namespace kalmira::bench {

namespace {

// The loops. Each pushes seven values (the chains, st(1) .. st(7)) and the
// constant operand (st(0)), runs its body `passes` times and pops all eight.
// Every body has its operations written out and touches no memory; only the
// loop counter lives outside the x87 registers. In this syntax
// "fdiv %st, %st(i)" makes chain i st(0) / chain i (a chain that swings
// between two values near 1) and "fdivr %st, %st(i)" makes it chain i / st(0).
enum class Loop {
    AddChain,
    AddSeven,
    MulChain,
    MulSeven,
    DivChain,
    DivSeven,
    IntDivChain,
    IntDivSeven,
    DivAndMul,
    AddAndMul,
    MulWithVector
};

// clang-format off
#define KALMIRA_PUSH "fldt %[a]\n\tfldt %[a]\n\tfldt %[a]\n\tfldt %[a]\n\tfldt %[a]\n\tfldt %[a]\n\tfldt %[a]\n\tfldt %[c]\n\t"
#define KALMIRA_POP "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\t" \
                    "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\t"
#define KALMIRA_LOOP(BODY)                                                                           \
    asm volatile(KALMIRA_PUSH "1:\n\t" BODY "dec %[n]\n\tjnz 1b\n\t" KALMIRA_POP                     \
                 : [n] "+r"(passes)                                                                  \
                 : [a] "m"(start), [c] "m"(constant)                                                 \
                 : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "cc")
#define KALMIRA_ON_ONE(OP) OP " %%st, %%st(1)\n\t"
#define KALMIRA_SEVEN_TIMES(X) X X X X X X X
#define KALMIRA_ON_SEVEN(OP) OP " %%st, %%st(1)\n\t" OP " %%st, %%st(2)\n\t" OP " %%st, %%st(3)\n\t" \
    OP " %%st, %%st(4)\n\t" OP " %%st, %%st(5)\n\t" OP " %%st, %%st(6)\n\t" OP " %%st, %%st(7)\n\t"
// clang-format on

// Operations in one pass of each loop.
constexpr int kOpsPerPass = 7;

// Multiplications by one factor, each rounded to 64 bits, on the x87 unit and
// the vector unit at once, as the binomial sum's step 4 makes them: a pass is
// eight rounds of the seven x87 chains and one step of three vector
// registers of eight chains each (kernels/vector_steps.h), 56 + 24.
constexpr int kMulsWithVectorPerPass = 8 * 7 + 3 * 8;

KALMIRA_VECTOR_TARGET void MulWithVectorLoop(long passes)
{
    const extended start = 1.0L;
    const extended constant = 1.0000001L;
    const VectorStepConstants vc = VectorStepConstantsFor(0xB333333333333333);  // 1.4
    std::array<std::uint64_t, 24> x;
    x.fill(std::uint64_t{1} << 63);
    asm volatile(
        KALMIRA_VECTOR_CONSTANTS
        "vmovdqu64 0(%[x]), %%zmm16\n\t"
        "vmovdqu64 64(%[x]), %%zmm17\n\t"
        "vmovdqu64 128(%[x]), %%zmm23\n\t"
        KALMIRA_PUSH
        "1:\n\t"
        ".rept 8\n\t"
        KALMIRA_ON_SEVEN("fmul")
        ".endr\n\t"
        KALMIRA_VECTOR_STEP("zmm16")
        KALMIRA_VECTOR_STEP("zmm17")
        KALMIRA_VECTOR_STEP("zmm23")
        "dec %[n]\n\t"
        "jnz 1b\n\t"
        KALMIRA_POP
        "vmovdqu64 %%zmm16, 0(%[x])\n\t"
        "vmovdqu64 %%zmm17, 64(%[x])\n\t"
        "vmovdqu64 %%zmm23, 128(%[x])\n\t"
        "vzeroupper"
        : [n] "+r"(passes)
        : [a] "m"(start), [c] "m"(constant), [x] "r"(x.data()), [vc] "r"(&vc)
        : "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "cc",
          KALMIRA_VECTOR_CLOBBERS);
}

// The sums divide by small whole numbers (k - j, i) and by full 64-bit
// significands; the divider may be quicker for the former, so both are
// measured. A chain divided by 30011 again and again would leave the range:
// it starts near the top and is reloaded every kIntDivPasses passes.
constexpr long kIntDivPasses = 1000;
constexpr extended kIntDivisor = 30011.0L;

void RunLoopOnce(Loop loop, long passes)
{
    const bool intDiv = loop == Loop::IntDivChain || loop == Loop::IntDivSeven;
    const extended start = intDiv ? 1e4900L : 1.0L;
    // Near 1 (or a whole divisor from near the top), so that no chain leaves
    // the normal range in any loop's length.
    const extended constant = intDiv                                             ? kIntDivisor
                              : loop == Loop::AddChain || loop == Loop::AddSeven ? 1e-9L
                                                                                 : 1.0000001L;
    switch (loop) {
        case Loop::AddChain:
            KALMIRA_LOOP(KALMIRA_SEVEN_TIMES(KALMIRA_ON_ONE("fadd")));
            break;
        case Loop::AddSeven:
            KALMIRA_LOOP(KALMIRA_ON_SEVEN("fadd"));
            break;
        case Loop::MulChain:
            KALMIRA_LOOP(KALMIRA_SEVEN_TIMES(KALMIRA_ON_ONE("fmul")));
            break;
        case Loop::MulSeven:
            KALMIRA_LOOP(KALMIRA_ON_SEVEN("fmul"));
            break;
        case Loop::DivChain:
            KALMIRA_LOOP(KALMIRA_SEVEN_TIMES(KALMIRA_ON_ONE("fdiv")));
            break;
        case Loop::DivSeven:
            KALMIRA_LOOP(KALMIRA_ON_SEVEN("fdiv"));
            break;
        // Written "fdivr" in this syntax: chain i becomes chain i / st(0).
        case Loop::IntDivChain:
            KALMIRA_LOOP(KALMIRA_SEVEN_TIMES(KALMIRA_ON_ONE("fdivr")));
            break;
        case Loop::IntDivSeven:
            KALMIRA_LOOP(KALMIRA_ON_SEVEN("fdivr"));
            break;
        // Three division chains with one division a pass and four
        // multiplication chains with two: the divisions alone need three
        // division slots, the multiplications alone eight multiplication
        // slots and two latencies a chain.
        case Loop::DivAndMul:
            KALMIRA_LOOP(
                "fdiv %%st, %%st(1)\n\tfmul %%st, %%st(4)\n\tfmul %%st, %%st(5)\n\t"
                "fdiv %%st, %%st(2)\n\tfmul %%st, %%st(6)\n\tfmul %%st, %%st(7)\n\t"
                "fdiv %%st, %%st(3)\n\tfmul %%st, %%st(4)\n\tfmul %%st, %%st(5)\n\t"
                "fmul %%st, %%st(6)\n\tfmul %%st, %%st(7)\n\t");
            break;
        // Three addition chains and four multiplication chains, one
        // operation each a pass (the constant is the same for both kinds).
        case Loop::AddAndMul:
            KALMIRA_LOOP(
                "fadd %%st, %%st(1)\n\tfmul %%st, %%st(4)\n\tfadd %%st, %%st(2)\n\t"
                "fmul %%st, %%st(5)\n\tfadd %%st, %%st(3)\n\tfmul %%st, %%st(6)\n\t"
                "fmul %%st, %%st(7)\n\t");
            break;
        case Loop::MulWithVector:
            MulWithVectorLoop(passes);
            break;
    }
}

void RunLoop(Loop loop, long passes)
{
    if (loop != Loop::IntDivChain && loop != Loop::IntDivSeven) {
        RunLoopOnce(loop, passes);
        return;
    }
    for (; passes > 0; passes -= kIntDivPasses) RunLoopOnce(loop, std::min(passes, kIntDivPasses));
}

constexpr int kRepetitions = 5;

// ns of one pass on this thread, the least over the repetitions.
double PassNs(Loop loop, long passes)
{
    EstablishFloatingPointSetting();
    double best = 1e300;
    for (int r = 0; r < kRepetitions; ++r) {
        const double before = ThreadCpuNs();
        RunLoop(loop, passes);
        best = std::min(best, (ThreadCpuNs() - before) / static_cast<double>(passes));
    }
    return best;
}

struct AllCoresNs {
    double wall = 1e300;
    double cpu = 1e300;
};

// ns of one pass of all threads together: `cores` threads (this one among
// them) released at once; the wall time to the last one's end and the longest
// thread CPU time, each the least over the repetitions, divided by the passes
// of all threads.
AllCoresNs AllCoresPassNs(Loop loop, long passes, unsigned cores)
{
    using Clock = std::chrono::steady_clock;
    AllCoresNs best;
    for (int r = 0; r < kRepetitions; ++r) {
        std::atomic<unsigned> ready{0};
        std::atomic<bool> go{false};
        std::vector<Clock::time_point> ends(cores);
        std::vector<double> cpu(cores);
        const auto work = [&](unsigned index) {
            EstablishFloatingPointSetting();
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire)) {
            }
            const double before = ThreadCpuNs();
            RunLoop(loop, passes);
            cpu[index] = ThreadCpuNs() - before;
            ends[index] = Clock::now();
        };
        std::vector<std::thread> others;
        for (unsigned i = 1; i < cores; ++i) others.emplace_back(work, i);
        while (ready.load() != cores - 1) {
        }
        const Clock::time_point start = Clock::now();
        go.store(true, std::memory_order_release);
        work(0);
        for (std::thread& t : others) t.join();
        const Clock::time_point last = *std::max_element(ends.begin(), ends.end());
        const double wall = std::chrono::duration<double, std::nano>(last - start).count();
        const double allPasses = static_cast<double>(passes) * cores;
        best.wall = std::min(best.wall, wall / allPasses);
        best.cpu = std::min(best.cpu, *std::max_element(cpu.begin(), cpu.end()) / allPasses);
    }
    return best;
}

OpSpeed MeasureOp(Loop chain, Loop seven, long passes, unsigned cores)
{
    OpSpeed speed;
    speed.latency = PassNs(chain, passes / 4) / kOpsPerPass;
    speed.perCore = PassNs(seven, passes) / kOpsPerPass;
    const AllCoresNs all = AllCoresPassNs(seven, passes, cores);
    speed.allCoresWall = all.wall / kOpsPerPass;
    speed.allCoresCpu = all.cpu / kOpsPerPass;
    return speed;
}

// Time-stamp counter ticks per ns over about 50 ms of the steady clock.
double MeasureTscGHz()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const unsigned long long ticks = __rdtsc();
    Clock::time_point now = start;
    while (now - start < std::chrono::milliseconds(50)) now = Clock::now();
    const unsigned long long elapsed = __rdtsc() - ticks;
    return static_cast<double>(elapsed) / std::chrono::duration<double, std::nano>(now - start).count();
}

}  // namespace

namespace {

// Every figure the quicker of the two.
OpSpeed Quicker(const OpSpeed& a, const OpSpeed& b)
{
    OpSpeed fastest;
    fastest.latency = std::min(a.latency, b.latency);
    fastest.perCore = std::min(a.perCore, b.perCore);
    fastest.allCoresWall = std::min(a.allCoresWall, b.allCoresWall);
    fastest.allCoresCpu = std::min(a.allCoresCpu, b.allCoresCpu);
    return fastest;
}

}  // namespace

OpSpeed X87Speed::FastestDiv() const
{
    return Quicker(div, intDiv);
}

OpSpeed X87Speed::FastestMul() const
{
    return Quicker(mul, mulWithVector);
}

X87Speed MeasureX87Speed()
{
    X87Speed speed;
    speed.cores = std::max(1u, std::thread::hardware_concurrency());
    speed.add = MeasureOp(Loop::AddChain, Loop::AddSeven, 4'000'000, speed.cores);
    speed.mul = MeasureOp(Loop::MulChain, Loop::MulSeven, 4'000'000, speed.cores);
    speed.div = MeasureOp(Loop::DivChain, Loop::DivSeven, 1'500'000, speed.cores);
    speed.intDiv = MeasureOp(Loop::IntDivChain, Loop::IntDivSeven, 1'500'000, speed.cores);

    const OpSpeed& a = speed.add;
    const OpSpeed& m = speed.mul;
    const OpSpeed d = speed.FastestDiv();
    speed.divWithMul.what = "3 fdiv + 8 fmul (3 + 4 chains)";
    speed.divWithMul.measured = PassNs(Loop::DivAndMul, 1'500'000);
    const double divBound = std::max(3 * d.perCore, d.latency);
    const double mulBound = std::max(8 * m.perCore, 2 * m.latency);
    speed.divWithMul.sideBySide = std::max(divBound, mulBound);
    speed.divWithMul.takingTurns = std::max(3 * d.perCore + 8 * m.perCore, speed.divWithMul.sideBySide);

    speed.addWithMul.what = "3 fadd + 4 fmul (3 + 4 chains)";
    speed.addWithMul.measured = PassNs(Loop::AddAndMul, 4'000'000);
    const double latency = std::max(a.latency, m.latency);
    speed.addWithMul.sideBySide = std::max({3 * a.perCore, 4 * m.perCore, latency});
    speed.addWithMul.takingTurns = std::max(3 * a.perCore + 4 * m.perCore, latency);

    speed.mulWithVector = speed.mul;
    speed.vectorUnit = VectorStepsAllowed();
    if (speed.vectorUnit) {
        constexpr long passes = 500'000;
        speed.mulWithVector.perCore = PassNs(Loop::MulWithVector, passes) / kMulsWithVectorPerPass;
        const AllCoresNs all = AllCoresPassNs(Loop::MulWithVector, passes, speed.cores);
        speed.mulWithVector.allCoresWall = all.wall / kMulsWithVectorPerPass;
        speed.mulWithVector.allCoresCpu = all.cpu / kMulsWithVectorPerPass;
    }

    speed.tscGHz = MeasureTscGHz();
    return speed;
}

std::string X87SpeedTable(const X87Speed& speed)
{
    std::string out;
    char line[256];
    const double ghz = speed.tscGHz;
    std::snprintf(
        line, sizeof line,
        "x87 unit, %u core(s); ns (time-stamp counter ticks at %.3f GHz)\n\n"
        "| operation | latency | throughput, one core | all cores, wall | all cores, longest CPU |\n"
        "|---|---|---|---|---|\n",
        speed.cores, ghz);
    out += line;
    const char* names[] = {"fadd", "fmul", "fdiv by a 64-bit significand", "fdiv by 30011",
                           "fmul with the vector unit beside it"};
    const OpSpeed* ops[] = {&speed.add, &speed.mul, &speed.div, &speed.intDiv, &speed.mulWithVector};
    for (int i = 0; i < (speed.vectorUnit ? 5 : 4); ++i) {
        const OpSpeed& s = *ops[i];
        std::snprintf(line, sizeof line,
                      "| %s | %.3f ns (%.2f) | %.3f ns (%.2f) | %.3f ns (%.2f) | %.3f ns (%.2f) |\n",
                      names[i], s.latency, s.latency * ghz, s.perCore, s.perCore * ghz, s.allCoresWall,
                      s.allCoresWall * ghz, s.allCoresCpu, s.allCoresCpu * ghz);
        out += line;
    }
    out += "\nAll-core figures are per operation of all cores together; the floor uses the smaller.\n";
    if (speed.vectorUnit)
        out +=
            "The last row: multiplications by one factor rounded to 64 bits, 56 on the x87 unit and 24 on "
            "the "
            "vector unit a pass (the binomial sum's step 4; its latency column is fmul's); the floor counts "
            "every "
            "multiplication at the quicker of the two fmul rows.\n";
    out +=
        "\n| mixed loop, one core | measured a pass | if side by side | if taking turns | counted as |\n"
        "|---|---|---|---|---|\n";
    for (const MixedSpeed* mixed : {&speed.divWithMul, &speed.addWithMul}) {
        std::snprintf(line, sizeof line, "| %s | %.2f ns | %.2f ns | %.2f ns | %s |\n", mixed->what.c_str(),
                      mixed->measured, mixed->sideBySide, mixed->takingTurns,
                      mixed->Overlap() ? "overlapping" : "adding");
        out += line;
    }
    return out;
}

}  // namespace kalmira::bench
