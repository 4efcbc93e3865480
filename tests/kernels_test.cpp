// SPDX-License-Identifier: GPL-3.0-or-later
// The fast cumulative kernels against the plain loops they stand for: the
// same bits, the same messages in the same order, the same fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/run_control.h"
#include "common/thread_start.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/count_arithmetic.h"
#include "distributions/hypergeometric_refusals.h"
#include "distributions/plain_sums.h"
#include "distributions/scaled_product.h"
#include "kernels/cumulative_sums.h"
#include "kernels/power_tables.h"
#include "kernels/term_engine.h"
#include "kernels/vector_steps.h"
#include "test_support.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

struct Observed {
    std::string result;  // the value's 80 bits in hex, or the error's class
    std::vector<std::string> meldungen;
};

Observed Observe(const std::function<extended()>& f)
{
    EstablishFloatingPointSetting();
    Observed o;
    test::MeldungRecorder recorder;
    try {
        const extended v = f();
        unsigned char bytes[10];
        std::memcpy(bytes, &v, sizeof bytes);
        char hex[21];
        for (int i = 0; i < 10; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[9 - i]);
        o.result = hex;
    } catch (const EInvalidOp&) {
        o.result = "EInvalidOp";
    } catch (const EZeroDivide&) {
        o.result = "EZeroDivide";
    } catch (const EOverflow&) {
        o.result = "EOverflow";
    }
    o.meldungen = recorder.texts;
    return o;
}

void ExpectSame(const std::function<extended()>& fast, const std::function<extended()>& plain,
                const std::string& what)
{
    const Observed a = Observe(fast);
    const Observed b = Observe(plain);
    EXPECT_EQ(a.result, b.result) << what;
    EXPECT_EQ(a.meldungen, b.meldungen) << what;
}

TEST(FastKernels, BinomVertSummeIsBitIdentical)
{
    const struct {
        std::int32_t n, k;
        extended p;
    } cases[] = {
        {20, 8, 0.7L},
        {20, 20, 0.7L},
        {21, 21, 0.4L},
        {0, 0, 0.3L},
        {20, -1, 0.7L},
        {5, 10, 0.3L},
        {30, 30, 0.0L},
        {30, 30, 1.0L},
        {30, 12, 1.5L},
        {30, 12, -0.5L},
        {2000, 1000, 0.3L},
        {2000, 1000, 0.999L} /* negligible terms */,
        {4000, 2000, 100.0L} /* overflow */,
        {1000, 999, 1e-3L},
        {7, 3, 0.5L},
        {40000, 9, 0.3L} /* denormal and negligible terms */,
        {40000, 20000, 0.5L} /* products beyond the range, powers of two */,
        {24000, 13000, 0.37L} /* the same on both sides of n/2 */,
        {20, 25, 0.7L},
        {-3, 5, 0.5L} /* terms outside the support */,
        {3000, 3000, 1e-9L},
        {300, 300, -1.5L} /* negative terms */,
        {300, 300, -0.5L},
        {64520, 17, 0.1614L} /* results near the smallest normal */,
    };
    for (const auto& c : cases)
        ExpectSame([&] { return BinomVertSumme(c.n, c.k, c.p); },
                   [&] { return plain::BinomVertSumme(c.n, c.k, c.p); },
                   "BinomVertSumme(" + std::to_string(c.n) + ", " + std::to_string(c.k) + ")");
}

TEST(FastKernels, GeoVertSummeIsBitIdentical)
{
    const struct {
        std::int32_t k;
        extended p;
    } cases[] = {
        {35, 0.03L},      {0, 0.3L},
        {-5, 0.3L},       {1, 0.3L},
        {300, 0.5L},      {100000, 0.5L} /* underflow */,
        {1000, 1.0L},     {1000, 0.0L},
        {600, 1.5L},      {20000, 3.0L} /* overflow */,
        {70000, -1.0L},   {300, -1.0L},
        {1000000, 1e-9L},
    };
    for (const auto& c : cases)
        ExpectSame([&] { return GeoVertSumme(c.k, c.p); }, [&] { return plain::GeoVertSumme(c.k, c.p); },
                   "GeoVertSumme(" + std::to_string(c.k) + ")");
}

