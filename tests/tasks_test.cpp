// SPDX-License-Identifier: GPL-3.0-or-later
// The school's tasks (tasks/) against MPFR at 256 bits, exact rationals
// (GMP) and hand derivations: the significance test's regions by their
// defining property at their boundaries, with both errors' texts, for n up
// to 2^31 - 1 and α at the edges; the smallest n against a search over the
// exact sums; σ ranges against the rational inequality; Clopper-Pearson
// against the inverse of the exact tail found by halving in MPFR; and
// textbook examples, each row naming where its answer is printed.
//
// A text's expectation is ReellAlsText of the MPFR value rounded to the
// nearest extended (as in questions_test.cpp): the exact value's own
// 12-digit text unless it lay within 2^-64 of a rounding boundary, which
// none of these rows does.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "encoding/codepage.h"
#include "exact_reference.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "run/error_box_text.h"
#include "tasks/confidence_interval.h"
#include "tasks/normal_approximation.h"
#include "tasks/sigma_ranges.h"
#include "tasks/significance_test.h"
#include "tasks/smallest_n.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

using exact::Real;
using namespace tasks;

constexpr std::int32_t kMaxInt = 2147483647;

// ---------------------------------------------------------------------------
// The exact values.

// P(a <= X <= b) for B(n, p) at 256 bits: from the term nearest the mode
// inside [a, b] (exact::BinomialTerm, by ln Γ) outward by the ratios, each
// way until a term falls below 2^-300 of the sum (the terms fall away from
// the mode, and no tail holds more than 2^32 terms).
Real ExactRange(std::int32_t n, extended p, std::int64_t a, std::int64_t b)
{
    a = std::max<std::int64_t>(a, 0);
    b = std::min<std::int64_t>(b, n);
    if (a > b) return Real();
    if (p == 0.0L || p == 1.0L) {
        const std::int64_t at = p == 0.0L ? 0 : n;
        return Real(a <= at && at <= b ? 1.0L : 0.0L);
    }
    Real rho(p), q(p);
    mpfr_ui_sub(q.get(), 1, q.get(), MPFR_RNDN);
    mpfr_div(rho.get(), rho.get(), q.get(), MPFR_RNDN);  // p / q
    const auto mode = static_cast<std::int64_t>(std::floor((n + 1.0L) * p));
    const std::int64_t m = std::clamp(mode, a, b);
    const Real start = exact::BinomialTerm(n, static_cast<std::int32_t>(m), p);
    Real sum = start, t = start, limit;
    for (std::int64_t i = m; i > a; --i) {  // t_(i-1) = t_i i / ((n - i + 1) rho)
        mpfr_mul_si(t.get(), t.get(), static_cast<long>(i), MPFR_RNDN);
        mpfr_div_si(t.get(), t.get(), static_cast<long>(n - i + 1), MPFR_RNDN);
        mpfr_div(t.get(), t.get(), rho.get(), MPFR_RNDN);
        mpfr_add(sum.get(), sum.get(), t.get(), MPFR_RNDN);
        mpfr_mul_2si(limit.get(), sum.get(), -300, MPFR_RNDN);
        if (mpfr_cmp(t.get(), limit.get()) < 0) break;
    }
    t = start;
    for (std::int64_t i = m; i < b; ++i) {  // t_(i+1) = t_i (n - i) rho / (i + 1)
        mpfr_mul_si(t.get(), t.get(), static_cast<long>(n - i), MPFR_RNDN);
        mpfr_div_si(t.get(), t.get(), static_cast<long>(i + 1), MPFR_RNDN);
        mpfr_mul(t.get(), t.get(), rho.get(), MPFR_RNDN);
        mpfr_add(sum.get(), sum.get(), t.get(), MPFR_RNDN);
        mpfr_mul_2si(limit.get(), sum.get(), -300, MPFR_RNDN);
        if (mpfr_cmp(t.get(), limit.get()) < 0) break;
    }
    return sum;
}

