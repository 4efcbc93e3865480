// SPDX-License-Identifier: GPL-3.0-or-later
// The accurate evaluator (accurate/accurate_discrete) against MPFR at 256
// bits: every value within the bound it states, and that bound small (below
// 10^-18 relative for results above 2^(-2^46)), over the rows once wrong at scale, the
// ends of the input ranges (n and k up to 2^31 - 1, p down to 10^-4000 and
// the denormals) and random parameter sets from a fixed seed.
#include "accurate/accurate_discrete.h"

#include <gtest/gtest.h>

#include <optional>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "accurate/fast_stage.h"
#include "exact_reference.h"
#include "numbertext/number_texts.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

using accurate::Value;
using exact::Real;

constexpr std::int32_t kMaxInt = 2147483647;

Real FromWide(const accurate::Wide& w)
{
    Real r;
    const auto hi = static_cast<long double>(w.m);
    const auto lo = static_cast<long double>(w.m - static_cast<__float128>(hi));  // exact
    Real l(lo);
    mpfr_set_ld(r.get(), hi, MPFR_RNDN);
    mpfr_add(r.get(), r.get(), l.get(), MPFR_RNDN);
    mpfr_mul_2si(r.get(), r.get(), static_cast<long>(w.e), MPFR_RNDN);
    return r;
}

// The value lies within its bound of the exact one, and the bound is at
// most maxRel (results below 2^(-2^46) may say only that).
void ExpectWithin(const Value& v, const Real& x, const std::string& what, double maxRel = 1e-18)
{
    ASSERT_EQ(mpfr_get_emin(), mpfr_get_emin_min()) << "set by WideExponents";
    if (v.relError >= 1.0 && v.value.e <= -(std::int64_t{1} << 40)) {
        // Negligible: the exact value is below 2^(-2^40) too (MPFR's range
        // ends near 2^(-2^30), so it shows 0 or a tiny number).
        EXPECT_TRUE(mpfr_zero_p(x.get()) || mpfr_get_exp(x.get()) < -(1L << 40)) << what;
        return;
    }
    ASSERT_LE(v.relError, maxRel) << what;
    if (mpfr_zero_p(x.get())) {
        EXPECT_EQ(v.value.m, 0) << what;
        return;
    }
    Real a = FromWide(v.value), d;
    mpfr_sub(d.get(), a.get(), x.get(), MPFR_RNDN);
    mpfr_div(d.get(), d.get(), x.get(), MPFR_RNDN);
    mpfr_abs(d.get(), d.get(), MPFR_RNDN);
    // 10^-70 for the reference's own roundings (256 bits, sums of many terms).
    EXPECT_LE(mpfr_get_d(d.get(), MPFR_RNDU), v.relError + 1e-70)
        << what << ": accurate " << a.Decimal(25) << ", exact " << x.Decimal(25);
}

// P(X <= k) by MPFR from the exact start term outward by the ratios, until
// the terms fall below 10^-45 of the sum: for sums too long to add from 0.
Real BinomialSumOutward(std::int32_t n, std::int32_t k, long double p)
{
    const long double mode = (static_cast<long double>(n) + 1) * p;
    Real q(p), ratio(p), sum, t;
    mpfr_ui_sub(q.get(), 1, q.get(), MPFR_RNDN);
    const bool down = k < mode - 1;
    std::int64_t i = down ? k : std::int64_t{k} + 1;
    t = exact::BinomialTerm(n, static_cast<std::int32_t>(i), p);
    if (down)
        mpfr_div(ratio.get(), q.get(), ratio.get(), MPFR_RNDN);
    else
        mpfr_div(ratio.get(), ratio.get(), q.get(), MPFR_RNDN);
    sum = t;
    Real limit;
    while (down ? i > 0 : i < n) {
        if (down) {
            mpfr_mul_si(t.get(), t.get(), static_cast<long>(i), MPFR_RNDN);
            mpfr_div_si(t.get(), t.get(), static_cast<long>(n - i + 1), MPFR_RNDN);
            --i;
        } else {
            mpfr_mul_si(t.get(), t.get(), static_cast<long>(n - i), MPFR_RNDN);
            mpfr_div_si(t.get(), t.get(), static_cast<long>(i + 1), MPFR_RNDN);
            ++i;
        }
        mpfr_mul(t.get(), t.get(), ratio.get(), MPFR_RNDN);
        mpfr_add(sum.get(), sum.get(), t.get(), MPFR_RNDN);
        mpfr_mul_d(limit.get(), sum.get(), 1e-45, MPFR_RNDN);
        if ((down ? i < mode - 1 : i > mode + 1) && mpfr_cmp(t.get(), limit.get()) < 0) break;
    }
    if (!down) mpfr_ui_sub(sum.get(), 1, sum.get(), MPFR_RNDN);
    return sum;
}