TEST(FastKernels, PoissonVertSummeIsBitIdentical)
{
    const struct {
        std::int32_t k;
        extended mu;
    } cases[] = {
        {8, 4.0L},
        {0, 0.0L},
        {5, 0.0L},
        {-3, 4.0L},
        {10, 2.5L},
        {20, -3.0L},
        {1754, 500.0L},
        {1800, 4.0L} /* refused factorial, then 1/0 */,
        {1800, 0.0L} /* then 0/0 */,
        {1700, 1000.0L} /* mu^k beyond the range */,
        {3, -20000.0L} /* overflow */,
        {1600, 1500.0L},
        {1000, 11400.0L} /* e^-mu below the range */,
        {40, 0x1p40L} /* negligible */,
        {30, -0x1p40L} /* overflow in e^-mu */,
        {1754, 1e-4000L},
    };
    for (const auto& c : cases)
        ExpectSame([&] { return PoissonVertSumme(c.k, c.mu); },
                   [&] { return plain::PoissonVertSumme(c.k, c.mu); },
                   "PoissonVertSumme(" + std::to_string(c.k) + ")");
}

void ExpectHypGeoSame(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    ExpectSame([&] { return HypGeoVertSumme(n, NGr, M, k); },
               [&] { return plain::HypGeoVertSumme(n, NGr, M, k); },
               "HypGeoVertSumme(" + std::to_string(n) + ", " + std::to_string(NGr) + ", " +
                   std::to_string(M) + ", " + std::to_string(k) + ")");
}

TEST(FastKernels, HypGeoVertSummeIsBitIdentical)
{
    const struct {
        std::int32_t n, NGr, M, k;
    } cases[] = {
        {5, 50, 30, 3},          {5, 50, 30, 31},     {5, 50, 48, 4},       {10000, 20000, 10000, 5000},
        {8000, 16000, 8000, 40}, {100, 200, 100, 50}, {5, 40000, 20000, 5}, {-5, 50, 30, 3},
        {5, 50, 30, -1},         {7, 9, 5, 6},        {3, 3, 3, 3},
    };
    for (const auto& c : cases) ExpectHypGeoSame(c.n, c.NGr, c.M, c.k);
}

// A run of terms refused for the same condition shows its first term's box
// only; the counts come from the three conditions worked out by hand.
TEST(FastKernels, HypGeoVertSummeShowsOneBoxPerRunOfRefusals)
{
    const struct {
        std::int32_t n, NGr, M, k;
        std::vector<int> boxedTerms;
    } cases[] = {
        {5, 50, 48, 4, {0}},            // 0, 1, 2 for NGr - M < n - k
        {5, 50, 30, 40, {31}},          // 31 .. 40 for M < k
        {60, 50, 30, 5, {0}},           // n > NGr, but NGr - M < n - k comes first
        {5, 50, -3, 2, {0}},            // M < 0: every term for M < k
        {7, 9, 5, 7, {0, 6}},           // 0 .. 2 below the support, 6 and 7 above
        {6598, 6718, 4089, 4025, {0}},  // 3969 terms below the support
        {5, -10, 2147483640, 3, {0}},   // NGr - M wraps to 2^31 - 2: n > NGr alone refuses every term
        // n > NGr refuses 0 .. 5; then n - k wraps to 2^31 - 1 and NGr - M <
        // n - k refuses 6 .. 10; M < k refuses 11 .. 20.
        {-2147483643, INT32_MIN, 10, 20, {0, 6, 11}},
    };
    for (const auto& c : cases) {
        const std::string what = "HypGeoVertSumme(" + std::to_string(c.n) + ", " + std::to_string(c.NGr) +
                                 ", " + std::to_string(c.M) + ", " + std::to_string(c.k) + ")";
        const Observed fast = Observe([&] { return HypGeoVertSumme(c.n, c.NGr, c.M, c.k); });
        const Observed plain = Observe([&] { return plain::HypGeoVertSumme(c.n, c.NGr, c.M, c.k); });
        EXPECT_EQ(fast.result, plain.result) << what;
        EXPECT_EQ(fast.meldungen, plain.meldungen) << what;
        ASSERT_EQ(fast.meldungen.size(), c.boxedTerms.size()) << what;
        for (std::size_t b = 0; b < c.boxedTerms.size(); ++b)
            EXPECT_NE(fast.meldungen[b].find("  k=" + std::to_string(c.boxedTerms[b]) + "#13"),
                      std::string::npos)
                << what << ": " << fast.meldungen[b];
    }
}