Real Sum(const Real& a, const Real& b)
{
    Real s;
    mpfr_add(s.get(), a.get(), b.get(), MPFR_RNDN);
    return s;
}

// The 12-digit text of an exact value (Windows-1252 = UTF-8 here: digits
// and the separator).
std::string TextOf(const Real& v)
{
    return ReellAlsText(mpfr_get_ld(v.get(), MPFR_RNDN), 12, 11);
}

int Cmp(const Real& a, extended b)
{
    const Real r(b);
    return mpfr_cmp(a.get(), r.get());
}

// ---------------------------------------------------------------------------
// The significance test.

struct TestRow {
    const char* name;
    TestSide side;
    std::int32_t n;
    extended p0, alpha, p1;
};

class SignificanceTestTable : public ::testing::TestWithParam<TestRow> {};

// Each boundary by its definition: P(X <= g) <= share < P(X <= g + 1) on
// the left, P(X >= g) <= share < P(X >= g - 1) on the right, in MPFR; the
// first kind's text and, under p1, β's and the power's.
TEST_P(SignificanceTestTable, BoundariesAndErrorsAgreeWithMpfr)
{
    const TestRow& row = GetParam();
    const RunSeparator comma(',');
    const TestAnswer answer = AnswerSignificanceTest({row.side, row.n, row.p0, row.alpha, row.p1});
    const extended share = row.side == TestSide::TwoSided ? row.alpha / 2 : row.alpha;
    const std::int64_t lo = answer.lowerEnd, up = answer.upperEnd;
    Real first;
    if (row.side != TestSide::Right) {
        ASSERT_GE(lo, -1);
        const Real in = ExactRange(row.n, row.p0, 0, lo);
        EXPECT_LE(Cmp(in, share), 0) << "P(X <= " << lo << ")";
        EXPECT_GT(Cmp(ExactRange(row.n, row.p0, 0, lo + 1), share), 0) << "P(X <= " << lo + 1 << ")";
        first = in;
    } else {
        EXPECT_EQ(lo, -1);
    }
    if (row.side != TestSide::Left) {
        ASSERT_LE(up, std::int64_t{row.n} + 1);
        const Real in = ExactRange(row.n, row.p0, up, row.n);
        EXPECT_LE(Cmp(in, share), 0) << "P(X >= " << up << ")";
        EXPECT_GT(Cmp(ExactRange(row.n, row.p0, up - 1, row.n), share), 0) << "P(X >= " << up - 1 << ")";
        first = Sum(first, in);
    } else {
        EXPECT_EQ(up, std::int64_t{row.n} + 1);
    }
    EXPECT_EQ(answer.firstKind.text, TextOf(first));
    ASSERT_TRUE(answer.secondKind && answer.power);
    const Real beta = ExactRange(row.n, row.p1, lo + 1, up - 1);
    const Real power = Sum(ExactRange(row.n, row.p1, 0, lo), ExactRange(row.n, row.p1, up, row.n));
    EXPECT_EQ(answer.secondKind->text, TextOf(beta));
    EXPECT_EQ(answer.power->text, TextOf(power));
}

