// SPDX-License-Identifier: GPL-3.0-or-later
// The questions (questions/questions.h) against MPFR at 256 bits: interval
// and tail texts of all six distributions, far tails included, against the
// exact value's text; quantiles at q near 0 and 1 and exactly at the jumps of
// the discrete distribution functions, checked by their defining property;
// the refusals and their messages; and identities on parameter sets drawn
// from a fixed generator.
//
// A text's expectation is ReellAlsText of the MPFR value rounded to the
// nearest extended: the exact value's own 12-digit text (the formatter rounds
// an extended correctly, ties away from zero), unless the exact value lay
// within 2^-64 of a rounding boundary, which none of these rows does (the
// rows with exact ties, p = 1/2, hold extended values exactly).
#include "questions/questions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "encoding/cp1252_literal.h"
#include "exact_reference.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "run/calculation_run.h"
#include "run/error_box_text.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

using exact::Real;
using namespace questions;

constexpr std::int32_t kMaxInt = 2147483647;
constexpr std::int64_t kToTheEnd = std::int64_t{1} << 40;

// ---------------------------------------------------------------------------
// The exact values.

// sum of t_j for j = a .. b by the ratio recurrence t_(j+1) = t_j ratio(j)
// from the exact first term; past `mode` it stops where a term falls below
// 10^-90 of the sum (all rows' tails fall geometrically there).
Real SumTerms(const Real& first, std::int64_t a, std::int64_t b, double mode,
              const std::function<void(Real&, std::int64_t)>& toNext)
{
    Real t = first, s = first, limit;
    for (std::int64_t j = a; j < b; ++j) {
        toNext(t, j);
        mpfr_add(s.get(), s.get(), t.get(), MPFR_RNDN);
        mpfr_mul_d(limit.get(), s.get(), 1e-90, MPFR_RNDN);
        if (static_cast<double>(j) > mode + 1 && mpfr_cmp(t.get(), limit.get()) < 0) break;
    }
    return s;
}

struct Dist {
    const char* name;
    Parameters parameters;
};

// P(a <= X <= b) of a discrete distribution, exactly (256 bits).
Real ExactRange(const Parameters& d, std::int64_t a, std::int64_t b)
{
    switch (d.group) {
        case FieldGroup::Binomial: {
            a = std::max<std::int64_t>(a, 0);
            b = std::min<std::int64_t>(b, d.n);
            if (a > b) return Real();
            Real rho(d.p), q(d.p);
            mpfr_ui_sub(q.get(), 1, q.get(), MPFR_RNDN);
            mpfr_div(rho.get(), rho.get(), q.get(), MPFR_RNDN);
            const auto toNext = [&](Real& t, std::int64_t j) {
                mpfr_mul_si(t.get(), t.get(), d.n - j, MPFR_RNDN);
                mpfr_div_si(t.get(), t.get(), j + 1, MPFR_RNDN);
                mpfr_mul(t.get(), t.get(), rho.get(), MPFR_RNDN);
            };
            // Up to n = 5000 from (1 - p)^n by the recurrence alone, which is
            // exact where p is a short binary fraction (p = 1/2: every term a
            // small integer times 2^-n), so that exact ties stay exact.
            Real first;
            if (d.n <= 5000) {
                mpfr_pow_ui(first.get(), q.get(), static_cast<unsigned long>(d.n), MPFR_RNDN);
                for (std::int64_t j = 0; j < a; ++j) toNext(first, j);
            } else {
                first = exact::BinomialTerm(d.n, static_cast<std::int32_t>(a), d.p);
            }
            return SumTerms(first, a, b, static_cast<double>(d.n * d.p), toNext);
        }
        case FieldGroup::Hypergeometric: {
            a = std::max<std::int64_t>(a, std::max<std::int64_t>(0, std::int64_t{d.n} - (d.NGr - d.M)));
            b = std::min<std::int64_t>(b, std::min(d.n, d.M));
            if (a > b) return Real();
            const std::int64_t rest = std::int64_t{d.NGr} - d.M - d.n;
            return SumTerms(exact::HypergeometricTerm(d.n, d.NGr, d.M, static_cast<std::int32_t>(a)), a, b,
                            1e300, [&](Real& t, std::int64_t j) {
                                mpfr_mul_si(t.get(), t.get(), d.M - j, MPFR_RNDN);
                                mpfr_mul_si(t.get(), t.get(), d.n - j, MPFR_RNDN);
                                mpfr_div_si(t.get(), t.get(), j + 1, MPFR_RNDN);
                                mpfr_div_si(t.get(), t.get(), rest + j + 1, MPFR_RNDN);
                            });
        }
        case FieldGroup::Poisson: {
            a = std::max<std::int64_t>(a, 0);
            if (a > b) return Real();
            Real mu(d.mu);
            return SumTerms(exact::PoissonTerm(static_cast<std::int32_t>(a), d.mu), a, b,
                            static_cast<double>(d.mu), [&](Real& t, std::int64_t j) {
                                mpfr_mul(t.get(), t.get(), mu.get(), MPFR_RNDN);
                                mpfr_div_si(t.get(), t.get(), j + 1, MPFR_RNDN);
                            });
        }
        case FieldGroup::Geometric: {
            a = std::max<std::int64_t>(a, 1);
            if (a > b) return Real();
            // From p = 10^-6 up (1 - p)^(a - 1) - (1 - p)^b, each power correctly
            // rounded (exact where p is a short binary fraction); below,
            // e^((a - 1) L) (-expm1((b - a + 1) L)), L = log1p(-p), which does not
            // cancel however small p is.
            if (d.p >= 1e-6L && b < kToTheEnd) {
                Real q(d.p), head, tail;
                mpfr_ui_sub(q.get(), 1, q.get(), MPFR_RNDN);
                mpfr_pow_ui(head.get(), q.get(), static_cast<unsigned long>(a - 1), MPFR_RNDN);
                mpfr_pow_ui(tail.get(), q.get(), static_cast<unsigned long>(b), MPFR_RNDN);
                mpfr_sub(head.get(), head.get(), tail.get(), MPFR_RNDN);
                return head;
            }
            Real l(d.p), head, tail;
            mpfr_neg(l.get(), l.get(), MPFR_RNDN);
            mpfr_log1p(l.get(), l.get(), MPFR_RNDN);
            mpfr_mul_si(head.get(), l.get(), static_cast<long>(a - 1), MPFR_RNDN);
            mpfr_exp(head.get(), head.get(), MPFR_RNDN);
            if (b >= kToTheEnd) return head;
            mpfr_mul_si(tail.get(), l.get(), static_cast<long>(b - a + 1), MPFR_RNDN);
            mpfr_expm1(tail.get(), tail.get(), MPFR_RNDN);
            mpfr_neg(tail.get(), tail.get(), MPFR_RNDN);
            mpfr_mul(head.get(), head.get(), tail.get(), MPFR_RNDN);
            return head;
        }
        default:
            return Real();
    }
}

// Q(z) = P(Z > z) = erfc(z / sqrt 2) / 2 at z = (x - mu) / sigma.
Real NormalUpper(const Parameters& d, extended x)
{
    Real z(x), m(d.mu), s(d.sigma), r;
    mpfr_sub(z.get(), z.get(), m.get(), MPFR_RNDN);
    mpfr_div(z.get(), z.get(), s.get(), MPFR_RNDN);
    mpfr_sqrt_ui(r.get(), 2, MPFR_RNDN);
    mpfr_div(z.get(), z.get(), r.get(), MPFR_RNDN);
    mpfr_erfc(z.get(), z.get(), MPFR_RNDN);
    mpfr_div_si(z.get(), z.get(), 2, MPFR_RNDN);
    return z;
}