// The trap: 10^9 terms below the support. One box, and the sum of nothing:
// NGr - M = 1 < n - k for every k up to 999999998, so every term is refused
// (by hand), and the sum's 80 bits are those of +0. The box is the program's
// defined message for the first refused term.
TEST(FastKernels, HypGeoVertSummeLeavesABillionRefusalsAtOneBox)
{
    const Observed o = Observe([] { return HypGeoVertSumme(1000000000, 1000000001, 1000000000, 999999998); });
    EXPECT_EQ(o.result, "00000000000000000000");
    ASSERT_EQ(o.meldungen.size(), 1u);
    EXPECT_EQ(o.meldungen[0],
              "M=1000000000  N=1000000001  n=1000000000  k=0"
              "#13(M >= k) und (NGr - M >= n - k) und (NGr >= n) nicht beachtet");
}

// EndOfSameRefusal against a term-by-term scan, around the points where the
// conditions change (M + 1, n - (NGr - M), the wrap of n - k) and far away.
TEST(FastKernels, EndOfSameRefusalMatchesATermByTermScan)
{
    const std::int32_t values[] = {INT32_MIN, INT32_MIN + 3, -70,        -1,       0, 1, 5,
                                   40,        100,           2147483600, INT32_MAX};
    int checked = 0;
    for (const std::int32_t n : values)
        for (const std::int32_t NGr : values)
            for (const std::int32_t M : values) {
                const std::int64_t rest = WrapSub(NGr, M);
                const std::int64_t around[] = {0,
                                               std::int64_t{M} + 1,
                                               std::int64_t{n} - rest,
                                               std::int64_t{n} + 2147483649LL,
                                               std::int64_t{n} + 4294967296LL - rest,
                                               2147483647LL - 90};
                for (const std::int64_t centre : around)
                    for (std::int64_t i = std::max<std::int64_t>(0, centre - 40);
                         i <= std::min<std::int64_t>(INT32_MAX, centre + 40); i += 7) {
                        const std::int64_t last = std::min<std::int64_t>(INT32_MAX, i + 90);
                        std::int64_t expected = i;
                        while (expected < last &&
                               HypGeoRefusal(n, NGr, M, static_cast<std::int32_t>(expected + 1)) ==
                                   HypGeoRefusal(n, NGr, M, static_cast<std::int32_t>(i)))
                            ++expected;
                        // A scan that ran to `last` says only that the run reaches it.
                        ASSERT_EQ(EndOfSameRefusal(n, NGr, M, i, last), expected)
                            << n << " " << NGr << " " << M << " from " << i;
                        ++checked;
                    }
            }
    EXPECT_GT(checked, 10000);
}

TEST(FastKernels, ACancelledRunStopsBetweenBlocks)
{
    RunControl control;
    control.RequestCancel();
    ScopedRunControl scope(&control);
    EXPECT_THROW(BinomVertSumme(100000, 50000, 0.3L), RunCancelled);
    EXPECT_THROW(GeoVertSumme(100000000, 1e-9L), RunCancelled);
}

// A new thread starts with whatever floating-point state its system gives it
// (Linux: its creator's; Windows: 53-bit precision for threads made with
// CreateThread), so each helper sets the program's own. The caller here runs
// at 53 bits, which a helper would inherit on Linux if it did not.
TEST(FastKernels, EveryHelperThreadComputesAt64BitsRoundingToNearest)
{
    const auto controlWord = [] {
        unsigned short cw;
        asm volatile("fnstcw %0" : "=m"(cw));
        return cw;
    };
    unsigned short doublePrecision = 0x027F;
    asm volatile("fldcw %0" : : "m"(doublePrecision));
    std::mutex lock;
    std::vector<std::pair<std::thread::id, unsigned short>> seen;
    // The parts run on this thread's helper threads, as in a run.
    HelperThreads helperThreads;
    ScopedHelperThreads useHelpers(&helperThreads);
    ForEachPart(0, 1000, [&](std::int64_t, std::int64_t) {
        const unsigned short cw = controlWord();
        std::lock_guard guard(lock);
        seen.emplace_back(std::this_thread::get_id(), cw);
    });
    EstablishFloatingPointSetting();

    int helpers = 0;
    for (const auto& [thread, cw] : seen) {
        if (thread == std::this_thread::get_id()) continue;
        ++helpers;
        // Precision 11 (64 bits), rounding 00 (nearest), the six masks set.
        EXPECT_EQ(cw & 0x0F3F, 0x033F);
    }
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(helpers, 0);
    }
}