// MPFR's widest exponent range, so that exact values far below the
// extended range (e^(-10^11)) stay representable.
class AccurateDiscrete : public testing::Test {
protected:
    exact::WideExponentRange wide;
};

struct BinomialCase {
    std::int32_t n, k;
    long double p;
};

TEST_F(AccurateDiscrete, RowsOnceWrongAtScale)
{
    // The rows once wrong at scale: the values the defined arithmetic missed.
    ExpectWithin(accurate::BinomialSum(kMaxInt, 1, 3.1E-9L), exact::BinomialSum(kMaxInt, 1, 3.1E-9L),
                 "row 1");
    ExpectWithin(accurate::BinomialTerm(kMaxInt, 0, 1E-13L), exact::BinomialTerm(kMaxInt, 0, 1E-13L),
                 "row 2 term");
    ExpectWithin(accurate::BinomialSum(kMaxInt, 0, 1E-13L), exact::BinomialSum(kMaxInt, 0, 1E-13L),
                 "row 2 sum");
    ExpectWithin(accurate::BinomialTerm(100000000, 89, 8.9E-7L), exact::BinomialTerm(100000000, 89, 8.9E-7L),
                 "row 3");
    ExpectWithin(accurate::GeometricTerm(kMaxInt, 1.2E-9L), exact::GeometricTerm(kMaxInt, 1.2E-9L), "row 4");
    ExpectWithin(accurate::GeometricSum(kMaxInt, 1E-9L), exact::GeometricSum(kMaxInt, 1E-9L), "row 5");
    // The table's exact digits, from 80-digit arithmetic (checked again with
    // mpmath at 80 digits at the extended p: the same 15 digits).
    const auto digits = [](const Value& v) { return FromWide(v.value).Decimal(15); };
    EXPECT_EQ(digits(accurate::BinomialSum(kMaxInt, 1, 3.1E-9L)), "9.83750632475152e-03");
    EXPECT_EQ(digits(accurate::BinomialSum(kMaxInt, 0, 1E-13L)), "9.99785274692080e-01");
    EXPECT_EQ(digits(accurate::BinomialTerm(100000000, 89, 8.9E-7L)), "4.22482393296446e-02");
    EXPECT_EQ(digits(accurate::GeometricTerm(kMaxInt, 1.2E-9L)), "9.12037905285755e-11");
    EXPECT_EQ(digits(accurate::GeometricSum(kMaxInt, 1E-9L)), "8.83222357991764e-01");
}

TEST_F(AccurateDiscrete, BinomialTermsOverTheRange)
{
    const long double tinyDenormal = 0x1p-16445L;
    const BinomialCase cases[] = {
        {20, 8, 0.7L},
        {20, 0, 0.7L},
        {20, 20, 0.7L},
        {1000, 10, 0.5L},
        {kMaxInt, 1073741823, 0.5L},
        {kMaxInt, 1000, 1E-6L},
        {kMaxInt, kMaxInt, 0.999L},
        {kMaxInt, 5, 1E-4000L},
        {10, 3, 1E-4000L},
        {10, 3, tinyDenormal},
        {kMaxInt, 1, tinyDenormal},
        {100000, 50000, 0.5L},
        {kMaxInt, 2147000000, 0.9999L},
        {63, 31, 0.5L},
        {64, 32, 0.5L},
        {65, 1, 0.015625L},
        {kMaxInt, 1, 1E-9L},
        {kMaxInt, 3, 1 - 1E-19L},
        {1, 0, 0.25L},
        {0, 0, 0.25L},
    };
    for (const BinomialCase& c : cases)
        ExpectWithin(accurate::BinomialTerm(c.n, c.k, c.p), exact::BinomialTerm(c.n, c.k, c.p),
                     "binomial term " + std::to_string(c.n) + " " + std::to_string(c.k) + " " +
                         std::to_string(static_cast<double>(c.p)));
}

