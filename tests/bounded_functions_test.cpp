// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded functions of bounded/ against MPFR at 256 bits: each result
// within the bound it states of the exact value at its exact input, and that
// bound small, over tables that reach the ends of each method (the series'
// and fractions' switch points, the reduction's largest k, the quad's edges,
// values far below every floating-point range). The exact values are MPFR's
// (mpfr_log, mpfr_log1p, mpfr_atanh, mpfr_exp, mpfr_expm1, mpfr_erf,
// mpfr_erfc, mpfr_lngamma), whose 256 bits leave every row's own rounding
// below 10^-70 relative.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bounded/error_function.h"
#include "bounded/exponentials.h"
#include "bounded/logarithms.h"
#include "bounded/wide.h"
#include "exact_reference.h"

namespace kalmira {
namespace {

using bounded::quad;
using bounded::Value;
using exact::Real;

// A quad as an MPFR number, exactly: a 64-bit head and the rest, which has
// at most 49 bits (normal quads only).
Real FromQuad(quad q)
{
    const auto hi = static_cast<long double>(q);
    const auto lo = static_cast<long double>(q - static_cast<quad>(hi));
    Real r(hi), l(lo);
    mpfr_add(r.get(), r.get(), l.get(), MPFR_RNDN);
    return r;
}

Real FromWide(const bounded::Wide& w)
{
    Real r = FromQuad(w.m);
    mpfr_mul_2si(r.get(), r.get(), static_cast<long>(w.e), MPFR_RNDN);
    return r;
}

// |a - x| / |x| (or |a - x| where x is 0, with `absolute`).
double Distance(const Real& a, const Real& x, bool absolute)
{
    Real d;
    mpfr_sub(d.get(), a.get(), x.get(), MPFR_RNDN);
    if (!absolute) mpfr_div(d.get(), d.get(), x.get(), MPFR_RNDN);
    mpfr_abs(d.get(), d.get(), MPFR_RNDN);
    return mpfr_get_d(d.get(), MPFR_RNDU);
}

// A value within its relative bound of x, the bound at most maxRel.
void ExpectWithin(const Value& v, const Real& x, const std::string& what, double maxRel)
{
    ASSERT_LE(v.relError, maxRel) << what;
    const Real a = FromWide(v.value);
    EXPECT_LE(Distance(a, x, false), v.relError + 1e-70)
        << what << ": bounded " << a.Decimal(30) << ", exact " << x.Decimal(30);
}

// A logarithm within its absolute bound of x, the bound at most maxAbs.
void ExpectWithin(const bounded::Logarithm& l, const Real& x, const std::string& what, double maxAbs)
{
    ASSERT_LE(l.e, maxAbs) << what;
    const Real a = FromQuad(l.v);
    EXPECT_LE(Distance(a, x, true), l.e + 1e-70)
        << what << ": bounded " << a.Decimal(30) << ", exact " << x.Decimal(30);
}

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

Real Of(MpfrFunction f, const Real& x)
{
    Real r;
    f(r.get(), x.get(), MPFR_RNDN);
    return r;
}

Real Negated(const Real& x)
{
    return Of(mpfr_neg, x);
}

// x (1 + r), exactly.
Real TimesOnePlus(long double x, long double r)
{
    Real v(x), d(r);
    mpfr_mul(d.get(), d.get(), v.get(), MPFR_RNDN);
    mpfr_add(v.get(), v.get(), d.get(), MPFR_RNDN);
    return v;
}

class BoundedFunctions : public ::testing::Test {
    exact::WideExponentRange wide;
};

// ---------------------------------------------------------------------------
// Logarithms.

TEST_F(BoundedFunctions, TwoAtanhWithinItsBound)
{
    // The whole range |s| <= 0.1716 the logarithms use, and tiny arguments.
    for (const long double s : {0.1716L, -0.1716L, 0.1L, -0.0625L, 1e-5L, -3e-20L, 1e-4000L}) {
        const quad v = bounded::TwoAtanh(s);
        Real x = Of(mpfr_atanh, Real(s));
        mpfr_mul_2si(x.get(), x.get(), 1, MPFR_RNDN);
        EXPECT_LE(Distance(FromQuad(v), x, false), bounded::kTwoAtanhRel) << static_cast<double>(s);
    }
}

TEST_F(BoundedFunctions, LnWithinItsBound)
{
    // Around 1 (where ln cancels), at the significand's switch at sqrt(1/2),
    // and at the ends of the quad range (the largest multiples of ln 2).
    const std::vector<long double> xs = {1.0L,
                                         1.0L + 0x1p-63L,
                                         1.0L - 0x1p-64L,
                                         0.7071067811865475244L,
                                         0.70710678118654752L,
                                         2.0L,
                                         3.0L,
                                         1e-300L,
                                         1e300L,
                                         1e4900L,
                                         1e-4900L,
                                         2147483647.0L};
    for (const long double x : xs) {
        const std::string what = "ln " + Real(x).Decimal(20);
        ExpectWithin(bounded::Ln(x), Of(mpfr_log, Real(x)), what, 1e-29);
    }
}

TEST_F(BoundedFunctions, Ln1mWithinItsBounds)
{
    // Both methods (atanh below 1/4, ln(1 - p) from there on) and their
    // switch; p down to the denormals and up to 1 - 2^-64.
    const std::vector<long double> ps = {0x1p-16445L, 1e-4000L, 1e-30L, 1e-9L,  0.1L,
                                         0.2499L,     0.25L,    0.5L,   0.999L, 1.0L - 0x1p-64L};
    for (const long double p : ps) {
        const std::string what = "ln(1 - p), p = " + Real(p).Decimal(20);
        const bounded::Ln1mResult l = bounded::Ln1m(p);
        const Real x = Of(mpfr_log1p, Negated(Real(p)));
        ExpectWithin(l.q, x, what, 1e-29 + 1e-31 * std::fabs(static_cast<double>(l.q.v)));
        ASSERT_GE(l.rel, 0.0) << what;
        EXPECT_LE(l.rel, 300 * bounded::kU) << what;
        EXPECT_LE(Distance(FromQuad(l.q.v), x, false), l.rel) << what;
    }
    EXPECT_EQ(bounded::Ln1m(0).q.v, 0);
}

TEST_F(BoundedFunctions, LnFactorialWithinItsBound)
{
    // The product below 64, Stirling's series with its remainder from 64 on
    // (the remainder largest at 64), and m far beyond every parameter.
    const std::vector<std::int64_t> ms = {0, 1, 2, 10, 63, 64, 65, 1000, 2147483647, std::int64_t{1} << 40};
    for (const std::int64_t m : ms) {
        Real x;
        mpfr_set_si(x.get(), static_cast<long>(m + 1), MPFR_RNDN);
        int sign = 0;
        mpfr_lgamma(x.get(), &sign, x.get(), MPFR_RNDN);
        const bounded::Logarithm l = bounded::LnFactorial(m);
        // Absolute bounds grow with m ln m: relative to it, below 10^-30.
        const double scale = 1 + static_cast<double>(m) * std::log(static_cast<double>(m) + 2);
        ExpectWithin(l, x, "ln " + std::to_string(m) + "!", 1e-30 * scale);
    }
    // ln C(a, b) by three of them: ln C(10^9, 5 * 10^8) by hand from MPFR's
    // ln Gamma (as above) is what LnChooseUpper bounds from above.
    Real a, b;
    mpfr_set_si(a.get(), 1000000001, MPFR_RNDN);
    mpfr_set_si(b.get(), 500000001, MPFR_RNDN);
    int sign = 0;
    mpfr_lgamma(a.get(), &sign, a.get(), MPFR_RNDN);
    mpfr_lgamma(b.get(), &sign, b.get(), MPFR_RNDN);
    mpfr_mul_2si(b.get(), b.get(), 1, MPFR_RNDN);
    mpfr_sub(a.get(), a.get(), b.get(), MPFR_RNDN);
    ExpectWithin(bounded::LnChoose(1000000000, 500000000), a, "ln C(10^9, 5 10^8)", 1e-18);
    EXPECT_GE(bounded::LnChooseUpper(1000000000, 500000000), mpfr_get_d(a.get(), MPFR_RNDU));
}

// ---------------------------------------------------------------------------
// Exponentials.

TEST_F(BoundedFunctions, ExpWithinItsBound)
{
    // The reduction's k from 0 to the quad range's end and beyond it (the
    // value carries its own exponent), exact L.
    const std::vector<long double> Ls = {0.0L,    0.34L,    -0.35L,    1.0L,  -1.0L,           700.0L,
                                         -745.0L, 11356.0L, -11400.0L, -1e6L, -123456789.125L, 1e-30L};
    for (const long double L : Ls) {
        const std::string what = "e^" + Real(L).Decimal(20);
        ExpectWithin(bounded::Exp({L, 0.0}), Of(mpfr_exp, Real(L)), what, 1e-29);
    }
    // A bound on L: the result's bound covers e^(L +- that bound) too.
    const Value v = bounded::Exp({quad(-2.5L), 1e-20});
    for (const long double r : {0.4e-20L, -0.4e-20L})
        ExpectWithin(v, Of(mpfr_exp, TimesOnePlus(-2.5L, r)), "e^(-2.5 +- 10^-20)", 1.1e-20);
    // Below 2^(-2^46) nothing but that; beyond the range nothing at all.
    EXPECT_TRUE(bounded::IsNegligible(bounded::Exp({-quad(0x1p47), 0.0})));
    EXPECT_EQ(bounded::Exp({quad(0x1p47), 0.0}).relError, bounded::kInf);
    EXPECT_EQ(bounded::Exp({quad(1), 1.0}).relError, bounded::kInf);
}

TEST_F(BoundedFunctions, ExpNegAndOneMinusExpNegWithinTheirBounds)
{
    // 1 - e^-y by the series up to 1/2 and as 1 - e^-y above, also where
    // e^-y is negligible (y from 2^46 on); y far below the quad range for
    // the value forms.
    const std::vector<long double> ys = {1e-30L, 1e-9L, 0.25L, 0.5L, 0.5L + 0x1p-60L, 0.51L,
                                         3.0L,   45.0L, 1e4L,  1e9L, 1e15L,           1e17L};
    for (const long double y : ys) {
        const Real x(y);
        const Real e = Of(mpfr_exp, Negated(x));
        const Real oneMinus = Negated(Of(mpfr_expm1, Negated(x)));
        const std::string what = "y = " + x.Decimal(20);
        const Value asValue = bounded::FromExtended(y);
        if (y < 0x1p46L) {
            ExpectWithin(bounded::ExpNeg(y, 0.0), e, "e^-y, " + what, 1e-29);
            ExpectWithin(bounded::ExpNegOf(asValue), e, "e^-y of a value, " + what, 1e-29);
        } else {  // e^-y below 2^(-2^46): nothing more is said
            EXPECT_TRUE(bounded::IsNegligible(bounded::ExpNeg(y, 0.0))) << what;
            EXPECT_TRUE(bounded::IsNegligible(bounded::ExpNegOf(asValue))) << what;
        }
        ExpectWithin(bounded::OneMinusExpNeg(y, 0.0), oneMinus, "1 - e^-y, " + what, 1e-29);
        ExpectWithin(bounded::OneMinusExpNegOf(asValue), oneMinus, "1 - e^-y of a value, " + what, 1e-29);
    }
    // y = 2^-200000, beyond every floating-point range, and y known within
    // 10^-10 relatively: 1 - e^-y is y within that.
    const Value tiny = {{quad(0.5), -199999}, 1e-10};
    Real y;
    mpfr_set_ui_2exp(y.get(), 1, -200000, MPFR_RNDN);
    ExpectWithin(bounded::OneMinusExpNegOf(tiny), y, "1 - e^-(2^-200000)", 1.1e-10);
    EXPECT_TRUE(bounded::IsNegligible(bounded::ExpNeg(quad(0x1p50), 0.0)));
}

// ---------------------------------------------------------------------------
// erf and erfc.

TEST_F(BoundedFunctions, ErfAndErfcWithinTheirBounds)
{
    // The series below 2 (and 1 - it for erfc), the continued fraction from
    // 2 on (and 1 - it for erf), at the switch and far out in the tail.
    const std::vector<long double> ts = {1e-30L,  1e-5L, 0.1L,  1.0L,   1.9999L, 2.0L,
                                         2.0001L, 5.0L,  27.0L, 100.0L, 3000.0L};
    for (const long double t : ts) {
        const Real x(t);
        const std::string what = "t = " + x.Decimal(20);
        ExpectWithin(bounded::Erf(t, 0.0), Of(mpfr_erf, x), "erf, " + what, 1e-29);
        // Below 2, 1 - erf cancels up to 1 - 0.0047 of it: a wider bound.
        ExpectWithin(bounded::Erfc(t, 0.0), Of(mpfr_erfc, x), "erfc, " + what, 1e-27);
    }
    // t known within 10^-20 relatively: both ends of t are covered.
    for (const long double r : {1e-20L, -1e-20L}) {
        const Real t = TimesOnePlus(1.5L, r);
        ExpectWithin(bounded::Erf(1.5L, 1e-20), Of(mpfr_erf, t), "erf(1.5 (1 +- 10^-20))", 1e-19);
        ExpectWithin(bounded::Erfc(1.5L, 1e-20), Of(mpfr_erfc, t), "erfc(1.5 (1 +- 10^-20))", 1e-18);
    }
}

// ---------------------------------------------------------------------------
// Values.

// Operands off their exact values by their whole bound, in the direction
// that strains the result most: the result's bound still holds.
TEST_F(BoundedFunctions, ArithmeticOfValuesHoldsItsBounds)
{
    const long double a = 0.7L, b = 0.6999L;
    const double ra = 1e-20, rb = 3e-20;
    const Value va = {bounded::FromExtended(a).value, ra}, vb = {bounded::FromExtended(b).value, rb};
    const auto off = [](long double x, double r, int dir) {
        Real v(x), f(static_cast<long double>(r));
        mpfr_mul(f.get(), f.get(), v.get(), MPFR_RNDN);
        if (dir > 0) mpfr_add(v.get(), v.get(), f.get(), MPFR_RNDN);
        if (dir < 0) mpfr_sub(v.get(), v.get(), f.get(), MPFR_RNDN);
        return v;
    };
    for (const int da : {-1, 1}) {
        for (const int db : {-1, 1}) {
            const Real xa = off(a, ra, da), xb = off(b, rb, db);
            Real product, quotient, sum, difference;
            mpfr_mul(product.get(), xa.get(), xb.get(), MPFR_RNDN);
            mpfr_div(quotient.get(), xa.get(), xb.get(), MPFR_RNDN);
            mpfr_add(sum.get(), xa.get(), xb.get(), MPFR_RNDN);
            mpfr_sub(difference.get(), xa.get(), xb.get(), MPFR_RNDN);
            const std::string what = std::to_string(da) + " " + std::to_string(db);
            ExpectWithin(bounded::Mul(va, vb), product, "a b, " + what, 1e-19);
            ExpectWithin(bounded::Div(va, vb), quotient, "a / b, " + what, 1e-19);
            ExpectWithin(bounded::Add(va, vb), sum, "a + b, " + what, 1e-19);
            // a - b cancels 1 - 10^-4 of a: the bound grows by (a + b) / (a - b).
            ExpectWithin(bounded::Sub(va, vb), difference, "a - b, " + what, 1e-15);
            Real oneMinus;
            mpfr_ui_sub(oneMinus.get(), 1, xb.get(), MPFR_RNDN);
            ExpectWithin(bounded::OneMinus(vb), oneMinus, "1 - b, " + what, 1e-19);
        }
    }
    // A negligible U leaves 1 - U = 1; a difference that is not positive
    // says nothing.
    EXPECT_EQ(bounded::Compare(bounded::OneMinus(bounded::Negligible()).value, bounded::One().value), 0);
    EXPECT_EQ(bounded::Sub(vb, va).relError, bounded::kInf);
}

// The outward-rounded ends hold the value and its widening.
TEST_F(BoundedFunctions, OutwardEndsHoldTheInterval)
{
    const Value v = bounded::FromExtended(0.7L);
    const long double lo = bounded::LowerExtended(v, 1e-15, -INFINITY);
    const long double hi = bounded::UpperExtended(v, 1e-15, -INFINITY);
    const long double x = bounded::ToExtended(v.value);
    EXPECT_LT(lo, x);
    EXPECT_GT(hi, x);
    // Widened by 1E-15 each way: the two ends 2E-15 of x apart, by hand.
    EXPECT_NEAR(static_cast<double>((hi - lo) / x), 2e-15, 1e-17);
    const Value zero = bounded::Zero();
    EXPECT_EQ(bounded::LowerExtended(zero, 0.1, -16440), 0.0L);
    EXPECT_GT(bounded::UpperExtended(zero, 0.1, -16440), 0.0L);
    EXPECT_LT(bounded::UpperExtended(zero, 0.1, -16440), 0x1p-16430L);
    // In the top binade, [2^16383, 2^16384), the ends are the neighbours of
    // an exact extended there (1.5 2^16383 and the largest), not the
    // overflow: by hand, x itself lies strictly between them.
    for (const long double top : {0x1.8p16383L, LDBL_MAX}) {
        const Value t = bounded::FromExtended(top);
        EXPECT_EQ(bounded::LowerExtended(t, 0.0, -INFINITY), std::nextafter(top, 0.0L));
        if (top < LDBL_MAX)
            EXPECT_EQ(bounded::UpperExtended(t, 0.0, -INFINITY), std::nextafter(top, INFINITY));
    }
}

// The ends of wide intervals (relative width at least 2^-60) come from the
// x87 unit's arithmetic: each end lies outside the exact end (MPFR), but
// within 2^-59 of it, over random significands, exponents and widths.
TEST_F(BoundedFunctions, OutwardEndsOfWideIntervalsAgainstMpfr)
{
    std::mt19937_64 random(77);
    for (int i = 0; i < 2000; ++i) {
        const quad m = quad(0.5) + quad(std::ldexp(static_cast<double>(random() >> 11), -54)) +
                       quad(std::ldexp(static_cast<double>(random() >> 11), -107));
        const auto e = static_cast<std::int64_t>(random() % 30001) - 15000;
        const double rel =
            std::ldexp(1.0 + static_cast<double>(random() % 1000) / 1000, -20 - int(random() % 41));
        const double widen = i % 3 == 0 ? 0.0 : std::ldexp(1.0, -30 - int(random() % 31));
        const Value v{{m, e}, rel};
        const long double lo = bounded::LowerExtended(v, widen, -16446);
        const long double hi = bounded::UpperExtended(v, widen, -16446);
        // The exact ends x (1 - rel)(1 - widen) and x (1 + rel)(1 + widen)
        // (256 bits hold them exactly).
        Real x = FromWide(v.value), low, high, factor;
        const auto times = [&](Real& r, double d, int sign) {
            mpfr_set_d(factor.get(), d, MPFR_RNDN);
            if (sign < 0)
                mpfr_ui_sub(factor.get(), 1, factor.get(), MPFR_RNDN);
            else
                mpfr_add_ui(factor.get(), factor.get(), 1, MPFR_RNDN);
            mpfr_mul(r.get(), r.get(), factor.get(), MPFR_RNDN);
        };
        low = x;
        times(low, rel, -1);
        times(low, widen, -1);
        high = x;
        times(high, rel, 1);
        times(high, widen, 1);
        const std::string what = "e " + std::to_string(e) + " rel " + std::to_string(rel);
        EXPECT_GE(mpfr_cmp_ld(low.get(), lo), 0) << what;
        EXPECT_LE(mpfr_cmp_ld(high.get(), hi), 0) << what;
        // Not wider than 2^-59 of the value beyond each end.
        times(low, 0x1p-59, -1);
        times(high, 0x1p-59, 1);
        EXPECT_LE(mpfr_cmp_ld(low.get(), lo), 0) << what;
        EXPECT_GE(mpfr_cmp_ld(high.get(), hi), 0) << what;
    }
}

// The top binade of extended, [2^16383, 2^16384), whose values have the
// exponent 16384 with a significand in [1/2, 1): 2^16383 and the largest
// extended, (1 - 2^-64) 2^16384, by hand.
TEST_F(BoundedFunctions, ToExtendedReachesTheLargestExtended)
{
    EXPECT_EQ(bounded::ToExtended({0.5, 16384}), 0x1p16383L);
    EXPECT_EQ(bounded::ToExtended({1 - static_cast<__float128>(0x1p-64L), 16384}), LDBL_MAX);
    EXPECT_EQ(bounded::ToExtended({0.5, 16385}), INFINITY);
}

}  // namespace
}  // namespace kalmira