// e^(-lambda max(x, 0)).
Real ExponentialUpper(const Parameters& d, extended x)
{
    Real y(d.lambda), xx(std::max(x, 0.0L));
    mpfr_mul(y.get(), y.get(), xx.get(), MPFR_RNDN);
    mpfr_neg(y.get(), y.get(), MPFR_RNDN);
    mpfr_exp(y.get(), y.get(), MPFR_RNDN);
    return y;
}

Real ContinuousUpper(const Parameters& d, extended x)
{
    return d.group == FieldGroup::Normal ? NormalUpper(d, x) : ExponentialUpper(d, x);
}

// P(a < X < b). Normal: left of the mean the difference of two lower
// tails, else of two upper tails (256 bits leave every row's result far above
// what is lost). Exponential: e^(-lambda a) (-expm1(-lambda (b - a))) for
// 0 <= a < b.
Real ContinuousRange(const Parameters& d, extended a, extended b)
{
    if (d.group == FieldGroup::Normal) {
        if (b <= d.mu) {
            Real r = exact::NormalDistribution(b, d.mu, d.sigma),
                 l = exact::NormalDistribution(a, d.mu, d.sigma);
            mpfr_sub(r.get(), r.get(), l.get(), MPFR_RNDN);
            return r;
        }
        Real r = NormalUpper(d, a), u = NormalUpper(d, b);
        mpfr_sub(r.get(), r.get(), u.get(), MPFR_RNDN);
        return r;
    }
    a = std::max(a, 0.0L);
    b = std::max(b, 0.0L);
    Real head = ExponentialUpper(d, a), l(d.lambda), w(b), aa(a);
    mpfr_sub(w.get(), w.get(), aa.get(), MPFR_RNDN);
    mpfr_mul(w.get(), w.get(), l.get(), MPFR_RNDN);
    mpfr_neg(w.get(), w.get(), MPFR_RNDN);
    mpfr_expm1(w.get(), w.get(), MPFR_RNDN);
    mpfr_neg(w.get(), w.get(), MPFR_RNDN);
    mpfr_mul(head.get(), head.get(), w.get(), MPFR_RNDN);
    return head;
}

// The text the window shows for the exact value (see the top).
std::string ExpectedText(const Real& x)
{
    // The exact value rounded once to 12 digits (not through the extended
    // nearest it, whose text ReellAlsText rounds twice).
    return exact::RoundedText(x, DecimalSeparator());
}

// A shown text's value (MPFR reads it with "." for the separator).
Real Read(std::string text)
{
    std::replace(text.begin(), text.end(), ',', '.');
    Real r;
    EXPECT_EQ(mpfr_set_str(r.get(), text.c_str(), 10, MPFR_RNDN), 0) << text;
    return r;
}

class Questions : public testing::Test {
protected:
    Questions() { SetDecimalSeparator(','); }
    exact::WideExponentRange wide;
};

// ---------------------------------------------------------------------------
// Intervals and tails of the discrete distributions.

struct DiscreteRow {
    const char* name;
    Parameters parameters;
    std::int64_t a, b;  // b = kToTheEnd: the upper tail P(X >= a)
};

TEST_F(Questions, DiscreteIntervalsAndTailsAreTheExactValuesTexts)
{
    const DiscreteRow rows[] = {
        {"binomial initial values, 3..7", Binomial(20, 0.7L), 3, 7},
        {"binomial P(X >= 990), n = 1000, p = 1/2", Binomial(1000, 0.5L), 990, kToTheEnd},
        {"binomial P(X >= 1000), n = 1000, p = 1/2", Binomial(1000, 0.5L), 1000, kToTheEnd},
        {"binomial lower tail 0..10, n = 1000", Binomial(1000, 0.5L), 0, 10},
        {"binomial around the mode", Binomial(1000, 0.5L), 480, 520},
        {"binomial exact tie 1093/8192", Binomial(13, 0.5L), 0, 4},
        {"binomial upper tie 1093/8192", Binomial(13, 0.5L), 9, kToTheEnd},
        {"binomial p = 10^-300, P(X >= 1)", Binomial(3000, 1e-300L), 1, kToTheEnd},
        {"binomial n = 2^31 - 1 around the mode", Binomial(kMaxInt, 0.5L), 1073741000, 1073742000},
        {"binomial p near 1, P(X >= n - 2)", Binomial(5000, 0.999L), 4998, kToTheEnd},
        // The smallest denormal p: q / p lies beyond the quad's range.
        {"binomial smallest p, P(X >= 1), n = 2^31 - 1",
         Binomial(kMaxInt, std::numeric_limits<extended>::denorm_min()), 1, kToTheEnd},
        {"binomial smallest p, 0..1", Binomial(kMaxInt, std::numeric_limits<extended>::denorm_min()), 0, 1},
        {"geometric smallest p, 1..2^31 - 1", Geometric(std::numeric_limits<extended>::denorm_min()), 1,
         kMaxInt},
        {"hypergeometric initial values, 1..3", Hypergeometric(5, 50, 30), 1, 3},
        {"hypergeometric far upper tail", Hypergeometric(500, 100000, 3000), 40, kToTheEnd},
        {"hypergeometric single point of the support", Hypergeometric(10, 20, 10), 10, 10},
        {"Poisson 3..7", Poisson(4.0L), 3, 7},
        {"Poisson P(X >= 60), mu = 4", Poisson(4.0L), 60, kToTheEnd},
        {"Poisson mu = 10^6 around the mode", Poisson(1e6L), 999000, 1001000},
        {"Poisson mu = 10^-20, P(X >= 1)", Poisson(1e-20L), 1, kToTheEnd},
        {"geometric 10..35", Geometric(0.03L), 10, 35},
        {"geometric tie 1 - 2^-13", Geometric(0.5L), 1, 13},
        {"geometric p = 10^-9, P(X >= 10^9)", Geometric(1e-9L), 1000000000, kToTheEnd},
        {"geometric p = 0.999, 2..3", Geometric(0.999L), 2, 3},
    };
    for (const DiscreteRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Real exact = ExactRange(row.parameters, row.a, row.b);
        const Probability p = row.b == kToTheEnd ? UpperAt(row.parameters, static_cast<extended>(row.a))
                                                 : Interval(row.parameters, static_cast<extended>(row.a),
                                                            static_cast<extended>(row.b));
        EXPECT_EQ(p.text, ExpectedText(exact)) << "exact " << exact.Decimal(25);
        EXPECT_EQ(exact::CheckText(p.text, exact, 12), "");
    }
}

TEST_F(Questions, TheExactTiesRoundAwayFromZero)
{
    // By hand: P(X <= 4) at n = 13, p = 1/2 is (1 + 13 + 78 + 286 + 715) / 2^13
    // = 1093/8192 = 0.1334228515625; drawing one of 8192 items of which 1093
    // are marked gives a marked one with the same probability; geometric
    // 1 - 2^-13 = 0.9998779296875.
    EXPECT_EQ(Interval(Binomial(13, 0.5L), 0, 4).text, "0,133422851563");
    EXPECT_EQ(Interval(Hypergeometric(1, 8192, 1093), 1, 1).text, "0,133422851563");
    EXPECT_EQ(Table(Hypergeometric(1, 8192, 1093), 1, 1, 1)[0].point.text, "0,133422851563");
    EXPECT_EQ(Interval(Geometric(0.5L), 1, 13).text, "0,999877929688");
    // The calling thread's separator: a run's, where one is held, whatever
    // the process-wide one.
    {
        const RunSeparator dot('.');
        EXPECT_EQ(Interval(Geometric(0.5L), 1, 13).text, "0.999877929688");
    }
    EXPECT_EQ(Interval(Geometric(0.5L), 1, 13).text, "0,999877929688");
}