TEST_F(AccurateDiscrete, BinomialSumsOverTheRange)
{
    const BinomialCase small[] = {{20, 8, 0.7L},       {20, 19, 0.7L},     {1000, 10, 0.5L},
                                  {1000, 600, 0.5L},   {3000, 1, 1E-300L}, {10, 3, 1E-4000L},
                                  {5000, 4990, 0.999L}};
    for (const BinomialCase& c : small)
        ExpectWithin(accurate::BinomialSum(c.n, c.k, c.p), exact::BinomialSum(c.n, c.k, c.p),
                     "binomial sum " + std::to_string(c.n) + " " + std::to_string(c.k));
    const BinomialCase large[] = {{1000000, 500000, 0.5L},          {100000000, 10000000, 0.1L},
                                  {kMaxInt, 1073741824, 0.5L},      {kMaxInt, 1000, 1E-6L},
                                  {kMaxInt, 2000, 1E-6L},           {kMaxInt, 1073741000, 0.5L},
                                  {kMaxInt, 2147483000, 0.9999999L}};
    for (const BinomialCase& c : large)
        ExpectWithin(accurate::BinomialSum(c.n, c.k, c.p), BinomialSumOutward(c.n, c.k, c.p),
                     "binomial sum " + std::to_string(c.n) + " " + std::to_string(c.k));
}

TEST_F(AccurateDiscrete, RandomSetsAgainstTheExactSums)
{
    std::mt19937_64 random(2112);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    for (int i = 0; i < 150; ++i) {
        const auto n = static_cast<std::int32_t>(std::exp(uniform(0, std::log(3000.0))));
        const long double p = std::pow(10.0L, static_cast<long double>(uniform(-12, 0)));
        const auto k = static_cast<std::int32_t>(uniform(0, n + 1));
        const std::string what = "binomial " + std::to_string(n) + " " + std::to_string(k) + " " +
                                 std::to_string(static_cast<double>(p));
        ExpectWithin(accurate::BinomialTerm(n, k, p), exact::BinomialTerm(n, k, p), what + " term");
        ExpectWithin(accurate::BinomialSum(n, k, p), exact::BinomialSum(n, k, p), what + " sum");
    }
    for (int i = 0; i < 100; ++i) {
        const auto NGr = static_cast<std::int32_t>(std::exp(uniform(0, std::log(4000.0))));
        const auto M = static_cast<std::int32_t>(uniform(0, NGr + 1));
        const auto n = static_cast<std::int32_t>(uniform(0, NGr + 1));
        const auto k = static_cast<std::int32_t>(uniform(-1, n + 2));
        const std::string what = "hypergeometric " + std::to_string(n) + " " + std::to_string(NGr) + " " +
                                 std::to_string(M) + " " + std::to_string(k);
        ExpectWithin(accurate::HypergeometricTerm(n, NGr, M, k), exact::HypergeometricTerm(n, NGr, M, k),
                     what + " term");
        ExpectWithin(accurate::HypergeometricSum(n, NGr, M, k), exact::HypergeometricSum(n, NGr, M, k),
                     what + " sum");
    }
    for (int i = 0; i < 100; ++i) {
        const long double mu = std::pow(10.0L, static_cast<long double>(uniform(-20, 4)));
        const auto k = static_cast<std::int32_t>(uniform(0, 3 * static_cast<double>(mu) + 20));
        const std::string what =
            "Poisson " + std::to_string(k) + " " + std::to_string(static_cast<double>(mu));
        ExpectWithin(accurate::PoissonTerm(k, mu), exact::PoissonTerm(k, mu), what + " term");
        ExpectWithin(accurate::PoissonSum(k, mu), exact::PoissonSum(k, mu), what + " sum");
    }
    for (int i = 0; i < 150; ++i) {
        const long double p = std::pow(10.0L, static_cast<long double>(uniform(-30, 0)));
        const auto k = static_cast<std::int32_t>(std::exp(uniform(0, std::log(2147483647.0))));
        const std::string what =
            "geometric " + std::to_string(k) + " " + std::to_string(static_cast<double>(p));
        ExpectWithin(accurate::GeometricTerm(k, p), exact::GeometricTerm(k, p), what + " term");
        ExpectWithin(accurate::GeometricSum(k, p), exact::GeometricSum(k, p), what + " sum");
    }
}