// The binomial kernel takes the terms of one side of n/2 six at a time side
// by side: passes in chunks of 128 between rescalings, each lane alone for
// its last few, then the multiplications by 1 - p in rounds of up to 4096
// for the six longest chains left; terms past the peak that are provably
// negligible are not visited. The rows put those edges inside a sum; with
// helper threads refused the block is one part and its groups start
// elsewhere than when it is split.
TEST(FastKernels, BinomVertSummeLanesMatchThePlainLoop)
{
    const struct {
        const char* name;
        std::int32_t n, k;
        extended p;
    } cases[] = {
        {"lanes across the chunk of 128 passes", 400, 200, 0.3L},
        {"both sides, groups cut at n/2", 301, 301, 0.45L},
        {"multiplications past several chunks of 4096", 9000, 300, 0.3L},
        {"a million multiplications, rescaled on the way", 1000000, 8, 1e-6L},
        {"1 - p a power of two on one side only", 3000, 3000, 0.75L},
        {"p and 1 - p powers of two", 3001, 1700, 0.5L},
        {"negative factors", 500, 500, -0.25L},
        {"groups broken by negligible terms", 3000, 3000, 0.999L},
        {"some lanes overflow", 3000, 1600, 7.0L},
        {"fewer terms than lanes", 50, 3, 0.2L},
        {"terms past the peak die long before n/2", 60000, 30000, 0.002L},
        {"the same from the upper side", 60000, 60000, 0.998L},
        // Step 4 in the vector chains: terms entering and leaving them while
        // later groups make step 3, then beside the x87 lanes; batches of
        // 120 terms and parts of them on the helpers.
        {"step 4 in the vector chains across batches", 3000, 1500, 0.3L},
        {"step 4 shorter than a chunk of the chains", 700, 350, 0.3L},
        {"long chunks of step 3, long step 4", 100000, 700, 0.006L},
        {"terms of either sign, some kept out of the chains", 1200, 1200, -0.3L},
        {"negative qm keeps every term out of the chains", 400, 400, 2.5L},
    };
    // The plain loop once per row; the kernel in each of its four ways.
    for (const auto& c : cases) {
        const Observed plainSum = Observe([&] { return plain::BinomVertSumme(c.n, c.k, c.p); });
        for (const bool vectorSteps : {true, false}) {
            std::optional<ScopedVectorStepsOff> off;
            if (!vectorSteps) off.emplace();
            for (const int allowedThreads : {0, 64}) {
                ScopedThreadStartLimit limit(allowedThreads);
                const Observed fast = Observe([&] { return BinomVertSumme(c.n, c.k, c.p); });
                const std::string what = std::string(c.name) +
                                         ", threads allowed: " + std::to_string(allowedThreads) +
                                         (vectorSteps ? "" : ", no vector steps");
                EXPECT_EQ(fast.result, plainSum.result) << what;
                EXPECT_EQ(fast.meldungen, plainSum.meldungen) << what;
            }
        }
    }
}
// The term engine itself, with terms made for it: every path of the in-order
// replay while helpers compute ahead, compared with the plain loop.

// 1 / (i + 1), a message at the terms in `shows`, a zero divide at `faultAt`
// and the largest value at the terms in `huge` (two in a row overflow the
// sum).
struct EngineTerms {
    std::vector<std::int64_t> shows;
    std::int64_t faultAt = -1;
    std::vector<std::int64_t> huge;
    std::int64_t throwsAt = -1;  // a part computing this term throws

    extended operator()(std::int64_t i) const
    {
        if (std::find(shows.begin(), shows.end(), i) != shows.end()) Meldung("Term " + std::to_string(i));
        if (i == faultAt) return Checked::Div(1.0L, 0.0L);
        if (std::find(huge.begin(), huge.end(), i) != huge.end()) return LDBL_MAX;
        return Checked::Div(1.0L, static_cast<extended>(i + 1));
    }

    // Four hundred passes a term: blocks of many terms are split into parts.
    extended Engine(std::int64_t first, std::int64_t last) const
    {
        return SumInOrder(first, last, 400.0, [&](std::int64_t a, std::int64_t b, Block& block) {
            for (std::int64_t i = a; i < b; ++i) {
                if (i == throwsAt) throw std::runtime_error("no memory for term " + std::to_string(i));
                block.Store(i, Captured([&] { return (*this)(i); }));
            }
        });
    }

    extended Plain(std::int64_t first, std::int64_t last) const
    {
        extended s = 0.0L;
        for (std::int64_t i = first; i <= last; ++i) {
            if (i == throwsAt) throw std::runtime_error("no memory for term " + std::to_string(i));
            s = Checked::Add(s, (*this)(i));
        }
        return s;
    }
};

