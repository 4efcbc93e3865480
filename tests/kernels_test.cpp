// SPDX-License-Identifier: GPL-3.0-or-later
// The fast cumulative kernels against the plain loops they stand for: the
// same bits, the same messages in the same order, the same fault.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/baseline.h"
#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "numbertext/errors.h"
#include "numbertext/fpu_setting.h"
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
                   [&] { return baseline::BinomVertSumme(c.n, c.k, c.p); },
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
        ExpectSame([&] { return GeoVertSumme(c.k, c.p); }, [&] { return baseline::GeoVertSumme(c.k, c.p); },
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
                   [&] { return baseline::PoissonVertSumme(c.k, c.mu); },
                   "PoissonVertSumme(" + std::to_string(c.k) + ")");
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
        ExpectSame([&] { return HypGeoVertSumme(c.n, c.NGr, c.M, c.k); },
                   [&] { return baseline::HypGeoVertSumme(c.n, c.NGr, c.M, c.k); },
                   "HypGeoVertSumme(" + std::to_string(c.n) + ", " + std::to_string(c.NGr) + ", " +
                       std::to_string(c.M) + ", " + std::to_string(c.k) + ")");
}

// Past the first term refused for M < i (or for n > NGr) every term is refused
// too: the boxes up to that term's, no more, and the same sum.
TEST(FastKernels, HypGeoVertSummeStopsShowingBoxesForAnEndlessRefusal)
{
    const struct {
        std::int32_t n, NGr, M, k;
        std::size_t plainBoxes;
        std::size_t fastBoxes;  // the plain run's first ones
    } cases[] = {
        {5, 50, 30, 40, 10, 1},  // k = 31 .. 40 refused for M < k
        {60, 50, 30, 5, 6, 1},   // n > NGr: all refused
        {5, 50, -3, 2, 3, 1},    // M < 0
        {7, 9, 5, 7, 5, 4},      // k = 0, 1, 2 for NGr - M < n - k, then 6 and 7 for M < k
    };
    for (const auto& c : cases) {
        const std::string what = "HypGeoVertSumme(" + std::to_string(c.n) + ", " + std::to_string(c.NGr) + ", " +
                                 std::to_string(c.M) + ", " + std::to_string(c.k) + ")";
        const Observed fast = Observe([&] { return HypGeoVertSumme(c.n, c.NGr, c.M, c.k); });
        const Observed plain = Observe([&] { return baseline::HypGeoVertSumme(c.n, c.NGr, c.M, c.k); });
        EXPECT_EQ(fast.result, plain.result) << what;
        ASSERT_EQ(plain.meldungen.size(), c.plainBoxes) << what;
        const std::vector<std::string> first(plain.meldungen.begin(),
                                             plain.meldungen.begin() + static_cast<std::ptrdiff_t>(c.fastBoxes));
        EXPECT_EQ(fast.meldungen, first) << what;
    }
}

TEST(FastKernels, ACancelledRunStopsBetweenBlocks)
{
    RunControl control;
    control.RequestCancel();
    ScopedRunControl scope(&control);
    EXPECT_THROW(BinomVertSumme(100000, 50000, 0.3L), RunCancelled);
    EXPECT_THROW(GeoVertSumme(100000000, 1e-9L), RunCancelled);
}

}  // namespace
}  // namespace kalmira