// ---------------------------------------------------------------------------
// The continuous distributions.

struct ContinuousRow {
    const char* name;
    Parameters parameters;
    extended a, b;  // b = a: the upper tail P(X > a)
};

TEST_F(Questions, ContinuousIntervalsAndTailsAreTheExactValuesTexts)
{
    const ContinuousRow rows[] = {
        {"normal initial values, -1..2", Normal(0.7L, 2.5L), -1.0L, 2.0L},
        {"normal P(X > 40)", Normal(0.0L, 1.0L), 40.0L, 40.0L},
        {"normal P(X > -40)", Normal(0.0L, 1.0L), -40.0L, -40.0L},
        {"normal P(X > 150), near the end of extended", Normal(0.0L, 1.0L), 150.0L, 150.0L},
        {"normal P(X > 152), below every extended", Normal(0.0L, 1.0L), 152.0L, 152.0L},
        {"normal narrow interval 1..1.0001", Normal(0.0L, 1.0L), 1.0L, 1.0001L},
        {"normal across the mean -0.001..0.001", Normal(0.0L, 1.0L), -0.001L, 0.001L},
        {"normal 5..6", Normal(0.0L, 1.0L), 5.0L, 6.0L},
        {"normal far left -38..-37", Normal(0.0L, 1.0L), -38.0L, -37.0L},
        {"normal large mean", Normal(1e6L, 3.0L), 1e6L + 1, 1e6L + 10},
        {"normal tiny sigma", Normal(0.0L, 1e-300L), 1e-300L, 2e-300L},
        {"exponential initial values 0..20", Exponential(0.02L), 0.0L, 20.0L},
        {"exponential P(X > 20)", Exponential(0.02L), 20.0L, 20.0L},
        {"exponential P(X > 10^6)", Exponential(0.02L), 1e6L, 1e6L},
        {"exponential tiny interval", Exponential(0.02L), 1e-30L, 2e-30L},
        {"exponential lambda = 10^-4000, 0..1", Exponential(1e-4000L), 0.0L, 1.0L},
        {"exponential lambda = 10^-4000, P(X > 1)", Exponential(1e-4000L), 1.0L, 1.0L},
        {"exponential interval left of 0", Exponential(2.0L), -5.0L, 0.5L},
        // lambda x between 2^46 and 2^60: 1 - e^(-lambda x) is 1 within far
        // less than its last digit (once refused as not computable).
        {"exponential 0..10^14", Exponential(1.0L), 0.0L, 1e14L},
        {"exponential 0..10^17", Exponential(1.0L), 0.0L, 1e17L},
    };
    for (const ContinuousRow& row : rows) {
        SCOPED_TRACE(row.name);
        const bool tail = row.a == row.b;
        const Real exact =
            tail ? ContinuousUpper(row.parameters, row.a) : ContinuousRange(row.parameters, row.a, row.b);
        const Probability p = tail ? UpperAt(row.parameters, row.a) : Interval(row.parameters, row.a, row.b);
        EXPECT_EQ(p.text, ExpectedText(exact)) << "exact " << exact.Decimal(25);
    }
}

TEST_F(Questions, TableRowsAreTheExactValuesTexts)
{
    // Densities and both tails at x = -3, -2.5, ..., 3 of N(0.7, 2.5), and
    // the binomial n = 20, p = 0.7 at every k.
    const Parameters normal = Normal(0.7L, 2.5L);
    const std::vector<TableRow> rows = Table(normal, -3.0L, 3.0L, 0.5L);
    ASSERT_EQ(rows.size(), 13u);
    for (const TableRow& row : rows) {
        const extended x = static_cast<extended>(row.at);
        SCOPED_TRACE(row.atText);
        EXPECT_EQ(row.point.text, ExpectedText(exact::NormalDensity(x, 0.7L, 2.5L)));
        EXPECT_EQ(row.lower.text, ExpectedText(exact::NormalDistribution(x, 0.7L, 2.5L)));
        EXPECT_EQ(row.upper.text, ExpectedText(NormalUpper(normal, x)));
    }
    const Parameters binomial = Binomial(20, 0.7L);
    const std::vector<TableRow> discrete = Table(binomial, 0, 20, 1);
    ASSERT_EQ(discrete.size(), 21u);
    for (std::int32_t k = 0; k <= 20; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(discrete[k].atText, std::to_string(k));
        EXPECT_EQ(discrete[k].point.text, ExpectedText(exact::BinomialTerm(20, k, 0.7L)));
        EXPECT_EQ(discrete[k].lower.text, ExpectedText(exact::BinomialSum(20, k, 0.7L)));
        EXPECT_EQ(discrete[k].upper.text, ExpectedText(ExactRange(binomial, k, kToTheEnd)));
    }
    // Rows around the mode of large distributions, where each row's sums
    // are the neighbouring row's and a term, with a step of 3 too.
    for (const Parameters& d : {Binomial(1000000, 0.5L), Poisson(1000.0L)}) {
        const std::int64_t mode = d.group == FieldGroup::Binomial ? 500000 : 1000;
        const std::vector<TableRow> big = Table(d, mode - 6, mode + 6, 3);
        ASSERT_EQ(big.size(), 5u);
        for (std::size_t i = 0; i < big.size(); ++i) {
            const std::int64_t k = mode - 6 + 3 * static_cast<std::int64_t>(i);
            SCOPED_TRACE(k);
            EXPECT_EQ(big[i].point.text, ExpectedText(ExactRange(d, k, k)));
            EXPECT_EQ(big[i].lower.text, ExpectedText(ExactRange(d, -1, k)));
            EXPECT_EQ(big[i].upper.text, ExpectedText(ExactRange(d, k, kToTheEnd)));
        }
    }
}

// ---------------------------------------------------------------------------
// Quantiles.

// The discrete quantile's defining property, by MPFR: P(X <= k) >= q and
// P(X <= k - 1) < q.
void ExpectDiscreteQuantile(const Parameters& d, extended q)
{
    const Quantile answer = QuantileOf(d, q);
    const auto k = static_cast<std::int64_t>(answer.value);
    EXPECT_EQ(answer.text, std::to_string(k));
    Real qq(q);
    EXPECT_GE(mpfr_cmp(ExactRange(d, -1, k).get(), qq.get()), 0) << "k = " << k;
    EXPECT_LT(mpfr_cmp(ExactRange(d, -1, k - 1).get(), qq.get()), 0) << "k = " << k;
}

struct JumpRow {
    const char* name;
    Parameters parameters;
    std::int64_t k;
};