TEST_F(AccurateDiscrete, PoissonHypergeometricAndGeometricEnds)
{
    ExpectWithin(accurate::PoissonTerm(kMaxInt, 2147483647.0L), exact::PoissonTerm(kMaxInt, 2147483647.0L),
                 "Poisson max");
    ExpectWithin(accurate::PoissonTerm(1754, 1E-4000L), exact::PoissonTerm(1754, 1E-4000L),
                 "Poisson tiny mu");
    ExpectWithin(accurate::PoissonTerm(3, 1E4000L), exact::PoissonTerm(3, 1E4000L), "Poisson huge mu");
    ExpectWithin(accurate::PoissonSum(3, 1E4000L), exact::PoissonTerm(3, 1E4000L), "Poisson huge mu sum");
    ExpectWithin(accurate::PoissonSum(100000, 100000.0L), exact::PoissonSum(100000, 100000.0L),
                 "Poisson sum at mu");
    ExpectWithin(accurate::HypergeometricTerm(1000000000, 2000000000, 1000000000, 500000000),
                 exact::HypergeometricTerm(1000000000, 2000000000, 1000000000, 500000000),
                 "hypergeometric large");
    ExpectWithin(accurate::HypergeometricSum(10000, 20000, 10000, 5000),
                 exact::HypergeometricSum(10000, 20000, 10000, 5000), "hypergeometric sum 20000");
    ExpectWithin(accurate::GeometricTerm(kMaxInt, 1E-4000L), exact::GeometricTerm(kMaxInt, 1E-4000L),
                 "geo tiny");
    ExpectWithin(accurate::GeometricSum(kMaxInt, 1E-4000L), exact::GeometricSum(kMaxInt, 1E-4000L),
                 "geo tiny sum");
    ExpectWithin(accurate::GeometricSum(1, 0x1p-16445L), exact::GeometricSum(1, 0x1p-16445L),
                 "geo denormal sum");
    ExpectWithin(accurate::GeometricTerm(kMaxInt, 0.5L), exact::GeometricTerm(kMaxInt, 0.5L), "geo far tail");
    ExpectWithin(accurate::GeometricSum(kMaxInt, 0.999L), exact::GeometricSum(kMaxInt, 0.999L), "geo sum 1");
}

// The fast stage (accurate/fast_stage.h): where it gives a value, that value
// lies within its bound of MPFR's; the bound is below maxRel (10^-13: enough
// to settle nearly every 12-digit text). Long walks at n = 2^31 - 1 are where
// the terms' accumulated error matters: a bound that left it out would be
// about 10^-19 there and fail against the exact sums.
void ExpectFastWithin(const std::optional<Value>& v, const Real& x, const std::string& what)
{
    ASSERT_TRUE(v.has_value()) << what << ": the fast stage gave nothing";
    ExpectWithin(*v, x, what + " (fast)", 1e-13);
}

class FastStage : public AccurateDiscrete {
protected:
    void SetUp() override { EstablishFloatingPointSetting(); }
};

