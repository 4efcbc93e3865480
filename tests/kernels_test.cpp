// SPDX-License-Identifier: GPL-3.0-or-later
// The fast cumulative kernels against the plain loops they stand for: the
// same bits, the same messages in the same order, the same fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "distributions/cumulative_sums.h"
#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/count_arithmetic.h"
#include "distributions/hypergeometric_refusals.h"
#include "distributions/scaled_product.h"
#include "distributions/term_engine.h"
#include "numbertext/errors.h"
#include "x87/fpu_setting.h"
#include "test_support.h"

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
        for (int i = 0; i < 10; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", bytes[9 - i]);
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
        {20, 8, 0.7L},      {20, 20, 0.7L},    {21, 21, 0.4L},    {0, 0, 0.3L},      {20, -1, 0.7L},
        {5, 10, 0.3L},      {30, 30, 0.0L},    {30, 30, 1.0L},    {30, 12, 1.5L},    {30, 12, -0.5L},
        {2000, 1000, 0.3L}, {2000, 1000, 0.999L} /* negligible terms */,
        {4000, 2000, 100.0L} /* overflow */,   {1000, 999, 1e-3L}, {7, 3, 0.5L},
        {40000, 9, 0.3L} /* denormal and negligible terms */,
        {40000, 20000, 0.5L} /* products beyond the range, powers of two */,
        {24000, 13000, 0.37L} /* the same on both sides of n/2 */,
        {20, 25, 0.7L},     {-3, 5, 0.5L} /* terms outside the support */,
        {3000, 3000, 1e-9L}, {300, 300, -1.5L} /* negative terms */, {300, 300, -0.5L},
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
        {35, 0.03L}, {0, 0.3L},     {-5, 0.3L},  {1, 0.3L},       {300, 0.5L},   {100000, 0.5L} /* underflow */,
        {1000, 1.0L}, {1000, 0.0L}, {600, 1.5L}, {20000, 3.0L} /* overflow */, {70000, -1.0L}, {300, -1.0L},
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
        {8, 4.0L},     {0, 0.0L},     {5, 0.0L},       {-3, 4.0L},         {10, 2.5L},   {20, -3.0L},
        {1754, 500.0L}, {1800, 4.0L} /* refused factorial, then 1/0 */,     {1800, 0.0L} /* then 0/0 */,
        {1700, 1000.0L} /* mu^k beyond the range */,   {3, -20000.0L} /* overflow */,
        {1600, 1500.0L},  {1000, 11400.0L} /* e^-mu below the range */, {40, 0x1p40L} /* negligible */,
        {30, -0x1p40L} /* overflow in e^-mu */,         {1754, 1e-4000L},
    };
    for (const auto& c : cases)
        ExpectSame([&] { return PoissonVertSumme(c.k, c.mu); },
                   [&] { return plain::PoissonVertSumme(c.k, c.mu); },
                   "PoissonVertSumme(" + std::to_string(c.k) + ")");
}

void ExpectHypGeoSame(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    ExpectSame([&] { return HypGeoVertSumme(n, NGr, M, k); }, [&] { return plain::HypGeoVertSumme(n, NGr, M, k); },
               "HypGeoVertSumme(" + std::to_string(n) + ", " + std::to_string(NGr) + ", " + std::to_string(M) +
                   ", " + std::to_string(k) + ")");
}

TEST(FastKernels, HypGeoVertSummeIsBitIdentical)
{
    const struct {
        std::int32_t n, NGr, M, k;
    } cases[] = {
        {5, 50, 30, 3},       {5, 50, 30, 31},   {5, 50, 48, 4},  {10000, 20000, 10000, 5000},
        {8000, 16000, 8000, 40}, {100, 200, 100, 50}, {5, 40000, 20000, 5}, {-5, 50, 30, 3},
        {5, 50, 30, -1},      {7, 9, 5, 6},      {3, 3, 3, 3},
    };
    for (const auto& c : cases)
        ExpectHypGeoSame(c.n, c.NGr, c.M, c.k);
}