TEST_F(Questions, DiscreteQuantilesAtTheJumps)
{
    // q = P(X <= k) rounded down and up to extended: the answer is k where
    // q <= P(X <= k) and k + 1 where q lies above it. Where P(X <= k) is an
    // extended itself (n = 13, p = 1/2), rounding down gives it exactly.
    const JumpRow rows[] = {
        {"binomial initial values", Binomial(20, 0.7L), 8},
        {"binomial far lower tail", Binomial(1000, 0.5L), 10},
        {"binomial exact 1093/8192", Binomial(13, 0.5L), 4},
        {"binomial exact 1/2", Binomial(13, 0.5L), 6},
        {"hypergeometric", Hypergeometric(5, 50, 30), 3},
        {"Poisson at 0", Poisson(4.0L), 0},
        {"Poisson mu = 1000", Poisson(1000.0L), 1050},
        {"geometric", Geometric(0.03L), 35},
        {"geometric exact 1 - 2^-13", Geometric(0.5L), 13},
    };
    for (const JumpRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Real f = ExactRange(row.parameters, -1, row.k);
        for (const mpfr_rnd_t direction : {MPFR_RNDD, MPFR_RNDU}) {
            const extended q = mpfr_get_ld(f.get(), direction);
            if (!(q > 0.0L && q < 1.0L)) continue;
            ExpectDiscreteQuantile(row.parameters, q);
            Real qq(q);
            const std::int64_t expected = mpfr_cmp(qq.get(), f.get()) <= 0 ? row.k : row.k + 1;
            EXPECT_EQ(QuantileOf(row.parameters, q).value, static_cast<double>(expected));
        }
    }
}

TEST_F(Questions, DiscreteQuantilesNearZeroAndOne)
{
    const extended justBelowOne = 1.0L - 0x1p-64L;
    const Parameters cases[] = {Binomial(20, 0.7L), Binomial(1000, 0.5L), Hypergeometric(5, 50, 30),
                                Poisson(4.0L), Geometric(0.03L)};
    for (const Parameters& d : cases) {
        for (const extended q : {1e-300L, 1e-20L, 0.05L, 0.95L, justBelowOne}) {
            SCOPED_TRACE(static_cast<double>(q));
            ExpectDiscreteQuantile(d, q);
        }
    }
}

// The continuous quantile lies within one unit of its 12th digit of the
// exact one: P(X <= x - unit) <= q <= P(X <= x + unit), by MPFR.
void ExpectContinuousQuantile(const Parameters& d, extended q)
{
    const Quantile answer = QuantileOf(d, q);
    const Real x = Read(answer.text);
    // 10^(E - 11), E the decimal exponent of the text's first digit (for a
    // text 0: 10^-300).
    Real unit;
    if (mpfr_zero_p(x.get())) {
        mpfr_set_si(unit.get(), -300, MPFR_RNDN);
    } else {
        mpfr_abs(unit.get(), x.get(), MPFR_RNDN);
        mpfr_log10(unit.get(), unit.get(), MPFR_RNDN);
        mpfr_floor(unit.get(), unit.get());
        mpfr_sub_si(unit.get(), unit.get(), 11, MPFR_RNDN);
    }
    mpfr_exp10(unit.get(), unit.get(), MPFR_RNDN);
    Real below, above, qq(q), one(1.0L);
    mpfr_sub(below.get(), x.get(), unit.get(), MPFR_RNDN);
    mpfr_add(above.get(), x.get(), unit.get(), MPFR_RNDN);
    // P(X <= y) = 1 - P(X > y), compared as P(X > y) against 1 - q.
    Real oneMinusQ;
    mpfr_sub(oneMinusQ.get(), one.get(), qq.get(), MPFR_RNDN);
    const auto upper = [&](const Real& y) { return ContinuousUpper(d, mpfr_get_ld(y.get(), MPFR_RNDN)); };
    EXPECT_GE(mpfr_cmp(upper(below).get(), oneMinusQ.get()), 0) << answer.text;
    EXPECT_LE(mpfr_cmp(upper(above).get(), oneMinusQ.get()), 0) << answer.text;
}

TEST_F(Questions, ContinuousQuantiles)
{
    const extended justBelowOne = 1.0L - 0x1p-64L;
    for (const Parameters& d : {Normal(0.7L, 2.5L), Normal(0.0L, 1.0L), Normal(-1e6L, 1e-3L),
                                Exponential(0.02L), Exponential(1e300L)}) {
        for (const extended q : {1e-4000L, 1e-300L, 0.025L, 0.3L, 0.5L, 0.95L, justBelowOne}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(d.group)) +
                         " q = " + std::to_string(static_cast<double>(q)));
            ExpectContinuousQuantile(d, q);
        }
    }
    // By hand: the median of N(0.7, 2.5) is its mean; of Exp(0.02), ln 2 / 0.02
    // = 34.657359027997265...
    EXPECT_EQ(QuantileOf(Normal(0.7L, 2.5L), 0.5L).text, "0,7");
    EXPECT_EQ(QuantileOf(Exponential(0.02L), 0.5L).text, "34,657359028");
}

// ---------------------------------------------------------------------------
// The values for drawing.

TEST_F(Questions, DrawingValuesAreNearTheExactOnes)
{
    // Within 10^-15 relatively of MPFR's value; the quantile as QuantileOf
    // finds it.
    const auto expectNear = [](double value, const Real& exact, const std::string& what) {
        const double x = mpfr_get_d(exact.get(), MPFR_RNDN);
        EXPECT_LE(std::fabs(value - x), 1e-15 * std::fabs(x)) << what << ": " << value << " against " << x;
    };
    const Parameters binomial = Binomial(1000, 0.5L), poisson = Poisson(4.0L), normal = Normal(0.7L, 2.5L),
                     exponential = Exponential(0.02L);
    expectNear(IntervalValue(binomial, 480, 520), ExactRange(binomial, 480, 520), "binomial interval");
    expectNear(IntervalValue(binomial, 479.5L, 520.5L), ExactRange(binomial, 480, 520),
               "binomial half-way bounds");
    expectNear(PointValue(binomial, 500), ExactRange(binomial, 500, 500), "binomial bar");
    EXPECT_EQ(PointValue(binomial, 500.5L), 0.0);
    expectNear(IntervalValue(poisson, 2, 6), ExactRange(poisson, 2, 6), "Poisson interval");
    expectNear(IntervalValue(normal, -1.0L, 2.0L), ContinuousRange(normal, -1.0L, 2.0L), "normal interval");
    expectNear(PointValue(normal, 1.5L), exact::NormalDensity(1.5L, 0.7L, 2.5L), "normal density");
    expectNear(IntervalValue(exponential, 10.0L, 20.0L), ContinuousRange(exponential, 10.0L, 20.0L),
               "exponential interval");
    EXPECT_EQ(IntervalValue(binomial, 520, 480), 0.0);
    for (const extended q : {0.05L, 0.5L, 0.95L}) {
        EXPECT_EQ(QuantileValue(binomial, q), QuantileOf(binomial, q).value);
        EXPECT_EQ(QuantileValue(normal, q), QuantileOf(normal, q).value);
    }
}

// ---------------------------------------------------------------------------
// Refusals.

class Texts : public FieldTexts {
public:
    explicit Texts(std::map<Field, std::string> given)
    {
        for (const auto& field : kParameterFields) texts[field.field] = std::string(field.initialText);
        for (auto& [field, text] : given) texts[field] = text;
    }
    std::string Text(Field field) const override { return texts.at(field); }
    void SetText(Field, const std::string&) override {}

private:
    std::map<Field, std::string> texts;
};

std::string Refusal(const std::function<void()>& question)
{
    try {
        question();
    } catch (const QuestionError& e) {
        return e.Message();
    } catch (...) {
        return "another error";
    }
    return "no refusal";
}

struct RefusalRow {
    const char* name;
    FieldGroup group;
    std::map<Field, std::string> fields;
    std::string message;  // Windows-1252
};

