// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbertext/power_of_ten.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numbertext/decimal_exponent.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

TEST(CompareWithPowerOfTen, SmallCasesByHand)
{
    EXPECT_EQ(CompareWithPowerOfTen(1, 0, 0), 0);
    EXPECT_EQ(CompareWithPowerOfTen(10, 0, 1), 0);
    EXPECT_EQ(CompareWithPowerOfTen(9, 0, 1), -1);
    EXPECT_EQ(CompareWithPowerOfTen(5, 1, 1), 0);                 // 5 * 2 = 10
    EXPECT_EQ(CompareWithPowerOfTen(1, -3, -1), 1);               // 0.125 > 0.1
    EXPECT_EQ(CompareWithPowerOfTen(1, -4, -1), -1);              // 0.0625 < 0.1
    EXPECT_EQ(CompareWithPowerOfTen(1, -10, -3), -1);             // 1/1024 < 1/1000
    EXPECT_EQ(CompareWithPowerOfTen(95367431640625, 20, 20), 0);  // 5^20 * 2^20
    EXPECT_EQ(CompareWithPowerOfTen(95367431640625, 20, 21), -1);
}

// Each entry must be the extended nearest its power of ten: the power lies
// within half a unit in the last place, (2m - 1) 2^(e-1) <= 10^q <= (2m + 1) 2^(e-1).
void ExpectNearest(extended entry, int q)
{
    const auto [m, e2] = Decompose(entry);
    const unsigned __int128 twice = static_cast<unsigned __int128>(m) * 2;
    EXPECT_LE(CompareWithPowerOfTen(twice - 1, e2 - 1, q), 0) << "10^" << q;
    EXPECT_GE(CompareWithPowerOfTen(twice + 1, e2 - 1, q), 0) << "10^" << q;
}

TEST(PowerOfTenTables, EveryEntryIsTheNearestExtended)
{
    for (int i = 0; i < 32; ++i) ExpectNearest(kPow10Ones[i], i);
    for (int i = 1; i < 16; ++i) ExpectNearest(kPow10Thirty2s[i], 32 * i);
    for (int i = 1; i < 10; ++i) ExpectNearest(kPow10FiveTwelves[i], 512 * i);
}

// By hand: 10^4932 is below the largest extended, 1,19E4932, and 10^4933
// above; 10^-5000 and 10^300 * 10^-5120 below the smallest denormal, 3,6E-4951.
TEST(ScalePow10, ShortCutsAndRange)
{
    EXPECT_EQ(ScalePow10<Checked>(7.0L, 0), 7.0L);
    EXPECT_TRUE(std::isinf(ScalePow10<Checked>(0.0L, 5120)));  // whatever v is
    EXPECT_EQ(ScalePow10<Checked>(1e300L, -5120), 0.0L);
    EXPECT_EQ(ScalePow10<Checked>(3.0L, 2), 300.0L);
    EXPECT_EQ(ScalePow10<Checked>(300.0L, -2), 3.0L);
    // 10^4932 fits, 10^4933 does not.
    EXPECT_TRUE(std::isfinite(ScalePow10<Checked>(1.0L, 4932)));
    EXPECT_THROW(ScalePow10<Checked>(1.0L, 4933), EOverflow);
    // Underflow is silent.
    EXPECT_EQ(ScalePow10<Checked>(1.0L, -5000), 0.0L);
}

}  // namespace
}  // namespace kalmira