// With the run's helpers and with every helper refused (the calling thread
// alone), small sums and sums long enough for many blocks in flight.
TEST(TermEngine, ReplaysMessagesAndFaultsInOrderWhileHelpersComputeAhead)
{
    const struct {
        const char* name;
        std::int64_t first, last;
        EngineTerms terms;
    } cases[] = {
        {"the first term faults", 1, 300000, {{1}, 1, {}}},
        {"messages early and late, a fault deep in the sum", 0, 300000, {{2, 40000, 299990}, 250001, {}}},
        {"the last term faults", 1, 300000, {{299999}, 300000, {}}},
        {"an addition overflows", 1, 300000, {{5}, -1, {123456, 123457}}},
        {"messages only", 0, 300000, {{0, 7, 150000, 300000}, -1, {}}},
        {"no message, no fault", 1, 300000, {}},
        {"a small sum", 0, 99, {{3}, 60, {}}},
        {"a small sum without a fault", 0, 99, {{3, 99}, -1, {}}},
    };
    for (const int allowed : {0, 8}) {
        ScopedThreadStartLimit limit(allowed);
        HelperThreads helpers;
        ScopedHelperThreads useHelpers(&helpers);
        for (const auto& c : cases)
            ExpectSame([&] { return c.terms.Engine(c.first, c.last); },
                       [&] { return c.terms.Plain(c.first, c.last); },
                       std::string(c.name) + ", threads allowed: " + std::to_string(allowed));
    }
}

// A part that throws (as when memory runs out) ends the sum on the calling
// thread; what comes before it in order still shows, and an earlier fault
// wins. A part computed ahead that throws is never reached after a fault.
TEST(TermEngine, APartThatThrowsEndsTheSumAfterWhatComesBefore)
{
    const struct {
        const char* name;
        EngineTerms terms;
        std::string error;
        std::vector<std::string> meldungen;
    } cases[] = {
        {"a message in an early block", {{10}, -1, {}, 250000}, "runtime_error", {"Term 10"}},
        {"a fault blocks before", {{10, 200000}, 1000, {}, 250000}, "EZeroDivide", {"Term 10"}},
        {"a fault parts before",
         {{10, 199000}, 200000, {}, 208000},
         "EZeroDivide",
         {"Term 10", "Term 199000"}},
        {"in the first term", {{0}, -1, {}, 0}, "runtime_error", {}},
    };
    HelperThreads helpers;
    ScopedHelperThreads useHelpers(&helpers);
    for (const auto& c : cases) {
        test::MeldungRecorder recorder;
        std::string error = "none";
        try {
            c.terms.Engine(0, 300000);
        } catch (const EZeroDivide&) {
            error = "EZeroDivide";
        } catch (const std::runtime_error&) {
            error = "runtime_error";
        }
        EstablishFloatingPointSetting();
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(recorder.texts, c.meldungen) << c.name;
    }
}

// Every term is computed exactly once, in blocks of at most 65536 values, and
// the parts of a block carry the same work, up to a few terms, when the work
// of a term grows with its index (here term i costs 2i + 1).
TEST(TermEngine, ComputesEveryTermOnceInPartsOfEqualWork)
{
    constexpr std::int64_t kTerms = 200000;
    HelperThreads helpers;
    ScopedHelperThreads useHelpers(&helpers);
    std::mutex lock;
    std::vector<int> computed(kTerms, 0);
    std::map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>> partsOfBlock;
    std::size_t largestBlock = 0;
    const auto workBefore = [](std::int64_t i) { return static_cast<double>(i) * static_cast<double>(i); };
    const extended s = SumInOrder(
        0, kTerms - 1, 1.0,
        [&](std::int64_t a, std::int64_t b, Block& block) {
            for (std::int64_t i = a; i < b; ++i) block.Value(i, 1.0L);
            std::lock_guard guard(lock);
            for (std::int64_t i = a; i < b; ++i) ++computed[static_cast<std::size_t>(i)];
            partsOfBlock[block.from].emplace_back(a, b);
            largestBlock = std::max(largestBlock, block.values.size());
        },
        workBefore);
    EXPECT_EQ(s, static_cast<extended>(kTerms));
    EXPECT_EQ(std::count(computed.begin(), computed.end(), 1), kTerms);
    EXPECT_LE(largestBlock, 65536u);
    if (helpers.Count() == 0) GTEST_SKIP() << "one core: every block is one part";
    // Each boundary lies within a few terms of where the block's work,
    // shared equally, would put it (a kernel may want whole groups of terms).
    constexpr std::int64_t kFewTerms = 13;
    std::size_t splitBlocks = 0;
    for (auto& [from, parts] : partsOfBlock) {
        if (parts.size() < 2) continue;
        ++splitBlocks;
        std::sort(parts.begin(), parts.end());
        const std::int64_t to = parts.back().second;
        const double share = (workBefore(to) - workBefore(from)) / static_cast<double>(parts.size());
        for (std::size_t j = 1; j < parts.size(); ++j) {
            std::int64_t equal = from;
            while (workBefore(equal) - workBefore(from) < share * static_cast<double>(j)) ++equal;
            EXPECT_LE(std::abs(parts[j].first - equal), kFewTerms) << "block from " << from << ", part " << j;
        }
    }
    EXPECT_GT(splitBlocks, 0u);
}