TEST_F(FastStage, BinomialTermsAndSumsOverTheRange)
{
    // Terms by the product: classroom sizes, tails, the limits of the path.
    const BinomialCase terms[] = {
        {20, 8, 0.7L},
        {200, 100, 0.5L},
        {200, 0, 0.999L},
        {1000, 10, 0.5L},
        {1000, 990, 0.5L},
        {1048576, 512, 0.3L},
        {1048576, 1048100, 0.999L},
        {1000, 3, 1E-4000L},
        {1048576, 1, 1E-12L},
        {1, 0, 0.25L},
        {63, 31, 0.5L},
    };
    for (const BinomialCase& c : terms)
        ExpectFastWithin(accurate::FastBinomialTerm(c.n, c.k, c.p), exact::BinomialTerm(c.n, c.k, c.p),
                         "binomial term " + std::to_string(c.n) + " " + std::to_string(c.k));
    // Sums from 0 (MPFR adds every term).
    const BinomialCase small[] = {{20, 8, 0.7L},      {20, 19, 0.7L},       {200, 100, 0.5L},
                                  {200, 3, 0.5L},     {1000, 10, 0.5L},     {1000, 600, 0.5L},
                                  {3000, 1, 1E-300L}, {5000, 4990, 0.999L}, {10, 3, 1E-4000L}};
    for (const BinomialCase& c : small)
        ExpectFastWithin(accurate::FastBinomialSum(c.n, c.k, c.p), exact::BinomialSum(c.n, c.k, c.p),
                         "binomial sum " + std::to_string(c.n) + " " + std::to_string(c.k));
    // Large sums (MPFR walks out from k): the mode, both tails, the ends.
    const BinomialCase large[] = {
        {1000000, 500000, 0.5L},           {1000000, 497000, 0.5L},     {100000000, 10000000, 0.1L},
        {kMaxInt, 1073741824, 0.5L},       {kMaxInt, 1073741823, 0.5L}, {kMaxInt, 1073541824, 0.5L},
        {kMaxInt, 1073941824, 0.5L},       {kMaxInt, 1000, 1E-6L},      {kMaxInt, 2200, 1E-6L},
        {kMaxInt, 2147483000, 0.9999999L}, {kMaxInt, 1, 3.1E-9L},       {kMaxInt, 214748364, 0.1L}};
    for (const BinomialCase& c : large)
        ExpectFastWithin(accurate::FastBinomialSum(c.n, c.k, c.p), BinomialSumOutward(c.n, c.k, c.p),
                         "binomial sum " + std::to_string(c.n) + " " + std::to_string(c.k));
}

TEST_F(FastStage, HypergeometricAndGeometricOverTheRange)
{
    struct Hyp {
        std::int32_t n, NGr, M, k;
    };
    const Hyp hyp[] = {{10, 50, 20, 4},
                       {10, 50, 20, 0},
                       {10, 50, 20, 10},
                       {100, 200, 100, 50},
                       {100, 200, 100, 20},
                       {512, 1024, 512, 256},
                       {3000, 20000, 10000, 1400},
                       {500, 100000, 50000, 250},
                       {40, 2000000000, 1000, 1},
                       {300, 1000, 900, 280}};
    for (const Hyp& c : hyp) {
        const std::string what = "hypergeometric " + std::to_string(c.n) + " " + std::to_string(c.NGr) + " " +
                                 std::to_string(c.M) + " " + std::to_string(c.k);
        if (std::min(c.n, c.NGr - c.n) <= 512)
            ExpectFastWithin(accurate::FastHypergeometricTerm(c.n, c.NGr, c.M, c.k),
                             exact::HypergeometricTerm(c.n, c.NGr, c.M, c.k), what + " term");
        if (c.k > std::max(0, c.n - (c.NGr - c.M)) && c.k < std::min(c.n, c.M))
            ExpectFastWithin(accurate::FastHypergeometricSum(c.n, c.NGr, c.M, c.k),
                             exact::HypergeometricSum(c.n, c.NGr, c.M, c.k), what + " sum");
    }
    struct Geo {
        std::int32_t k;
        long double p;
    };
    const Geo geo[] = {{1, 0.5L},       {7, 0.3L},     {200, 0.001L},     {1048576, 1E-6L},
                       {1048576, 0.5L}, {3, 1E-4000L}, {1000, 0.999999L}, {100, 1 - 1E-19L}};
    for (const Geo& c : geo) {
        const std::string what = "geometric " + std::to_string(c.k) + " " + std::to_string(double(c.p));
        ExpectFastWithin(accurate::FastGeometricTerm(c.k, c.p), exact::GeometricTerm(c.k, c.p),
                         what + " term");
        // 1 - (1 - p)^k cancels where k p is tiny: there the fast stage
        // gives nothing (k = 3, p = 10^-4000).
        const std::optional<Value> sum = accurate::FastGeometricSum(c.k, c.p);
        EXPECT_EQ(sum.has_value(), c.p > 1E-3000L) << what;
        if (sum) ExpectWithin(*sum, exact::GeometricSum(c.k, c.p), what + " sum (fast)", 1e-6);
    }
}

