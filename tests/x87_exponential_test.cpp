// SPDX-License-Identifier: GPL-3.0-or-later
// The x87 unit's exponential step, on which the Poisson loop's bound rests
// (run/decided_results.cpp, PoissonVertBound), against MPFR at 256 bits on
// the processor the tests run on:
//  - f2xm1 gives 2^x - 1 within one unit in the last place of the exact
//    value (less than 2^(j - 63) for 2^j <= |2^x - 1| < 2^(j + 1)), the bound
//    Intel's manual states for rounding to nearest (Intel 64 and IA-32
//    Architectures Software Developer's Manual, vol. 1, 8.3.10,
//    "Transcendental Instruction Accuracy"), over 10^6 seeded random
//    arguments of its whole domain [-1, 1], half of them tiny (down to
//    2^-64), and the ends;
//  - fldl2e loads log2(e) within 2^-64 (half a unit of its last place and
//    the 66-bit constant's own rounding: the bound uses u relative).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "x87/extended.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

extended F2xm1(extended x)
{
    asm volatile("f2xm1" : "+t"(x));
    return x;
}

extended Log2E()
{
    extended v;
    asm volatile("fldl2e" : "=t"(v));
    return v;
}

// |computed - exact| in units of the last place of the exact value, from MPFR
// at 256 bits (its own error is some 2^-190 of a unit).
class UlpError {
public:
    UlpError() { mpfr_inits2(256, exact, diff, unit, static_cast<mpfr_ptr>(nullptr)); }
    ~UlpError() { mpfr_clears(exact, diff, unit, static_cast<mpfr_ptr>(nullptr)); }
    UlpError(const UlpError&) = delete;
    UlpError& operator=(const UlpError&) = delete;

    double OfF2xm1(extended x, extended computed)
    {
        mpfr_set_ld(exact, x, MPFR_RNDN);  // exact
        mpfr_exp2(exact, exact, MPFR_RNDN);
        mpfr_sub_ui(exact, exact, 1, MPFR_RNDN);
        return Of(computed);
    }
    double OfLog2E(extended computed)
    {
        mpfr_set_ui(exact, 1, MPFR_RNDN);
        mpfr_exp(exact, exact, MPFR_RNDN);
        mpfr_log2(exact, exact, MPFR_RNDN);
        return Of(computed);
    }

private:
    double Of(extended computed)
    {
        if (mpfr_zero_p(exact)) return computed == 0.0L ? 0.0 : INFINITY;
        // A unit in the last place of the exact value: 2^(j - 63) with
        // 2^j <= |exact| < 2^(j + 1), that is 2^(mpfr exponent - 64).
        mpfr_set_ui_2exp(unit, 1, mpfr_get_exp(exact) - 64, MPFR_RNDN);
        mpfr_set_ld(diff, computed, MPFR_RNDN);
        mpfr_sub(diff, diff, exact, MPFR_RNDN);
        mpfr_abs(diff, diff, MPFR_RNDN);
        mpfr_div(diff, diff, unit, MPFR_RNDN);
        return mpfr_get_d(diff, MPFR_RNDU);
    }
    mpfr_t exact, diff, unit;
};

TEST(X87Exponential, F2xm1IsWithinOneUnitOfItsLastPlaceOverItsDomain)
{
    EstablishFloatingPointSetting();
    UlpError error;
    std::mt19937_64 random(8310);
    std::vector<extended> arguments = {-1.0L,
                                       -0.5L,
                                       -0x1p-64L,
                                       0.0L,
                                       0x1p-64L,
                                       0.5L,
                                       1.0L,
                                       std::nextafter(1.0L, 0.0L),
                                       std::nextafter(-1.0L, 0.0L)};
    constexpr int kSamples = 1000000;
    for (int i = 0; i < kSamples; ++i) {
        // A random 64-bit significand: every bit of the argument varies.
        const extended unit = static_cast<extended>(random() >> 1 | 1) * 0x1p-63L;  // in (0, 1)
        extended x = unit;
        if (i % 2 == 1) x = std::ldexp(unit, -static_cast<int>(random() % 64));  // tiny
        arguments.push_back(random() % 2 == 0 ? x : -x);
    }
    double worst = 0, worstHalf = 0;
    extended worstAt = 0;
    for (const extended x : arguments) {
        const double e = error.OfF2xm1(x, F2xm1(x));
        if (e > worst) {
            worst = e;
            worstAt = x;
        }
        if (std::fabs(x) <= 0.5L && e > worstHalf) worstHalf = e;
    }
    ClearFaultFlags();
    std::printf(
        "f2xm1: largest error %.4f units of the last place (at %.20Lg), %.4f within [-1/2, 1/2], "
        "over %zu arguments\n",
        worst, worstAt, worstHalf, arguments.size());
    RecordProperty("largest_error_ulp", std::to_string(worst));
    EXPECT_LT(worst, 1.0) << "at " << static_cast<double>(worstAt);
}

TEST(X87Exponential, Fldl2eIsLog2OfEWithinHalfAUnitAndAQuarter)
{
    EstablishFloatingPointSetting();
    UlpError error;
    // 2^-64 absolute is 0.5 units of the last place (2^-63) of log2(e) in
    // [1, 2); the 66-bit constant's rounding adds at most 2^-66 (0.125 units).
    EXPECT_LE(error.OfLog2E(Log2E()), 0.625);
}

}  // namespace
}  // namespace kalmira