// The geometric kernel's table of powers: its pages of split pairs and of
// whole values, and exponents whose bits above the table need more factors
// than the x87 registers hold.
TEST(GeometricKernel, SumsMatchThePlainLoop)
{
    const struct {
        std::int32_t k;
        extended p;
        const char* what;
    } cases[] = {
        {40000, 1e-5L, "7 factors above a 2^8 table, and the factor p: two rounds"},
        {70000, 0.001L, "up to 8 factors above the table"},
        {2100000, 0.1L, "a 2^13 table: its first page split, its second whole (powers below 2^-1000)"},
        {300, -0.0L, "p = -0: every term -0"},
        {300, std::numeric_limits<extended>::quiet_NaN(), "p not a number: the plain terms"},
        {100, 1e-4940L, "a denormal p"},
        {5000, 1.0L - 0x1p-20L, "powers that vanish within the first page"},
    };
    for (const auto& c : cases)
        ExpectSame([&] { return GeoVertSumme(c.k, c.p); }, [&] { return plain::GeoVertSumme(c.k, c.p); },
                   "GeoVertSumme(" + std::to_string(c.k) + "): " + c.what);
}

TEST(GeometricKernel, PowersOfFarExponentsMatchGeoVert)
{
    EstablishFloatingPointSetting();
    constexpr std::uint32_t kLargest = 2147483646;  // the last term of a sum to 2^31 - 1
    const std::uint32_t tableEnd = std::uint32_t{1} << TableBitsFor(kLargest);
    // Windows across a page boundary (for p = 0.1 from split to whole
    // entries), into the denormal range (p = 0.3), across the end of the
    // table, and at exponents with 7 and with 10 set bits above the table.
    const std::uint32_t windowStarts[] = {0, 4090, 31800, tableEnd - 5, 127 * tableEnd - 3, kLargest - 80};
    constexpr std::size_t kWindow = 81;
    for (const extended p : {1e-9L, 0.1L, 0.3L}) {
        const PowerTables powers(1.0L - p, kLargest);
        ASSERT_TRUE(powers.Usable());
        for (const std::uint32_t first : windowStarts) {
            extended got[kWindow];
            powers.PowersTimes(first, kWindow, p, got);
            for (std::size_t j = 0; j < kWindow; ++j) {
                const auto m = static_cast<std::int32_t>(first + j);
                const extended expected = GeoVert(m + 1, p);
                EXPECT_EQ(std::memcmp(&got[j], &expected, 10), 0)
                    << "p = " << static_cast<double>(p) << ", m = " << m;
            }
        }
    }
}

// The hypergeometric kernel's lanes: a coefficient computed once where two
// are the same (NGr = 2M: C(M, t) and C(M, n - t)), groups cut short by the
// end of the sum, lanes that end at different passes, and the guard near the
// limit for n above 16319 (C(16400, t) passes 2^16350 near t = 7715).
TEST(FastKernels, HypGeoVertSummeLanesMatchThePlainLoop)
{
    struct Case {
        std::int32_t n, NGr, M, k;
    };
    std::vector<Case> cases = {
        {30, 60, 30, 30},
        {29, 60, 30, 29},
        {20, 60, 30, 20} /* shared only for some t */,
        {31, 60, 30, 31},
        {400, 800, 400, 399},
        {1, 2, 1, 1},
        {40, 60, 30, 40} /* the two sides reduce to different k */,
        {7720, 16410, 16400, 7720} /* the guard near the limit */,
    };
    for (std::int32_t k = 0; k <= 13; ++k)
        cases.push_back({30, 60, 30, k});  // every length of the last group
    for (const Case& c : cases) ExpectHypGeoSame(c.n, c.NGr, c.M, c.k);
}