// α just at the exact P(X <= g) of a large n: the extended nearest to it,
// and its neighbours, so that the boundary hangs on the last bits of α.
extended NearestTo(std::int32_t n, extended p, std::int64_t g, int step)
{
    extended v = mpfr_get_ld(ExactRange(n, p, 0, g).get(), MPFR_RNDN);
    if (step > 0) v = std::nextafter(v, 1.0L);
    if (step < 0) v = std::nextafter(v, 0.0L);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, SignificanceTestTable,
    ::testing::Values(TestRow{"n20_two_sided", TestSide::TwoSided, 20, 0.5L, 0.05L, 0.7L},
                      TestRow{"n100_left", TestSide::Left, 100, 0.5L, 0.05L, 0.4L},
                      TestRow{"n100_right_p0_0_3", TestSide::Right, 100, 0.3L, 0.01L, 0.45L},
                      TestRow{"n1000_two_sided_alpha_0_1", TestSide::TwoSided, 1000, 0.25L, 0.1L, 0.28L},
                      TestRow{"n1000_left_tiny_alpha", TestSide::Left, 1000, 0.5L, 1e-40L, 0.2L},
                      TestRow{"n1000_right_alpha_near_1", TestSide::Right, 1000, 0.5L, 0.999L, 0.6L},
                      TestRow{"n1e6_two_sided", TestSide::TwoSided, 1000000, 0.3L, 0.05L, 0.301L},
                      TestRow{"n1e6_left_p0_small", TestSide::Left, 1000000, 1e-5L, 0.05L, 5e-6L},
                      TestRow{"n1e6_left_alpha_at_P", TestSide::Left, 1000000, 0.5L,
                              NearestTo(1000000, 0.5L, 498000, 0), 0.499L},
                      TestRow{"n1e6_left_alpha_below_P", TestSide::Left, 1000000, 0.5L,
                              NearestTo(1000000, 0.5L, 498000, -1), 0.499L},
                      TestRow{"n1e6_left_alpha_above_P", TestSide::Left, 1000000, 0.5L,
                              NearestTo(1000000, 0.5L, 498000, 1), 0.499L},
                      TestRow{"nmax_two_sided", TestSide::TwoSided, kMaxInt, 0.5L, 0.05L, 0.50005L},
                      TestRow{"nmax_right_alpha_at_P", TestSide::Right, kMaxInt, 0.3L, 0.01L, 0.30002L}),
    [](const ::testing::TestParamInfo<TestRow>& row) { return row.param.name; });