TEST_F(FastStage, PoissonSumsOverTheRange)
{
    struct Poisson {
        std::int32_t k;
        long double mu;
    };
    // Below and above the mean, the far tails, tiny and large means (up to
    // 10^5 MPFR adds every term from 0).
    const Poisson cases[] = {{3, 2.5L},       {1, 1E-12L},   {1754, 1500.0L},     {1400, 1500.0L},
                             {1000, 1500.0L}, {1754, 10.0L}, {100000, 100000.0L}, {99000, 100000.0L},
                             {5, 1E-4000L},   {20, 1E4L}};
    for (const Poisson& c : cases)
        ExpectFastWithin(accurate::FastPoissonSum(c.k, c.mu), exact::PoissonSum(c.k, c.mu),
                         "Poisson sum " + std::to_string(c.k) + " " + std::to_string(double(c.mu)));
    EXPECT_FALSE(accurate::FastPoissonSum(3, 0x1p41L));
    EXPECT_FALSE(accurate::FastPoissonSum(0, 2.0L));
}

// Outside what it can prove, the fast stage gives nothing and the wide stage
// answers: p below 2^-16000, a coefficient too long for the product, and a
// floating-point setting other than 64 bits rounded to nearest.
TEST_F(FastStage, GivesNothingWhereItCannotProve)
{
    EXPECT_FALSE(accurate::FastBinomialTerm(10, 3, 0x1p-16001L));
    EXPECT_FALSE(accurate::FastBinomialSum(10, 3, 0x1p-16001L));
    EXPECT_FALSE(accurate::FastBinomialTerm(2000, 1000, 0.5L));
    EXPECT_FALSE(accurate::FastBinomialTerm(2000000, 1, 0.5L));
    const unsigned short upward = 0x0B7F;  // 64 bits, round up, all masked
    asm volatile("fldcw %0" : : "m"(upward));
    const bool term = accurate::FastBinomialTerm(20, 8, 0.7L).has_value();
    const bool sum = accurate::FastBinomialSum(20, 8, 0.7L).has_value();
    EstablishFloatingPointSetting();
    EXPECT_FALSE(term);
    EXPECT_FALSE(sum);
}