TEST_F(Questions, ParametersOutsideTheirDomainAreRefused)
{
    using enum Field;
    const RefusalRow rows[] = {
        {"p > 1",
         FieldGroup::Binomial,
         {{Edit_p_BinVert, "1,5"}},
         "p muss zwischen 0 und 1 liegen, ist aber 1,5"},
        {"n < 0", FieldGroup::Binomial, {{Edit_n_BinVert, "-1"}}, "n muss mindestens 0 sein, ist aber -1"},
        {"M > NGr",
         FieldGroup::Hypergeometric,
         {{Edit_M_Hyp, "60"}},
         "M muss zwischen 0 und NGr=50 liegen, ist aber 60"},
        {"n > NGr",
         FieldGroup::Hypergeometric,
         {{Edit_nHyp, "51"}},
         "n muss zwischen 0 und NGr=50 liegen, ist aber 51"},
        {"mu < 0",
         FieldGroup::Poisson,
         {{Edit_MuePoisson, "-1"}},
         "µ muss zwischen 0 und 1000000000 liegen, ist aber -1"_cp1252},
        {"geometric p = 0",
         FieldGroup::Geometric,
         {{Edit_p_GeoVert, "0"}},
         "p muss größer als 0 und höchstens 1 sein, ist aber 0"_cp1252},
        {"sigma = 0",
         FieldGroup::Normal,
         {{Edit_SigmNormalVert, "0"}},
         "sigma muss größer als 0 sein, ist aber 0"_cp1252},
        {"sigma < 0",
         FieldGroup::Normal,
         {{Edit_SigmNormalVert, "-2,5"}},
         "sigma muss größer als 0 sein, ist aber -2,5"_cp1252},
        {"lambda = 0",
         FieldGroup::Exponential,
         {{Edit_LambdaExpoVert, "0"}},
         "lambda muss größer als 0 sein, ist aber 0"_cp1252},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Refusal([&] { ReadParameters(Texts(row.fields), row.group); }), row.message);
    }
}

TEST_F(Questions, QuestionsOutsideTheirRangeAreRefused)
{
    const Parameters binomial = Binomial(20, 0.7L), normal = Normal(0.7L, 2.5L);
    const std::string greater = "größer"_cp1252;
    EXPECT_EQ(Refusal([&] { Interval(binomial, 7, 3); }),
              "Die untere Grenze a=7 ist " + greater + " als die obere Grenze b=3");
    EXPECT_EQ(Refusal([&] { Interval(normal, 2.5L, 1.5L); }),
              "Die untere Grenze a=2,5 ist " + greater + " als die obere Grenze b=1,5");
    for (const extended q : {0.0L, 1.0L, 1.5L, -0.5L}) {
        EXPECT_EQ(Refusal([&] { QuantileOf(binomial, q); }),
                  "q muss " + greater + " als 0 und kleiner als 1 sein, ist aber " + ReellKurzText(q));
        EXPECT_EQ(Refusal([&] { QuantileOf(normal, q); }),
                  "q muss " + greater + " als 0 und kleiner als 1 sein, ist aber " + ReellKurzText(q));
    }
    const std::string tooMany =
        "Die Tabelle hätte mehr als 10000 Zeilen; so viele werden nicht berechnet"_cp1252;
    EXPECT_EQ(Refusal([&] { Table(binomial, 0, 10000, 1); }), tooMany);
    EXPECT_EQ(Table(binomial, 0, 9999, 1).size(), 10000u);
    EXPECT_EQ(Refusal([&] { Table(normal, 0, 1, 1e-4L); }), tooMany);
    // A step that never moves x: refused for what it is.
    EXPECT_EQ(Refusal([&] { Table(normal, 1e30L, 2e30L, 1); }),
              "Die Schrittweite 1 ist zu klein für x=1E30: die nächste Zeile hätte dasselbe x"_cp1252);
    EXPECT_EQ(Refusal([&] { Table(normal, 0, 1, 0); }),
              "Die Schrittweite muss " + greater + " als 0 sein, ist aber 0");
    EXPECT_EQ(Refusal([&] { Table(binomial, 5, 3, 1); }),
              "Der Anfang der Tabelle (5) liegt hinter ihrem Ende (3)");
    // P(1 <= X <= 1 + 10^-19), once refused here, is answered now
    // (NarrowNormalIntervalsAndTinyScores).
    // ln 2 / 10^-12 = 6.9E11 trials: beyond the range of k.
    EXPECT_EQ(Refusal([&] { QuantileOf(Geometric(1e-12L), 0.5L); }),
              "Das Quantil liegt über 2147483647"_cp1252);
}

TEST_F(Questions, TextsThatDoNotScanGiveTheRunsErrorText)
{
    using enum Field;
    const std::pair<Field, FieldGroup> rows[] = {
        {Edit_p_BinVert, FieldGroup::Binomial},        {Edit_n_BinVert, FieldGroup::Binomial},
        {Edit_NGross_Hyp, FieldGroup::Hypergeometric}, {Edit_MuePoisson, FieldGroup::Poisson},
        {Edit_SigmNormalVert, FieldGroup::Normal},     {Edit_xExpoVert, FieldGroup::Exponential},
    };
    for (const auto& [field, group] : rows) {
        SCOPED_TRACE(std::string(Facts(field).name));
        Texts fields({{field, "0,x"}});
        std::string runs, ours;
        try {
            RunCalculation(fields, ',');
        } catch (...) {
            runs = ErrorBoxTextOf(std::current_exception());
        }
        try {
            ReadParameters(fields, group);
        } catch (...) {
            ours = ErrorBoxTextOf(std::current_exception());
        }
        EXPECT_FALSE(runs.empty());
        EXPECT_EQ(ours, runs);
    }
}

// ---------------------------------------------------------------------------
// Answers with a part far below every text (a tail beyond 2^(-2^40), as
// e^(-10^14)): that part changes nothing, and the answer is given, not
// refused as not computable. The expected texts from MPFR at 256 bits (the
// reference functions above: erfc for the normal, exp and expm1 for the
// exponential).

// The answer's text, or the refusal's message after "refused: ".
std::string TextOrRefusal(const std::function<Probability()>& question)
{
    try {
        return question().text;
    } catch (const QuestionError& e) {
        return "refused: " + e.Message();
    }
}

// Ties beyond the plain sum in __float128 (more than 4096 terms, or
// coefficients above 2^113), decided by the exact fractions: by symmetry,
// P(X <= (n - 1)/2) = 1/2 exactly for the binomial with p = 1/2 and odd n,
// and for the hypergeometric with M = NGr/2 and odd n (X and n - X have the
// same distribution) or n = NGr/2 and odd M (X and M - X), so the median is
// the middle of the support (the sum one below it is below 1/2) and the
// interval's text is 0,5.
TEST_F(Questions, ExactTiesBeyondThePlainSumAreDecided)
{
    struct Row {
        const char* name;
        Parameters parameters;
        std::int64_t median;
    };
    const Row rows[] = {
        {"binomial n = 201, p = 1/2", Binomial(201, 0.5L), 100},
        {"binomial n = 4097, p = 1/2", Binomial(4097, 0.5L), 2048},
        {"binomial n = 19999, p = 1/2", Binomial(19999, 0.5L), 9999},
        {"hypergeometric 201 of 20000, 10000 marked", Hypergeometric(201, 20000, 10000), 100},
        {"hypergeometric 9999 of 20000, 10000 marked", Hypergeometric(9999, 20000, 10000), 4999},
        // Beyond the exact fractions' size, the halves of the symmetric
        // distributions are 1/2 all the same.
        {"binomial n = 2^31 - 1, p = 1/2", Binomial(2147483647, 0.5L), 1073741823},
        {"hypergeometric 20001 of 2 10^9, half marked", Hypergeometric(20001, 2000000000, 1000000000), 10000},
        {"hypergeometric half of 2 10^9, 20001 marked", Hypergeometric(1000000000, 2000000000, 20001), 10000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TextOrRefusal([&] {
                      return Probability{QuantileOf(row.parameters, 0.5L).text, 0.0};
                  }),
                  std::to_string(row.median));
        EXPECT_EQ(
            TextOrRefusal([&] { return Interval(row.parameters, 0, static_cast<extended>(row.median)); }),
            "0,5");
        EXPECT_EQ(
            TextOrRefusal([&] { return UpperAt(row.parameters, static_cast<extended>(row.median + 1)); }),
            "0,5");
    }
    // P(X <= 1) = 3/4 at n = 2, p = 1/2 (by hand): the quantile at 3/4 is 1.
    EXPECT_EQ(QuantileOf(Binomial(2, 0.5L), 0.75L).text, "1");
}