// A run of terms refused for the same condition shows its first term's box
// only; the counts come from the three conditions worked out by hand.
TEST(FastKernels, HypGeoVertSummeShowsOneBoxPerRunOfRefusals)
{
    const struct {
        std::int32_t n, NGr, M, k;
        std::vector<int> boxedTerms;
    } cases[] = {
        {5, 50, 48, 4, {0}},         // 0, 1, 2 for NGr - M < n - k
        {5, 50, 30, 40, {31}},       // 31 .. 40 for M < k
        {60, 50, 30, 5, {0}},        // n > NGr, but NGr - M < n - k comes first
        {5, 50, -3, 2, {0}},         // M < 0: every term for M < k
        {7, 9, 5, 7, {0, 6}},        // 0 .. 2 below the support, 6 and 7 above
        {6598, 6718, 4089, 4025, {0}},  // 3969 terms below the support
        {5, -10, 2147483640, 3, {0}},  // NGr - M wraps to 2^31 - 2: n > NGr alone refuses every term
        // n > NGr refuses 0 .. 5; then n - k wraps to 2^31 - 1 and NGr - M <
        // n - k refuses 6 .. 10; M < k refuses 11 .. 20.
        {-2147483643, INT32_MIN, 10, 20, {0, 6, 11}},
    };
    for (const auto& c : cases) {
        const std::string what = "HypGeoVertSumme(" + std::to_string(c.n) + ", " + std::to_string(c.NGr) + ", " +
                                 std::to_string(c.M) + ", " + std::to_string(c.k) + ")";
        const Observed fast = Observe([&] { return HypGeoVertSumme(c.n, c.NGr, c.M, c.k); });
        const Observed plain = Observe([&] { return plain::HypGeoVertSumme(c.n, c.NGr, c.M, c.k); });
        EXPECT_EQ(fast.result, plain.result) << what;
        EXPECT_EQ(fast.meldungen, plain.meldungen) << what;
        ASSERT_EQ(fast.meldungen.size(), c.boxedTerms.size()) << what;
        for (std::size_t b = 0; b < c.boxedTerms.size(); ++b)
            EXPECT_NE(fast.meldungen[b].find("  k=" + std::to_string(c.boxedTerms[b]) + "#13"), std::string::npos)
                << what << ": " << fast.meldungen[b];
    }
}

// The trap: 10^9 terms below the support. One box, and the sum of nothing.
TEST(FastKernels, HypGeoVertSummeLeavesABillionRefusalsAtOneBox)
{
    const Observed o = Observe([] { return HypGeoVertSumme(1000000000, 1000000001, 1000000000, 999999998); });
    EXPECT_EQ(o.result, "00000000000000000000");
    ASSERT_EQ(o.meldungen.size(), 1u);
    EXPECT_EQ(o.meldungen[0], "M=1000000000  N=1000000001  n=1000000000  k=0"
                              "#13(M >= k) und (NGr - M >= n - k) und (NGr >= n) nicht beachtet");
}

// EndOfSameRefusal against a term-by-term scan, around the points where the
// conditions change (M + 1, n - (NGr - M), the wrap of n - k) and far away.
TEST(FastKernels, EndOfSameRefusalMatchesATermByTermScan)
{
    const std::int32_t values[] = {INT32_MIN, INT32_MIN + 3, -70, -1, 0, 1, 5, 40, 100, 2147483600, INT32_MAX};
    int checked = 0;
    for (const std::int32_t n : values)
        for (const std::int32_t NGr : values)
            for (const std::int32_t M : values) {
                const std::int64_t rest = WrapSub(NGr, M);
                const std::int64_t around[] = {0, std::int64_t{M} + 1, std::int64_t{n} - rest,
                                               std::int64_t{n} + 2147483649LL, std::int64_t{n} + 4294967296LL - rest,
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
        if (thread == std::this_thread::get_id())
            continue;
        ++helpers;
        // Precision 11 (64 bits), rounding 00 (nearest), the six masks set.
        EXPECT_EQ(cw & 0x0F3F, 0x033F);
    }
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(helpers, 0);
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
        {30, 60, 30, 30},  {29, 60, 30, 29},  {20, 60, 30, 20} /* shared only for some t */,
        {31, 60, 30, 31},  {400, 800, 400, 399}, {1, 2, 1, 1},
        {40, 60, 30, 40} /* the two sides reduce to different k */,
        {7720, 16410, 16400, 7720} /* the guard near the limit */,
    };
    for (std::int32_t k = 0; k <= 13; ++k) cases.push_back({30, 60, 30, k});  // every length of the last group
    for (const Case& c : cases)
        ExpectHypGeoSame(c.n, c.NGr, c.M, c.k);
}

// The Poisson kernel's paths: runs of 256 terms in plain arithmetic with 0, 1
// and 2 squarings of mu, runs in which a result leaves the normal range
// (terms below it, e^(-mu) times the run's exponents outside it) and are
// added again term by term, the guard's last accepted (1754!) and first
// refused factorial, and means the plain arithmetic does not take.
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
        {255, 3.0L, "one whole run"},
        {256, 3.0L, "the first term with a squaring"},
        {257, 3.0L, "two terms with a squaring"},
        {767, 300.0L, "two squarings"},
        {1754, 1500.0L, "mu^k beyond the range, the term not"},
        {1754, 1600.0L, "e^(-mu) times the last run's exponents beyond the range"},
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
        {1758, nan, "no mean at all: the refused factorials do not end the sum"},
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
    const extended values[] = {1.0L,          3.0L,          -5.5L,         1e300L,       1e-300L,
                               0x1p-16382L,   0x1.8p16383L,  -0x1.fffffffffffffffep16383L,
                               123456789.123L, -0x1p-16000L,  0x1p-16440L,   -0x1.8p-16445L};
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

}  // namespace
}  // namespace kalmira