// A random sample from a fixed seed, classroom to extreme sizes: every fast
// value within its bound of MPFR's; where the fast interval lies within one
// 12-digit text, the wide stage's value gives that text too; and the fast
// stage settles nearly all of them (it exists to spare the wide stage).
TEST_F(FastStage, RandomSampleAgainstMpfrAndTheWideStage)
{
    std::mt19937_64 random(3301);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    const auto text = [](const Value& v) { return ReellAlsText(bounded::ToExtended(v.value), 12, 11); };
    const auto oneText = [](const Value& v) {
        return ReellAlsText(bounded::LowerExtended(v, 0, -HUGE_VAL), 12, 11) ==
               ReellAlsText(bounded::UpperExtended(v, 0, -HUGE_VAL), 12, 11);
    };
    int values = 0, settled = 0;
    for (int i = 0; i < 400; ++i) {
        const bool large = i % 8 == 7;
        const auto n =
            static_cast<std::int32_t>(std::exp(uniform(0, std::log(large ? 2147483647.0 : 3000.0))));
        const long double p = i % 2 == 0 ? std::pow(10.0L, static_cast<long double>(uniform(-12, 0)))
                                         : static_cast<long double>(1 + random() % 999) / 1000;
        const double mean = n * static_cast<double>(p), sd = std::sqrt(mean * (1 - static_cast<double>(p)));
        const auto k = static_cast<std::int32_t>(
            large ? std::clamp(std::round(mean + uniform(-12, 12) * sd), 0.0, double(n)) : uniform(0, n + 1));
        const std::string what = "binomial " + std::to_string(n) + " " + std::to_string(k) + " " +
                                 std::to_string(static_cast<double>(p));
        const std::optional<Value> term = accurate::FastBinomialTerm(n, k, p);
        const std::optional<Value> sum = k > 0 && k < n ? accurate::FastBinomialSum(n, k, p) : std::nullopt;
        if (term) {
            ExpectFastWithin(term, exact::BinomialTerm(n, k, p), what + " term");
            ++values;
            if (oneText(*term)) {
                ++settled;
                EXPECT_EQ(text(*term), text(accurate::BinomialTerm(n, k, p))) << what << " term";
            }
        }
        if (sum) {
            ExpectFastWithin(sum, large ? BinomialSumOutward(n, k, p) : exact::BinomialSum(n, k, p),
                             what + " sum");
            ++values;
            if (oneText(*sum)) {
                ++settled;
                EXPECT_EQ(text(*sum), text(accurate::BinomialSum(n, k, p))) << what << " sum";
            }
        }
    }
    for (int i = 0; i < 200; ++i) {
        const auto NGr = static_cast<std::int32_t>(std::exp(uniform(0, std::log(4000.0))));
        const auto M = static_cast<std::int32_t>(uniform(0, NGr + 1));
        const auto n = static_cast<std::int32_t>(uniform(0, NGr + 1));
        const std::int32_t low = std::max(0, n - (NGr - M)), high = std::min(n, M);
        const auto k = static_cast<std::int32_t>(uniform(low, high + 1));
        const std::string what = "hypergeometric " + std::to_string(n) + " " + std::to_string(NGr) + " " +
                                 std::to_string(M) + " " + std::to_string(k);
        const std::optional<Value> term = accurate::FastHypergeometricTerm(n, NGr, M, k);
        const std::optional<Value> sum = accurate::FastHypergeometricSum(n, NGr, M, k);
        if (term) {
            ExpectFastWithin(term, exact::HypergeometricTerm(n, NGr, M, k), what + " term");
            ++values;
            if (oneText(*term)) {
                ++settled;
                EXPECT_EQ(text(*term), text(accurate::HypergeometricTerm(n, NGr, M, k))) << what << " term";
            }
        }
        if (sum) {
            ExpectFastWithin(sum, exact::HypergeometricSum(n, NGr, M, k), what + " sum");
            ++values;
            if (oneText(*sum)) {
                ++settled;
                EXPECT_EQ(text(*sum), text(accurate::HypergeometricSum(n, NGr, M, k))) << what << " sum";
            }
        }
    }
    for (int i = 0; i < 200; ++i) {
        const long double p = i % 2 == 0 ? std::pow(10.0L, static_cast<long double>(uniform(-12, 0)))
                                         : static_cast<long double>(1 + random() % 999) / 1000;
        const auto k = static_cast<std::int32_t>(std::exp(uniform(0, std::log(1048576.0))));
        const std::string what = "geometric " + std::to_string(k) + " " + std::to_string(double(p));
        const std::optional<Value> term = accurate::FastGeometricTerm(k, p);
        ExpectFastWithin(term, exact::GeometricTerm(k, p), what + " term");
        ++values;
        if (term && oneText(*term)) {
            ++settled;
            EXPECT_EQ(text(*term), text(accurate::GeometricTerm(k, p))) << what << " term";
        }
        // The sum's bound may reach 10^-6 where k p is tiny (see above); it
        // must still hold, and its text agree where it settles one.
        const std::optional<Value> sum = accurate::FastGeometricSum(k, p);
        if (!sum) continue;
        ExpectWithin(*sum, exact::GeometricSum(k, p), what + " sum (fast)", 1e-6);
        if (oneText(*sum)) EXPECT_EQ(text(*sum), text(accurate::GeometricSum(k, p))) << what << " sum";
    }
    for (int i = 0; i < 150; ++i) {
        const long double mu = std::pow(10.0L, static_cast<long double>(uniform(-12, 4)));
        const auto k = static_cast<std::int32_t>(uniform(1, 3 * static_cast<double>(mu) + 20));
        const std::string what = "Poisson " + std::to_string(k) + " " + std::to_string(double(mu));
        const std::optional<Value> sum = accurate::FastPoissonSum(k, mu);
        ExpectFastWithin(sum, exact::PoissonSum(k, mu), what + " sum");
        ++values;
        if (sum && oneText(*sum)) {
            ++settled;
            EXPECT_EQ(text(*sum), text(accurate::PoissonSum(k, mu))) << what << " sum";
        }
    }
    EXPECT_GE(values, 1050);
    EXPECT_GE(settled, values * 99 / 100);
}

}  // namespace
}  // namespace kalmira