// Values in the top binade of extended (from 2^16383 to the largest
// extended) have their texts: the exponential density at 0 is lambda itself,
// the normal one at mu 1/(sigma sqrt(2 pi)), against MPFR.
TEST_F(Questions, TheTopBinadeOfExtendedHasItsTexts)
{
    const extended lambda = ReellAusText("1E4932");
    EXPECT_EQ(Table(Exponential(lambda), 0, 0, 1)[0].point.text, exact::RoundedText(Real(lambda), ','));
    EXPECT_EQ(Table(Exponential(lambda), 0, 0, 1)[0].point.text, "1E4932");
    const extended sigma = ReellAusText("3,4E-4933");
    const Real density = exact::NormalDensity(0.0L, 0.0L, sigma);
    EXPECT_EQ(Table(Normal(0.0L, sigma), 0, 0, 1)[0].point.text, exact::RoundedText(density, ','));
}

// P(a < X < b) of the normal as (erf(zb / sqrt 2) - erf(za / sqrt 2)) / 2 in
// MPFR at 17000 bits, enough for the two erf values to keep their
// difference even where the interval is 10^-4933 wide, then rounded to the
// reference's 256 bits.
Real NormalRangeFinely(const Parameters& d, extended a, extended b)
{
    constexpr mpfr_prec_t kFine = 17000;
    mpfr_t za, zb, m, s, r;
    for (mpfr_ptr v : {za, zb, m, s, r}) mpfr_init2(v, kFine);
    mpfr_set_ld(za, a, MPFR_RNDN);
    mpfr_set_ld(zb, b, MPFR_RNDN);
    mpfr_set_ld(m, d.mu, MPFR_RNDN);
    mpfr_set_ld(s, d.sigma, MPFR_RNDN);
    mpfr_sqrt_ui(r, 2, MPFR_RNDN);
    mpfr_mul(s, s, r, MPFR_RNDN);
    for (mpfr_ptr z : {za, zb}) {
        mpfr_sub(z, z, m, MPFR_RNDN);
        mpfr_div(z, z, s, MPFR_RNDN);
        mpfr_erf(z, z, MPFR_RNDN);
    }
    mpfr_sub(zb, zb, za, MPFR_RNDN);
    mpfr_div_ui(zb, zb, 2, MPFR_RNDN);
    Real result;
    mpfr_set(result.get(), zb, MPFR_RNDN);
    for (mpfr_ptr v : {za, zb, m, s, r}) mpfr_clear(v);
    return result;
}

// Normal intervals narrow against their distance from the mean or against
// sigma, and scores below 2^-16000: the difference of two tails or two erf
// values loses every digit there, and they were refused ("Der Wert lässt
// sich hier nicht genau genug berechnen"); now answered, against MPFR.
TEST_F(Questions, NarrowNormalIntervalsAndTinyScores)
{
    const exact::WideExponentRange wide;
    const ContinuousRow rows[] = {
        {"1..1 + 2^-63, standard", Normal(0.0L, 1.0L), 1.0L, 1.0L + 1e-19L},
        {"10^-19..10^-8, mu = -10^20, sigma = 10^19", Normal(-1e20L, 1e19L), 1e-19L, 1e-8L},
        {"10^-8..2,5, mu = 10^20, sigma = 10^4000", Normal(1e20L, ReellAusText("1E4000")), 1e-8L, 2.5L},
        {"3,4E-4933..10^-4932, mu = 1, sigma = 2,5", Normal(1.0L, 2.5L), ReellAusText("3,4E-4933"),
         ReellAusText("1E-4932")},
        {"3,4E-4933..10^8, mu = 1, sigma = 10^4932", Normal(1.0L, ReellAusText("1E4932")),
         ReellAusText("3,4E-4933"), 1e8L},
        {"10^-4932..10^14, mu = sigma = 10^4000", Normal(ReellAusText("1E4000"), ReellAusText("1E4000")),
         ReellAusText("1E-4932"), 1e14L},
        {"10^-8..10^14, mu = sigma = 10^4932", Normal(ReellAusText("1E4932"), ReellAusText("1E4932")), 1e-8L,
         1e14L},
        {"3..3 + 10^-15, standard", Normal(0.0L, 1.0L), 3.0L, 3.0L + 1e-15L},
        // One end's score below 2^-16000, the other's not: that erf value
        // beside the other one, across the mean and on one side of it.
        {"-1..10^4932, mu = 10^-4932, sigma = 10^4932",
         Normal(ReellAusText("1E-4932"), ReellAusText("1E4932")), -1.0L, ReellAusText("1E4932")},
        {"10^-932..10^3999, mu = 0, sigma = 10^4000", Normal(0.0L, ReellAusText("1E4000")),
         ReellAusText("1E-932"), ReellAusText("1E3999")},
    };
    for (const ContinuousRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Real exact = NormalRangeFinely(row.parameters, row.a, row.b);
        EXPECT_EQ(TextOrRefusal([&] { return Interval(row.parameters, row.a, row.b); }), ExpectedText(exact))
            << "exact " << exact.Decimal(25);
    }
    // Scores below 2^-16000: the tails are 1/2 and the density 1/(sigma
    // sqrt(2 pi)) (MPFR's value of that, 3.989422804014326779...E-4001).
    const Parameters far = Normal(0.0L, ReellAusText("1E4000"));
    const std::vector<TableRow> rowsAt = Table(far, ReellAusText("1E-932"), ReellAusText("1E-932"), 1);
    ASSERT_EQ(rowsAt.size(), 1u);
    EXPECT_EQ(rowsAt[0].point.text, "3,98942280401E-4001");
    EXPECT_EQ(rowsAt[0].lower.text, "0,5");
    EXPECT_EQ(rowsAt[0].upper.text, "0,5");
    EXPECT_EQ(UpperAt(Normal(ReellAusText("1E-4932"), ReellAusText("1E4932")), 1e-19L).text, "0,5");
}