// The Poisson kernel's paths. It reads the factorials from a table and keeps
// the low powers of mu as double pairs, both scaled per run of 64 terms, and
// adds runs in plain arithmetic with 0, 1 and 2 squarings of mu: the runs'
// boundaries; runs in which a result leaves the normal range (terms below
// it, e^(-mu) times the run's scalings outside it) and are added again term
// by term, also where later runs are plain again; means whose low powers sit
// near the edges of a pair's range or leave it; the squarings above the
// eighth taken from the plain ones; the guard's last accepted (1754!) and
// first refused factorial; means near k, where the last terms (and so every
// factorial up to k!) show in the sum's last bits; and means the plain
// arithmetic does not take.
TEST(FastKernels, PoissonVertSummeRunsMatchThePlainLoop)
{
    const extended inf = std::numeric_limits<extended>::infinity();
    const extended nan = std::numeric_limits<extended>::quiet_NaN();
    const struct {
        std::int32_t k;
        extended mu;
        const char* what;
    } cases[] = {
        {0, 500.0L, "one term"},
        {1, 500.0L, "two terms"},
        {2, 0.5L, "the first factor the guard looks at"},
        {255, 3.0L, "all 256 low powers"},
        {256, 3.0L, "the first term with a squaring"},
        {257, 3.0L, "two terms with a squaring"},
        {767, 300.0L, "two squarings"},
        {1754, 1500.0L, "mu^k beyond the range, the term not"},
        {1754, 1600.0L, "e^(-mu) mu^k near the top of the range"},
        {1754, 11000.0L, "e^(-mu) near the bottom of the range"},
        {1755, 500.0L, "the refused factorial: box, then 1/0"},
        {2000, 1500.0L, "the refused factorial: box, then mu^k overflows"},
        {1754, 0.01L, "terms below the range from about k = 1000"},
        {1754, 1e-30L, "terms below the range in the first run"},
        {300, 1e-4940L, "a denormal mean"},
        {1754, 0x1p32L - 1.0L, "the largest mean with terms computed"},
        {1754, 0x1p40L, "a negligible mean"},
        {1800, 0x1p40L, "a negligible mean, then the refused factorial"},
        {1754, inf, "an infinite mean"},
        {10, nan, "no mean at all"},
        {1758, nan, "no mean at all: invalid at the first term"},
        {63, 40.0L, "one run"},
        {64, 40.0L, "the second run's first term"},
        {191, 150.0L, "three runs"},
        {255, 200.0L, "the low powers of all four runs"},
        {319, 300.0L, "the first run with a squaring"},
        {1727, 1700.0L, "whole runs up to the last"},
        {1728, 1700.0L, "the last run's first term"},
        {1754, 1754.0L, "the last factorial in the last bits"},
        {171, 171.0L, "a factorial beyond a double's range"},
        {1000, 1000.0L, "mean and count equal"},
        {1754, 1.0L, "low powers all 1"},
        {1754, 2.0L, "low powers all powers of two"},
        {700, 0.75L, "low powers below 1"},
        {1754, 0x1p13L, "low powers at the top of their pairs' range"},
        {1754, 0x1.fffffffffffffffep13L, "the largest mean with that scaling"},
        {400, 0x1p-15L, "low powers far below 1"},
        {300, 0x1p-127L, "the eighth squaring normal, the ninth taken from it"},
        {300, 0x1p-128L, "the eighth squaring below the range"},
        {1754, 13000.0L, "e^(-mu) beyond the first runs' range, not the last ones'"},
        {1756, 1e-3L, "two refused factorials: the first ends the sum"},
    };
    for (const auto& c : cases)
        ExpectSame([&] { return PoissonVertSumme(c.k, c.mu); },
                   [&] { return plain::PoissonVertSumme(c.k, c.mu); },
                   "PoissonVertSumme(" + std::to_string(c.k) + "): " + c.what);
}

TEST(FastKernels, ACancelledPoissonOrHypergeometricSumStops)
{
    RunControl control;
    control.RequestCancel();
    ScopedRunControl scope(&control);
    EXPECT_THROW(PoissonVertSumme(1754, 500.0L), RunCancelled);
    EXPECT_THROW(HypGeoVertSumme(8000, 16000, 8000, 4000), RunCancelled);
}