// Regions worked out by hand or printed in a source, with their texts.
TEST(SignificanceTest, RegionsOfSmallTablesAndTextbooks)
{
    const RunSeparator comma(',');
    struct Row {
        const char* source;
        TestSide side;
        std::int32_t n;
        extended p0, alpha;
        std::int64_t lower, upper;
        const char* firstKind;  // the leading digits the source prints, or the exact value
    };
    const Row rows[] = {
        // By hand: B(10, 1/2) has P(X <= 1) = (1 + 10) / 1024 = 11/1024 =
        // 0,0107421875 exactly. With α exactly that, the region's
        // probability equals α and it belongs to the test (≤ α); one unit
        // of α lower, only {0} (1/1024) remains.
        {"hand: alpha = P(X <= 1)", TestSide::Left, 10, 0.5L, 11.0L / 1024, 1, 11, "0,0107421875"},
        {"hand: alpha below P(X <= 1)", TestSide::Left, 10, 0.5L, std::nextafter(11.0L / 1024, 0.0L), 0, 11,
         "0,0009765625"},
        {"hand: alpha = P(X >= 9)", TestSide::Right, 10, 0.5L, 11.0L / 1024, -1, 9, "0,0107421875"},
        // Two-sided with α = 22/1024: α/2 = 11/1024 on each side, both
        // regions exactly at their half; together 22/1024 = 0,021484375.
        {"hand: two-sided, each half exactly", TestSide::TwoSided, 10, 0.5L, 22.0L / 1024, 1, 9,
         "0,021484375"},
        // A side that cannot reject: P(X = 0) = 1/1024 > α.
        {"hand: empty region", TestSide::Left, 10, 0.5L, 0.0009L, -1, 11, "0"},
        // geiring.de/M12/BNP2.html: n = 25, p = 0,3, α = 5 %, linksseitig:
        // Ablehnungsbereich [0; 3] (P(X <= 3) = 0,0332, P(X <= 4) = 0,0905).
        {"geiring.de BNP2", TestSide::Left, 25, 0.3L, 0.05L, 3, 26, "0,0332"},
        // mathelounge.de/310834: n = 100, p = 0,4, α = 5 %, H0 abgelehnt
        // ab 49: α = P(X >= 49) = 0,04230142018.
        {"mathelounge 310834", TestSide::Right, 100, 0.4L, 0.05L, -1, 49, "0,04230142018"},
        // mathelounge.de/939396: n = 80, p = 0,5, α = 0,01, linksseitig:
        // k = 29, P(X <= 29) ~ 0,0091580487584582.
        {"mathelounge 939396", TestSide::Left, 80, 0.5L, 0.01L, 29, 81, "0,00915804875846"},
        // studienservice.de (Vorzeichentest, FernUni Hagen KE 12): n = 20,
        // p = 0,5, α = 5 % zweiseitig: Annahmebereich 6 bis 14.
        {"studienservice Vorzeichentest", TestSide::TwoSided, 20, 0.5L, 0.05L, 5, 15, "0,041"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const TestAnswer answer = AnswerSignificanceTest({row.side, row.n, row.p0, row.alpha, std::nullopt});
        EXPECT_EQ(answer.lowerEnd, row.lower);
        EXPECT_EQ(answer.upperEnd, row.upper);
        // The proven text lies within one unit of the printed last digit
        // (the sources round or cut their digits).
        const std::string printed = row.firstKind;
        const extended unit = std::pow(10.0L, -static_cast<extended>(printed.size() - printed.find(',') - 1));
        EXPECT_LE(std::fabs(ReellAusText(answer.firstKind.text) - ReellAusText(printed)), unit * 1.000001L)
            << answer.firstKind.text;
    }
}

TEST(SignificanceTest, LinesSayTheConventions)
{
    const RunSeparator comma(',');
    const TestAnswer answer = AnswerSignificanceTest({TestSide::TwoSided, 100, 0.5L, 0.05L, 0.6L});
    ASSERT_GE(answer.lines.size(), 4u);
    EXPECT_EQ(answer.lines[0].label, "Ablehnungsbereich");
    EXPECT_EQ(answer.lines[0].text, "{0; …; 39} ∪ {61; …; 100}");
    EXPECT_EQ(answer.lines[1].text, "{40; …; 60}");
    EXPECT_EQ(answer.lines[2].label, "linke Grenze g (größtes g mit P(X ≤ g) ≤ α/2)");
    EXPECT_EQ(answer.lines[3].label, "rechte Grenze g (kleinstes g mit P(X ≥ g) ≤ α/2)");
}

TEST(SignificanceTest, RefusesParametersOutsideTheirRange)
{
    const RunSeparator comma(',');
    for (const SignificanceTest& t : {SignificanceTest{TestSide::Left, 0, 0.5L, 0.05L, {}},
                                      SignificanceTest{TestSide::Left, 10, 1.5L, 0.05L, {}},
                                      SignificanceTest{TestSide::Left, 10, 0.5L, 0.0L, {}},
                                      SignificanceTest{TestSide::Left, 10, 0.5L, 1.0L, {}},
                                      SignificanceTest{TestSide::Left, 10, 0.5L, 0.05L, -0.1L}})
        EXPECT_THROW(AnswerSignificanceTest(t), questions::QuestionError);
}

// ---------------------------------------------------------------------------
// The smallest n.

struct SmallestRow {
    const char* source;
    SmallestNCondition condition;
    extended p;
    std::int32_t k;
    extended beta;
    std::int32_t expected;  // 0: found by the search over exact sums below
};

// The first n at which the condition holds, by trying n = k, k + 1, ...
// with the exact sums (MPFR, from (1 - p)^n term by term).
std::int32_t SearchExactly(const SmallestRow& row)
{
    const bool atLeast = row.condition == SmallestNCondition::AtLeastK;
    for (std::int32_t n = atLeast ? row.k : row.k + 1;; ++n) {
        const Real below = exact::BinomialSum(n, row.k - (atLeast ? 1 : 0), row.p);
        Real v = below;
        if (atLeast) mpfr_ui_sub(v.get(), 1, below.get(), MPFR_RNDN);
        const int c = Cmp(v, row.beta);
        if (atLeast ? c >= 0 : c <= 0) return n;
    }
}

TEST(SmallestN, AgreesWithASearchOverExactSums)
{
    const RunSeparator comma(',');
    using enum SmallestNCondition;
    const SmallestRow rows[] = {
        // mathelounge.de/208349: p = 1/6, mindestens eine Sechs mit >= 90 %:
        // 13 Würfe (1 - (5/6)^12 = 0,8878, 1 - (5/6)^13 = 0,9065).
        {"mathelounge 208349", AtLeastK, 1.0L / 6, 1, 0.9L, 13},
        // mathelounge.de/881757: p = 0,2, >= 95 %: x = 13,42, so 14.
        {"mathelounge 881757", AtLeastK, 0.2L, 1, 0.95L, 14},
        // mathelounge.de/537249: p = 1/100, >= 90 %: n ~ 229,1, so 230.
        {"mathelounge 537249", AtLeastK, 0.01L, 1, 0.9L, 230},
        // By hand: p = 1/2, P(X >= 1) = 1 - 2^-n is 3/4 exactly at n = 2:
        // equality counts as reached.
        {"hand: P(X >= 1) = beta at n = 2", AtLeastK, 0.5L, 1, 0.75L, 2},
        // By hand: P(X <= 0) = 2^-n = 1/4 at n = 2.
        {"hand: P(X <= 0) = beta at n = 2", AtMostK, 0.5L, 0, 0.25L, 2},
        {"search: k = 5, p = 0,1", AtLeastK, 0.1L, 5, 0.9L, 0},
        {"search: k = 30, p = 0,3, beta = 0,99", AtLeastK, 0.3L, 30, 0.99L, 0},
        {"search: k = 3, p = 0,05, beta = 0,5", AtLeastK, 0.05L, 3, 0.5L, 0},
        {"search: at most 10, p = 0,3", AtMostK, 0.3L, 10, 0.05L, 0},
        {"search: at most 50, p = 0,25, beta = 0,001", AtMostK, 0.25L, 50, 0.001L, 0},
    };
    for (const SmallestRow& row : rows) {
        SCOPED_TRACE(row.source);
        const SmallestNAnswer answer = AnswerSmallestN({row.condition, row.p, row.k, row.beta});
        const std::int32_t expected = row.expected != 0 ? row.expected : SearchExactly(row);
        EXPECT_EQ(answer.n, expected);
        if (row.expected != 0) {
            EXPECT_EQ(SearchExactly(row), row.expected);
        }
        // The probabilities at n and n - 1.
        const bool atLeast = row.condition == AtLeastK;
        const auto at = [&](std::int32_t n) {
            return atLeast ? ExactRange(n, row.p, row.k, n) : ExactRange(n, row.p, 0, row.k);
        };
        EXPECT_EQ(answer.atN.text, TextOf(at(answer.n)));
        ASSERT_TRUE(answer.beforeN);
        EXPECT_EQ(answer.beforeN->text, TextOf(at(answer.n - 1)));
    }
}

TEST(SmallestN, LargeAnswersAndTheRefusalBeyondTheRange)
{
    const RunSeparator comma(',');
    // p = 10^-9, P(X >= 1) = 1 - (1 - p)^n >= 1/2: by its defining
    // property in MPFR at n and n - 1 (about 6,9 10^8).
    const SmallestNAnswer answer = AnswerSmallestN({SmallestNCondition::AtLeastK, 1e-9L, 1, 0.5L});
    EXPECT_GE(Cmp(ExactRange(answer.n, 1e-9L, 1, answer.n), 0.5L), 0);
    EXPECT_LT(Cmp(ExactRange(answer.n - 1, 1e-9L, 1, answer.n - 1), 0.5L), 0);
    // p = 10^-12 needs about 2,3 10^12 trials: beyond the range of n.
    EXPECT_THROW(AnswerSmallestN({SmallestNCondition::AtLeastK, 1e-12L, 1, 0.9L}), questions::QuestionError);
}

// ---------------------------------------------------------------------------
// σ ranges.

// (k - n p)^2 <= c^2 n p (1 - p) in exact rationals, p and c from their
// decimal texts ("0.2").
bool InsideRationally(std::int32_t n, const char* p, const char* c, std::int64_t k)
{
    mpq_t P, C, l, r, t;
    for (mpq_ptr x : {P, C, l, r, t}) mpq_init(x);
    const auto decimal = [](mpq_t into, const char* text) {
        // "0.2" as 2/10: digits over a power of ten.
        std::string digits, s = text;
        const auto dot = s.find('.');
        std::string scale = "1";
        if (dot != std::string::npos) {
            scale += std::string(s.size() - dot - 1, '0');
            s.erase(dot, 1);
        }
        mpq_set_str(into, (s + "/" + scale).c_str(), 10);
        mpq_canonicalize(into);
    };
    decimal(P, p);
    decimal(C, c);
    mpq_set_si(l, static_cast<long>(k), 1);
    mpq_set_si(t, n, 1);
    mpq_mul(t, t, P);  // n p
    mpq_sub(l, l, t);  // k - n p
    mpq_mul(l, l, l);  // (k - n p)^2
    mpq_set_ui(r, 1, 1);
    mpq_sub(r, r, P);  // 1 - p
    mpq_mul(r, r, t);  // n p (1 - p)
    mpq_mul(r, r, C);
    mpq_mul(r, r, C);
    const bool inside = mpq_cmp(l, r) <= 0;
    for (mpq_ptr x : {P, C, l, r, t}) mpq_clear(x);
    return inside;
}

TEST(SigmaRange, IntegersInsideAgreeWithExactRationals)
{
    const RunSeparator dot('.');
    struct Row {
        const char* source;
        std::int32_t n;
        const char* p;
        const char* c;
        std::int64_t first, last;  // -1, -1: from the rationals alone
        bool laplace;
    };
    const Row rows[] = {
        // By hand: μ = 20, σ = 4, μ ± 2σ = 12 and 28 exactly: both ends
        // belong (the binary 0,2 lies a little above and would put 12 out).
        {"hand: n 100, p 0,2, 2 sigma", 100, "0.2", "2", 12, 28, true},
        // By hand: μ = 1250, σ = 25, 1,96 σ = 49 exactly.
        {"hand: n 2500, p 0,5, 1,96 sigma", 2500, "0.5", "1.96", 1201, 1299, true},
        // de.serlo.org/296911: n = 100, p = 0,5: P(40 <= X <= 60) ~ 0,96
        // (the 2σ range, μ = 50, σ = 5).
        {"serlo 296911", 100, "0.5", "2", 40, 60, true},
        {"n 100, p 0,5, 1,96 sigma", 100, "0.5", "1.96", 41, 59, true},
        {"n 30, p 0,1, sigma 1,64: sigma below 3", 30, "0.1", "1.64", -1, -1, false},
        // σ = 3 exactly (n p (1 - p) = 9): the rule asks for more.
        {"n 36, p 0,5: sigma exactly 3", 36, "0.5", "1", 15, 21, false},
        {"n 1e6, p 0,3, 2,58 sigma", 1000000, "0.3", "2.58", -1, -1, true},
        {"n max, p 0,5, 3 sigma", kMaxInt, "0.5", "3", -1, -1, true},
        // μ = 5,5 and cσ = 0,166: no integer inside.
        {"empty range", 11, "0.5", "0.1", 1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const extended p = ReellAusText(row.p), c = ReellAusText(row.c);
        const SigmaRangeAnswer answer = AnswerSigmaRange({row.n, p, c});
        if (row.first >= 0) {
            EXPECT_EQ(answer.first, row.first);
            EXPECT_EQ(answer.last, row.last);
        }
        if (answer.first <= answer.last) {
            EXPECT_TRUE(InsideRationally(row.n, row.p, row.c, answer.first));
            EXPECT_TRUE(InsideRationally(row.n, row.p, row.c, answer.last));
            EXPECT_EQ(answer.exact.text, TextOf(ExactRange(row.n, p, answer.first, answer.last)));
        }
        if (answer.first > 0) {
            EXPECT_FALSE(InsideRationally(row.n, row.p, row.c, answer.first - 1));
        }
        if (answer.last < row.n) {
            EXPECT_FALSE(InsideRationally(row.n, row.p, row.c, answer.last + 1));
        }
        EXPECT_EQ(answer.laplace, row.laplace);
        // 2Φ(c) - 1 = erf(c / √2).
        Real erf(c), root2;
        mpfr_sqrt_ui(root2.get(), 2, MPFR_RNDN);
        mpfr_div(erf.get(), erf.get(), root2.get(), MPFR_RNDN);
        mpfr_erf(erf.get(), erf.get(), MPFR_RNDN);
        EXPECT_EQ(answer.approximate.text, TextOf(erf));
    }
}

// ---------------------------------------------------------------------------
// Confidence intervals.

// The p at which an increasing function of p crosses `target`, by halving
// [0, 1] in MPFR 120 times (far below the 12th digit of every row's p).
Real Inverse(const std::function<Real(const Real&)>& atReal, const Real& target)
{
    Real lo, hi(1.0L), mid;
    for (int i = 0; i < 120; ++i) {
        mpfr_add(mid.get(), lo.get(), hi.get(), MPFR_RNDN);
        mpfr_div_2ui(mid.get(), mid.get(), 1, MPFR_RNDN);
        (mpfr_cmp(atReal(mid).get(), target.get()) < 0 ? lo : hi) = mid;
    }
    return lo;
}

TEST(Confidence, ClopperPearsonInvertsTheExactTails)
{
    const RunSeparator comma(',');
    struct Row {
        std::int32_t n, k;
        extended gamma;
    };
    const Row rows[] = {{100, 40, 0.95L},   {10, 0, 0.9L},  {10, 10, 0.9L},
                        {1000, 1, 0.99L},   {50, 49, 0.8L}, {1000000, 500000, 0.95L},
                        {kMaxInt, 5, 0.95L}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "n " << row.n << ", k " << row.k);
        const ConfidenceAnswer answer = AnswerConfidence({row.n, row.k, row.gamma});
        Real target(1.0L);
        mpfr_sub(target.get(), target.get(), Real(row.gamma).get(), MPFR_RNDN);
        mpfr_div_2ui(target.get(), target.get(), 1, MPFR_RNDN);
        // The tails at a p of 256 bits: the extended nearest to it is as
        // close as the 12 digits need (2^-64 of p).
        const auto upperTail = [&](const Real& p) {
            return ExactRange(row.n, mpfr_get_ld(p.get(), MPFR_RNDN), row.k, row.n);
        };
        const auto minusLower = [&](const Real& p) {
            Real v = ExactRange(row.n, mpfr_get_ld(p.get(), MPFR_RNDN), 0, row.k);
            mpfr_neg(v.get(), v.get(), MPFR_RNDN);
            return v;
        };
        Real negTarget = target;
        mpfr_neg(negTarget.get(), negTarget.get(), MPFR_RNDN);
        const std::string lower = row.k == 0 ? "0" : TextOf(Inverse(upperTail, target));
        const std::string upper = row.k == row.n ? "1" : TextOf(Inverse(minusLower, negTarget));
        EXPECT_EQ(answer.clopperPearson.lower.text, lower);
        EXPECT_EQ(answer.clopperPearson.upper.text, upper);
    }
}

// Wilson's closed form at 256 bits for the c the answer names.
TEST(Confidence, SigmaRuleIntervalIsWilsons)
{
    const RunSeparator comma(',');
    for (const auto& [n, k] :
         {std::pair{100, 40}, std::pair{20, 0}, std::pair{20, 20}, std::pair{kMaxInt, 7}}) {
        const ConfidenceAnswer answer = AnswerConfidence({n, k, 0.95L});
        // c = Φ^-1(0,975) = 1,959963984540054...
        EXPECT_EQ(ReellAlsText(answer.c, 12, 11), "1,95996398454");
        Real c(answer.c), c2, spread, root, upper, lower, t;
        mpfr_sqr(c2.get(), c.get(), MPFR_RNDN);
        mpfr_set_si(spread.get(), k, MPFR_RNDN);
        mpfr_mul_si(spread.get(), spread.get(), n - k, MPFR_RNDN);
        mpfr_div_si(spread.get(), spread.get(), n, MPFR_RNDN);
        mpfr_div_2ui(t.get(), c2.get(), 2, MPFR_RNDN);
        mpfr_add(spread.get(), spread.get(), t.get(), MPFR_RNDN);
        mpfr_sqrt(root.get(), spread.get(), MPFR_RNDN);
        mpfr_mul(root.get(), root.get(), c.get(), MPFR_RNDN);
        mpfr_div_2ui(t.get(), c2.get(), 1, MPFR_RNDN);
        mpfr_add_si(t.get(), t.get(), k, MPFR_RNDN);  // k + c²/2
        Real denominator = c2;
        mpfr_add_si(denominator.get(), denominator.get(), n, MPFR_RNDN);
        mpfr_add(upper.get(), t.get(), root.get(), MPFR_RNDN);
        mpfr_div(upper.get(), upper.get(), denominator.get(), MPFR_RNDN);
        mpfr_sub(lower.get(), t.get(), root.get(), MPFR_RNDN);
        mpfr_div(lower.get(), lower.get(), denominator.get(), MPFR_RNDN);
        EXPECT_EQ(answer.sigmaRule.upper.text, TextOf(upper));
        if (k > 0) {
            EXPECT_EQ(answer.sigmaRule.lower.text, TextOf(lower));
        }
        if (k == 0) {
            EXPECT_EQ(answer.sigmaRule.lower.text, "0");
        }
    }
}

// ---------------------------------------------------------------------------
// The normal approximation.

TEST(Approximation, ExactAndBothApproximationsAgreeWithMpfr)
{
    const RunSeparator comma(',');
    struct Row {
        std::int32_t n;
        extended p;
        std::int64_t a, b;
    };
    // de.serlo.org/296911 prints P(40 <= X <= 60) ~ 0,96 for n 100, p 0,5.
    for (const Row& row : {Row{100, 0.5L, 40, 60}, Row{50, 0.1L, 2, 8}, Row{1000000, 0.3L, 299000, 301000},
                           Row{kMaxInt, 0.5L, 1073700000, 1073800000}}) {
        SCOPED_TRACE(row.n);
        const ApproximationAnswer answer = AnswerApproximation({row.n, row.p, row.a, row.b});
        EXPECT_EQ(answer.exact.text, TextOf(ExactRange(row.n, row.p, row.a, row.b)));
        const extended mu = mpfr_get_ld(exact::Mean(row.n, row.p).get(), MPFR_RNDN);
        const extended sigma = mpfr_get_ld(exact::Deviation(row.n, row.p).get(), MPFR_RNDN);
        const auto between = [&](extended a, extended b) {
            Real hi = exact::NormalDistribution(b, mu, sigma), lo = exact::NormalDistribution(a, mu, sigma);
            mpfr_sub(hi.get(), hi.get(), lo.get(), MPFR_RNDN);
            return hi;
        };
        const extended a = static_cast<extended>(row.a), b = static_cast<extended>(row.b);
        EXPECT_EQ(answer.plain.text, TextOf(between(a, b)));
        EXPECT_EQ(answer.corrected.text, TextOf(between(a - 0.5L, b + 0.5L)));
    }
    const ApproximationAnswer serlo = AnswerApproximation({100, 0.5L, 40, 60});
    EXPECT_EQ(serlo.exact.text.substr(0, 4), "0,96");
}

}  // namespace
}  // namespace kalmira