TEST_F(Questions, NegligiblePartsLeaveTheAnswer)
{
    const ContinuousRow rows[] = {
        {"normal P(X > -1E8)", Normal(0.0L, 1.0L), -1e8L, -1e8L},
        {"normal P(X > -1), sigma = 1E-8", Normal(0.0L, 1e-8L), -1.0L, -1.0L},
        {"normal initial mu and sigma, -10..1E9", Normal(0.7L, 2.5L), -10.0L, 1e9L},
        {"normal 0..1E8", Normal(0.0L, 1.0L), 0.0L, 1e8L},
        {"normal -1E8..0", Normal(0.0L, 1.0L), -1e8L, 0.0L},
        {"normal -1E9..1E9", Normal(0.0L, 1.0L), -1e9L, 1e9L},
        {"normal 40..1E9", Normal(0.0L, 1.0L), 40.0L, 1e9L},
        {"normal 1E8..1E9, both tails negligible", Normal(0.0L, 1.0L), 1e8L, 1e9L},
        {"normal -1E9..-1E8, both tails negligible", Normal(0.0L, 1.0L), -1e9L, -1e8L},
        {"exponential 0..1E14", Exponential(1.0L), 0.0L, 1e14L},
        {"exponential 5..1E15", Exponential(1.0L), 5.0L, 1e15L},
        {"exponential 0..1E300", Exponential(1.0L), 0.0L, 1e300L},
        {"exponential 1E15..1E16, both negligible", Exponential(1.0L), 1e15L, 1e16L},
    };
    for (const ContinuousRow& row : rows) {
        SCOPED_TRACE(row.name);
        const bool tail = row.a == row.b;
        const Real exact =
            tail ? ContinuousUpper(row.parameters, row.a) : ContinuousRange(row.parameters, row.a, row.b);
        const std::string text = TextOrRefusal(
            [&] { return tail ? UpperAt(row.parameters, row.a) : Interval(row.parameters, row.a, row.b); });
        EXPECT_EQ(text, ExpectedText(exact)) << "exact " << exact.Decimal(25);
    }
    // Two of them spelt out (MPFR: 1 - Q(-4.28) = 0.99999066533411..., e^-5 =
    // 0.0067379469990854...).
    EXPECT_EQ(Interval(Normal(0.7L, 2.5L), -10.0L, 1e9L).text, "0,999990655334");
    EXPECT_EQ(Interval(Exponential(1.0L), 5.0L, 1e15L).text, "0,00673794699909");
}

// P(a < X < b) of the normal as (erf(zb / sqrt 2) - erf(za / sqrt 2)) / 2 in
// MPFR: near the mean of a wide normal the two tails agree to more digits
// than 256 bits hold, the two erf values do not.
Real NormalRangeByErf(const Parameters& d, extended a, extended b)
{
    const auto erfAt = [&](extended x) {
        Real z(x), m(d.mu), s(d.sigma), r;
        mpfr_sub(z.get(), z.get(), m.get(), MPFR_RNDN);
        mpfr_div(z.get(), z.get(), s.get(), MPFR_RNDN);
        mpfr_sqrt_ui(r.get(), 2, MPFR_RNDN);
        mpfr_div(z.get(), z.get(), r.get(), MPFR_RNDN);
        mpfr_erf(z.get(), z.get(), MPFR_RNDN);
        return z;
    };
    Real r = erfAt(b), l = erfAt(a);
    mpfr_sub(r.get(), r.get(), l.get(), MPFR_RNDN);
    mpfr_div_si(r.get(), r.get(), 2, MPFR_RNDN);
    return r;
}

// Intervals within a deviation of the mean, on one side of it: once the
// difference of two tails near 1/2, refused where the points are tiny
// against sigma; now given, against MPFR's erf difference.
TEST_F(Questions, IntervalsNearTheMeanOnOneSide)
{
    const ContinuousRow rows[] = {
        {"sigma = 1E4000, 1E2400..1E2401", Normal(0.0L, 1e4000L), 1e2400L, 1e2401L},
        {"sigma = 1E4000, -1E2401..-1E2400", Normal(0.0L, 1e4000L), -1e2401L, -1e2400L},
        {"sigma = 1E4000, 0..1E2400", Normal(0.0L, 1e4000L), 0.0L, 1e2400L},
        {"sigma = 1E4000, 1E2400..1E3999", Normal(0.0L, 1e4000L), 1e2400L, 1e3999L},
        {"standard, 0.1..0.2", Normal(0.0L, 1.0L), 0.1L, 0.2L},
        {"standard, -0.2..-0.1", Normal(0.0L, 1.0L), -0.2L, -0.1L},
        {"standard, 0..1", Normal(0.0L, 1.0L), 0.0L, 1.0L},
        {"mu = 0.7, sigma = 2.5, 1..2", Normal(0.7L, 2.5L), 1.0L, 2.0L},
        // z near 2^-16280 and 2^-16380, just above the quad's subnormals.
        {"mu = 0.7, sigma = 1E4900, -1..0", Normal(0.7L, 1e4900L), -1.0L, 0.0L},
        {"mu = 0.7, sigma = 1E4930, -1..0", Normal(0.7L, 1e4930L), -1.0L, 0.0L},
    };
    for (const ContinuousRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Real exact = NormalRangeByErf(row.parameters, row.a, row.b);
        const std::string text = TextOrRefusal([&] { return Interval(row.parameters, row.a, row.b); });
        EXPECT_EQ(text, ExpectedText(exact)) << "exact " << exact.Decimal(25);
    }
    const Parameters widest = Normal(0.7L, 1e4930L);
    EXPECT_EQ(TextOrRefusal([&] { return UpperAt(widest, 0.0L); }), ExpectedText(NormalUpper(widest, 0.0L)));
}

// ---------------------------------------------------------------------------
// Tables far out.

// Each row against MPFR: the density, P(X <= x) and P(X > x) at
// x = from + i step rounded once (for these rows the same x as the table's).
void ExpectNormalRows(const std::vector<TableRow>& rows, extended mu, extended sigma, extended from,
                      extended step)
{
    const Parameters d = Normal(mu, sigma);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TableRow& row = rows[i];
        SCOPED_TRACE(row.atText);
        Real exactX(step), start(from);
        mpfr_mul_ui(exactX.get(), exactX.get(), static_cast<unsigned long>(i), MPFR_RNDN);
        mpfr_add(exactX.get(), exactX.get(), start.get(), MPFR_RNDN);
        const extended x = mpfr_get_ld(exactX.get(), MPFR_RNDN);
        ClearFaultFlags();  // what MPFR's conversions leave (see ExpectedText)
        EXPECT_EQ(row.atText, ReellAlsText(x, 12, 11));
        EXPECT_EQ(row.point.text, ExpectedText(exact::NormalDensity(x, mu, sigma)));
        EXPECT_EQ(row.lower.text, ExpectedText(exact::NormalDistribution(x, mu, sigma)));
        EXPECT_EQ(row.upper.text, ExpectedText(NormalUpper(d, x)));
    }
}