// Split and TimesPowerOfTwo (fxtract and fscale) against the library's ilogb
// and scalbn: normal numbers of both signs at the ends of the range, and
// denormals, which Split hands to the library.
TEST(FastKernels, SplitAndScalingAreExact)
{
    EstablishFloatingPointSetting();
    const extended values[] = {1.0L,           3.0L,         -5.5L,        1e300L,
                               1e-300L,        0x1p-16382L,  0x1.8p16383L, -0x1.fffffffffffffffep16383L,
                               123456789.123L, -0x1p-16000L, 0x1p-16440L,  -0x1.8p-16445L};
    for (const extended x : values) {
        const ScaledProduct split = Split(x);
        const int e = std::ilogb(x);
        EXPECT_EQ(split.exponent, e) << static_cast<double>(x);
        EXPECT_EQ(split.significand, std::scalbn(x, -e)) << static_cast<double>(x);
        if (std::fabs(x) >= 0x1p-16382L) {
            EXPECT_EQ(TimesPowerOfTwo(split.significand, split.exponent), x) << static_cast<double>(x);
        }
    }
    EXPECT_EQ(Split(0.0L).exponent, 0);
    EXPECT_EQ(Split(0.0L).significand, 0.0L);
}

// The kernel reads the flags once after all its terms, and clears them
// first only if something left them set: a sum that starts with the
// underflow and denormal flags of an earlier computation still gives the
// plain loop's bits.
TEST(FastKernels, PoissonVertSummeAfterFlagsLeftSet)
{
    volatile extended tiny = 0x1p-16400L;  // a denormal: using it sets both flags
    const auto afterTinyProduct = [&](std::int32_t k, extended mu) {
        const extended product = tiny * 0.5L;
        asm volatile("" : : "f"(product));
        return PoissonVertSumme(k, mu);
    };
    for (const std::int32_t k : {0, 300, 1754})
        ExpectSame([&] { return afterTinyProduct(k, 500.0L); },
                   [&] { return plain::PoissonVertSumme(k, 500.0L); },
                   "PoissonVertSumme(" + std::to_string(k) + ") after a denormal");
}

// Random counts and means against the plain loop: half the means near k, so
// that the last terms count, half spread over the whole scale, with the
// special values among them. KALMIRA_RANDOM_POISSON_CASES sets how many (a
// few thousand take some minutes, most of it in the plain loop).
TEST(FastKernels, PoissonVertSummeMatchesThePlainLoopOnRandomArguments)
{
    const char* wanted = std::getenv("KALMIRA_RANDOM_POISSON_CASES");
    const int count = wanted != nullptr ? std::atoi(wanted) : 60;
    std::mt19937_64 random(20261216);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const std::int32_t specialK[] = {0, 1, 2, 63, 64, 255, 256, 1727, 1728, 1754, 1755, 1756};
    const extended specialMu[] = {0.0L,
                                  0x1p-16445L,
                                  1e-4000L,
                                  -1.0L,
                                  std::numeric_limits<extended>::quiet_NaN(),
                                  std::numeric_limits<extended>::infinity(),
                                  0x1p32L - 1.0L,
                                  0x1p32L,
                                  1.0L,
                                  500.0L};
    for (int i = 0; i < count; ++i) {
        const std::int32_t k = random() % 4 == 0 ? specialK[random() % std::size(specialK)]
                                                 : static_cast<std::int32_t>(std::exp2(uniform(0.0, 10.9)));
        // A random 64-bit significand.
        const extended significand =
            std::ldexp(static_cast<extended>(random() | (std::uint64_t{1} << 63)), -63);
        extended mu;
        switch (random() % 8) {
            case 0:
                mu = specialMu[random() % std::size(specialMu)];
                break;
            case 1:
            case 2:
            case 3:
                mu = std::ldexp(significand, static_cast<int>(uniform(-40.0, 16.0)));
                break;
            default:
                mu = std::max(1.0L, static_cast<extended>(k)) *
                     std::exp2(static_cast<extended>(uniform(-1.0, 1.0))) * significand / 1.5L;
        }
        char muText[64];
        std::snprintf(muText, sizeof muText, "%La", mu);
        ExpectSame([&] { return PoissonVertSumme(k, mu); }, [&] { return plain::PoissonVertSumme(k, mu); },
                   "PoissonVertSumme(" + std::to_string(k) + ", " + muText + ")");
    }
}

}  // namespace
}  // namespace kalmira