TEST_F(Questions, TablesBeyondTheDoubleRangeGiveTheirRows)
{
    // One row, at 10^4000: from = to.
    const std::vector<TableRow> one = Table(Normal(0.0L, 1.0L), 1e4000L, 1e4000L, 1.0L);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].atText, "1E4000");
    ExpectNormalRows(one, 0.0L, 1.0L, 1e4000L, 1.0L);
    // sigma = 10^4000: x from 0 to 1.05 10^4000 by 10^3999, and one row at 10^2400
    // (x beyond the double range, where the window's own density is fine).
    const std::vector<TableRow> wide = Table(Normal(0.0L, 1e4000L), 0.0L, 1.05e4000L, 1e3999L);
    ASSERT_EQ(wide.size(), 11u);
    ExpectNormalRows(wide, 0.0L, 1e4000L, 0.0L, 1e3999L);
    const std::vector<TableRow> at2400 = Table(Normal(0.0L, 1e4000L), 1e2400L, 1e2400L, 1.0L);
    ASSERT_EQ(at2400.size(), 1u);
    ExpectNormalRows(at2400, 0.0L, 1e4000L, 1e2400L, 1.0L);
    // The x after the last overflows on its way past the end: the rows
    // before it stand.
    const std::vector<TableRow> last = Table(Normal(0.0L, 1.0L), 0.0L, 1e4932L, 1e4932L);
    ASSERT_EQ(last.size(), 2u);
    ExpectNormalRows(last, 0.0L, 1.0L, 0.0L, 1e4932L);
    // i step beyond the range, from + i step back in it: -10^4932 + 2 10^4932.
    const Parameters huge = Normal(-1e4932L, 1e4932L);
    const std::vector<TableRow> across = Table(huge, -1e4932L, 1e4932L, 1e4932L);
    ASSERT_EQ(across.size(), 3u);
    ExpectNormalRows(across, -1e4932L, 1e4932L, -1e4932L, 1e4932L);
    // x - mu beyond the range in a tail and an interval (z = 2 and 1..2).
    EXPECT_EQ(UpperAt(huge, 1e4932L).text, ExpectedText(NormalUpper(huge, 1e4932L)));
    EXPECT_EQ(Interval(huge, 0.0L, 1e4932L).text, ExpectedText(ContinuousRange(huge, 0.0L, 1e4932L)));
}

// A row's x is from + i step rounded once; where that rounds back to the x
// before it (10^20 has a unit in the last place of 8), the rows end if that
// x was the table's end, else the step is refused: no row twice.
TEST_F(Questions, TableRowsNeverRepeat)
{
    const Parameters far = Normal(0.7L, 1e19L);
    // 10^20 + 1 ... + 4 round to 10^20: once five rows at the same x.
    EXPECT_EQ(Table(far, 1e20L, 1e20L, 1.0L).size(), 1u);
    const std::string tooSmall = "ist zu klein für x=1E20: die nächste Zeile hätte dasselbe x"_cp1252;
    EXPECT_EQ(Refusal([&] { Table(far, 1e20L, 2e20L, 1.0L); }), "Die Schrittweite 1 " + tooSmall);
    // 6 moves x at first (to 10^20 + 8, + 16), then 10^20 + 18 rounds back.
    EXPECT_EQ(Refusal([&] { Table(far, 1e20L, 1e20L + 64, 6.0L); }), "Die Schrittweite 6 " + tooSmall);
    // A step of one unit moves every row: 10^20 + 8 i, i = 0 .. 8.
    EXPECT_EQ(Table(far, 1e20L, 1e20L + 64, 8.0L).size(), 9u);
}

// ---------------------------------------------------------------------------
// Identities on random parameter sets.

TEST_F(Questions, TheThreePartsOfTheLineAddUpToOne)
{
    // P(a <= X <= b) + P(X < a) + P(X > b) = 1, each text within half a unit
    // of its 12th digit: the sum within 2 * 10^-12 of 1.
    std::mt19937_64 random(2412);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    for (int i = 0; i < 60; ++i) {
        Parameters d;
        switch (i % 6) {
            case 0:
                d = Binomial(static_cast<std::int32_t>(uniform(1, 5000)), uniform(0.001, 0.999));
                break;
            case 1: {
                const auto NGr = static_cast<std::int32_t>(uniform(2, 5000));
                d = Hypergeometric(static_cast<std::int32_t>(uniform(0, NGr)), NGr,
                                   static_cast<std::int32_t>(uniform(0, NGr)));
                break;
            }
            case 2:
                d = Poisson(std::pow(10.0, uniform(-3, 5)));
                break;
            case 3:
                d = Geometric(std::pow(10.0, uniform(-6, 0)));
                break;
            case 4:
                d = Normal(uniform(-100, 100), std::pow(10.0, uniform(-3, 3)));
                break;
            case 5:
                d = Exponential(std::pow(10.0, uniform(-3, 3)));
                break;
        }
        Real sum;
        if (IsDiscrete(d.group)) {
            const double centre = d.group == FieldGroup::Binomial ? d.n * static_cast<double>(d.p)
                                  : d.group == FieldGroup::Hypergeometric
                                      ? d.n * static_cast<double>(d.M) / d.NGr
                                  : d.group == FieldGroup::Poisson ? static_cast<double>(d.mu)
                                                                   : 1 / static_cast<double>(d.p);
            const auto a = static_cast<std::int32_t>(uniform(0, 2 * centre + 2));
            const auto b = static_cast<std::int32_t>(a + uniform(0, centre + 2));
            mpfr_add(sum.get(), sum.get(), Read(Interval(d, a, b).text).get(), MPFR_RNDN);
            mpfr_add(sum.get(), sum.get(), Read(Interval(d, -1, a - 1).text).get(), MPFR_RNDN);
            mpfr_add(sum.get(), sum.get(), Read(UpperAt(d, b + 1).text).get(), MPFR_RNDN);
        } else {
            const double centre = d.group == FieldGroup::Normal ? static_cast<double>(d.mu) : 0.0;
            const double width = d.group == FieldGroup::Normal ? static_cast<double>(d.sigma)
                                                               : 1 / static_cast<double>(d.lambda);
            const extended a = centre + width * uniform(-3, 3);
            const extended b = a + width * uniform(0, 3);
            mpfr_add(sum.get(), sum.get(), Read(Interval(d, a, b).text).get(), MPFR_RNDN);
            mpfr_add(sum.get(), sum.get(), Read(Table(d, a, a, 1)[0].lower.text).get(), MPFR_RNDN);
            mpfr_add(sum.get(), sum.get(), Read(UpperAt(d, b).text).get(), MPFR_RNDN);
        }
        mpfr_sub_si(sum.get(), sum.get(), 1, MPFR_RNDN);
        EXPECT_LE(std::fabs(mpfr_get_d(sum.get(), MPFR_RNDN)), 2e-12) << "row " << i;
    }
}

TEST_F(Questions, TheQuantileOfPXLessOrEqualKIsK)
{
    // q = P(X <= k) rounded down to extended (MPFR): the quantile is k
    // wherever P(X <= k - 1) < q, which the property check confirms.
    std::mt19937_64 random(2413);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    for (int i = 0; i < 40; ++i) {
        Parameters d;
        std::int64_t k = 0;
        switch (i % 4) {
            case 0:
                d = Binomial(static_cast<std::int32_t>(uniform(1, 2000)), uniform(0.01, 0.99));
                k = static_cast<std::int64_t>(uniform(0, d.n));
                break;
            case 1:
                d = Hypergeometric(40, 200, 70);
                k = static_cast<std::int64_t>(uniform(0, 40));
                break;
            case 2:
                d = Poisson(uniform(0.1, 500));
                k = static_cast<std::int64_t>(uniform(0, 2 * static_cast<double>(d.mu)));
                break;
            case 3:
                d = Geometric(uniform(0.001, 0.9));
                k = static_cast<std::int64_t>(uniform(1, 3 / static_cast<double>(d.p)));
                break;
        }
        const extended q = mpfr_get_ld(ExactRange(d, -1, k).get(), MPFR_RNDD);
        if (!(q > 0.0L && q < 1.0L)) continue;
        SCOPED_TRACE("row " + std::to_string(i) + ", k = " + std::to_string(k));
        Real qq(q);
        if (mpfr_cmp(ExactRange(d, -1, k - 1).get(), qq.get()) < 0) {
            EXPECT_EQ(QuantileOf(d, q).value, static_cast<double>(k));
        }
        ExpectDiscreteQuantile(d, q);
    }
}

}  // namespace
}  // namespace kalmira
