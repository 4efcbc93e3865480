// SPDX-License-Identifier: GPL-3.0-or-later
// The decision per result (run/decided_results.h) against the loop it
// replaces, and the defined arithmetic's bounds against MPFR:
//  - a differential of seeded random small and medium parameter sets: the
//    loop beside the decision; any text that differs where the decision did
//    not take the accurate text (that is, where the bound proves the loop
//    right, or where the loop ran) fails;
//  - the loop's observed error never exceeds its stated a-priori bound;
//  - the accurate text only where the bound does not prove the loop right;
//  - P(X <= k) monotone in k, within [0, 1], never below P(X = k).
#include "run/decided_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "accurate/accurate_discrete.h"
#include "bounded/wide.h"
#include "distributions/UDiskrVerteilungen.h"
#include "exact_reference.h"
#include "numbertext/number_texts.h"
#include "run/loop_work.h"
#include "test_support.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

using exact::Real;

std::string Text(extended v)
{
    return ReellAlsText(v, 12, 11);
}

// |loop - exact| <= rel * exact + 2^log2Eta, checked in MPFR.
bool WithinBound(extended loop, const Real& x, const LoopBound& b, std::string& why)
{
    Real l(loop), d, allowed, eta;
    mpfr_sub(d.get(), l.get(), x.get(), MPFR_RNDN);
    mpfr_abs(d.get(), d.get(), MPFR_RNDN);
    // 10^-70 of x for the reference's own roundings (256 bits).
    mpfr_mul_d(allowed.get(), x.get(), b.rel + 1e-70, MPFR_RNDU);
    mpfr_set_ui(eta.get(), 1, MPFR_RNDN);
    if (std::isfinite(b.log2Eta)) {
        mpfr_mul_2si(eta.get(), eta.get(), static_cast<long>(std::ceil(b.log2Eta)), MPFR_RNDN);
        mpfr_add(allowed.get(), allowed.get(), eta.get(), MPFR_RNDU);
    }
    if (mpfr_cmp(d.get(), allowed.get()) <= 0) return true;
    why = "loop " + Real(loop).Decimal(22) + ", exact " + x.Decimal(22) + ", bound " + std::to_string(b.rel);
    return false;
}

// 400 sets per distribution; KALMIRA_DIFFERENTIAL_SETS=N for a longer run
// (the first three quarters small, the rest medium, as with 400).
int Sets()
{
    const char* v = std::getenv("KALMIRA_DIFFERENTIAL_SETS");
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : 400;
}

class DecidedResults : public testing::Test {
protected:
    void SetUp() override { EstablishFloatingPointSetting(); }
    exact::WideExponentRange wide;
    test::SeparatorScope comma{','};
    std::mt19937_64 random{21};

    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }
    // p as the fields give it: a short decimal text, a power of ten, a
    // value near 0 or 1, the ends.
    extended RandomP()
    {
        switch (random() % 6) {
            case 0:
                return ReellAusText(std::to_string(random() % 1000) == "0"
                                        ? "0,5"
                                        : "0," + std::to_string(1 + random() % 999));
            case 1:
                return static_cast<extended>(std::pow(10.0L, static_cast<long double>(Uniform(-15, 0))));
            case 2:
                return 1.0L -
                       static_cast<extended>(std::pow(10.0L, static_cast<long double>(Uniform(-15, -1))));
            case 3:
                return static_cast<extended>(Uniform(0, 1));
            case 4:
                return random() % 2 == 0 ? 0.0L : 1.0L;
            default:
                return ReellAusText("1E-" + std::to_string(1 + random() % 30));
        }
    }
    std::int32_t LogUniform(double top)
    {
        return static_cast<std::int32_t>(std::exp(Uniform(0, std::log(top + 1))) - 1);
    }

    int accurateTexts = 0, settledTexts = 0, loops = 0, roundedTexts = 0;
    void Count(DecidedBy by)
    {
        (by == DecidedBy::AccurateText  ? accurateTexts
         : by == DecidedBy::LoopText    ? settledTexts
         : by == DecidedBy::RoundedText ? roundedTexts
                                        : loops)++;
    }
};

// Fails on a text that differs from the loop's unless the accurate or the
// correctly rounded text was taken: the accurate text must then be right
// while the bound does not prove the loop's right; the rounded one (the
// loop sound but too long) correctly rounded, and the loop's text, which its
// bound proves right, within one unit of its last digit of it.
void ExpectSame(const Decided& d, extended loop, const Real& x, const LoopBound& b, const std::string& what)
{
    std::string why;
    EXPECT_TRUE(WithinBound(loop, x, b, why)) << what << ": " << why;
    if (d.by == DecidedBy::RoundedText) {
        EXPECT_EQ(Text(d.value), exact::RoundedText(x, ',')) << what;
        EXPECT_EQ(exact::CheckText(Text(loop), x, 12), "") << what;
        return;
    }
    if (d.by != DecidedBy::AccurateText) {
        EXPECT_EQ(Text(d.value), Text(loop)) << what;
        return;
    }
    EXPECT_EQ(exact::CheckText(Text(d.value), x, 12), "") << what;
}

TEST_F(DecidedResults, BinomialDifferential)
{
    for (int i = 0; i < Sets(); ++i) {
        const std::int32_t n = i < Sets() * 3 / 4 ? LogUniform(2000) : LogUniform(100000);
        const extended p = RandomP();
        const std::int32_t k = static_cast<std::int32_t>(Uniform(0, n + 1));
        const std::string what =
            "n=" + std::to_string(n) + " k=" + std::to_string(k) + " p=" + ReellKurzText(p);
        const Decided term = DecideBinomVert(n, k, p);
        Count(term.by);
        ExpectSame(term, BinomVert(n, k, p), exact::BinomialTerm(n, k, p), BinomVertBound(n, k, p),
                   what + " term");
        if (n <= 2000) {
            const Decided sum = DecideBinomVertSumme(n, k, p);
            Count(sum.by);
            ExpectSame(sum, BinomVertSumme(n, k, p), exact::BinomialSum(n, k, p),
                       BinomVertSummeBound(n, k, p), what + " sum");
            EXPECT_GE(sum.value, 0.0L) << what;
            EXPECT_LE(Text(sum.value) == "1" ? 1.0L : sum.value, 1.0L) << what;
        }
    }
    RecordProperty("accurate", accurateTexts);
    RecordProperty("settled", settledTexts);
    RecordProperty("loops", loops);
    // Most texts are settled without the loop. The accurate texts here are
    // mostly terms with k > n/2 and a small p, where BinomVert's reduction
    // forms p again as 1 - (1 - p) and loses its relative accuracy (n = 1,
    // k = 1, p = 1E-21 gives 0 by the loop).
    EXPECT_GT(settledTexts, 2 * (accurateTexts + loops)) << accurateTexts << " " << loops;
    std::printf(
        "binomial: %d texts settled from the interval, %d accurate, %d correctly rounded (loop too long), %d "
        "loops\n",
        settledTexts, accurateTexts, roundedTexts, loops);
}

// The Poisson results: means as the field gives them (short decimal texts,
// powers of ten, up to 10^6) and k over the whole range the factorial
// allows, mostly near the mean.
TEST_F(DecidedResults, PoissonDifferential)
{
    for (int i = 0; i < Sets(); ++i) {
        extended mu;
        switch (i % 4) {
            case 0:
                mu = ReellAusText(std::to_string(random() % 60) + "," + std::to_string(random() % 1000));
                break;
            case 1:
                mu = ReellAusText(std::to_string(1 + random() % 9) + "E" +
                                  std::to_string(static_cast<int>(random() % 16) - 9));
                break;
            case 2:
                mu = static_cast<extended>(Uniform(0, 1800));
                break;
            default:
                mu = static_cast<extended>(std::exp(Uniform(std::log(1e3), std::log(1e6))));
        }
        const double m = static_cast<double>(mu);
        std::int32_t k = i % 3 == 0
                             ? static_cast<std::int32_t>(Uniform(0, 1755))
                             : static_cast<std::int32_t>(std::round(m + Uniform(-8, 8) * std::sqrt(m)));
        k = std::clamp<std::int32_t>(k, 0, 1754);
        const std::string what = "k=" + std::to_string(k) + " mu=" + ReellKurzText(mu);
        const Decided term = DecidePoissonVert(k, mu);
        const Decided sum = DecidePoissonVertSumme(k, mu);
        Count(term.by);
        Count(sum.by);
        ExpectSame(term, PoissonVert(k, mu), exact::PoissonTerm(k, mu), PoissonVertBound(k, mu),
                   what + " term");
        ExpectSame(sum, PoissonVertSumme(k, mu), exact::PoissonSum(k, mu), PoissonVertSummeBound(k, mu),
                   what + " sum");
    }
    EXPECT_GT(settledTexts, 2 * (accurateTexts + loops)) << accurateTexts << " " << loops;
    std::printf(
        "Poisson: %d texts settled from the interval, %d accurate, %d correctly rounded (loop too long), %d "
        "loops\n",
        settledTexts, accurateTexts, roundedTexts, loops);
}

TEST_F(DecidedResults, GeometricDifferential)
{
    for (int i = 0; i < Sets(); ++i) {
        const std::int32_t k = 1 + LogUniform(i < Sets() * 3 / 4 ? 5000 : 3000000);
        const extended p = RandomP();
        const std::string what = "k=" + std::to_string(k) + " p=" + ReellKurzText(p);
        const Decided term = DecideGeoVert(k, p);
        const Decided sum = DecideGeoVertSumme(k, p);
        Count(term.by);
        Count(sum.by);
        ExpectSame(term, GeoVert(k, p), exact::GeometricTerm(k, p), GeoVertBound(k, p), what + " term");
        ExpectSame(sum, GeoVertSumme(k, p), exact::GeometricSum(k, p), GeoVertSummeBound(k, p),
                   what + " sum");
    }
    EXPECT_GT(settledTexts, 2 * (accurateTexts + loops)) << accurateTexts << " " << loops;
    std::printf(
        "geometric: %d texts settled from the interval, %d accurate, %d correctly rounded (loop too long), "
        "%d loops\n",
        settledTexts, accurateTexts, roundedTexts, loops);
}

// The hypergeometric functions, with their boxes: the decision shows
// exactly the loop's boxes (none where it decides without the loop).
// What a call shows: its boxes, and its value's text or its error.
template <class Call>
std::vector<std::string> Shown(const Call& call, Decided* decided = nullptr)
{
    test::MeldungRecorder boxes;
    std::string result;
    try {
        const auto v = call();
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Decided>) {
            if (decided != nullptr) *decided = v;
            result = Text(v.value);
        } else {
            result = Text(v);
        }
    } catch (const Exception& e) {
        result = "error: " + e.Message();
        EstablishFloatingPointSetting();
    }
    std::vector<std::string> shown = boxes.texts;
    shown.push_back(result);
    return shown;
}

// The hypergeometric functions, with their boxes and errors: the decision
// shows exactly the loop's boxes and errors; its text differs only where it
// took the accurate text.
TEST_F(DecidedResults, HypergeometricDifferential)
{
    for (int i = 0; i < Sets(); ++i) {
        const std::int32_t NGr = i < Sets() * 3 / 4 ? LogUniform(3000) : LogUniform(20000);
        const auto M = static_cast<std::int32_t>(Uniform(0, NGr + 1));
        // Half of the sets with every term of the sum accepted (n <= NGr - M).
        const auto n = static_cast<std::int32_t>(Uniform(0, (i % 2 == 0 ? NGr - M : NGr) + 1));
        const auto k = static_cast<std::int32_t>(Uniform(-1, std::min(n, M) + 2));
        const std::string what = "n=" + std::to_string(n) + " NGr=" + std::to_string(NGr) +
                                 " M=" + std::to_string(M) + " k=" + std::to_string(k);
        for (int sum = 0; sum < (NGr <= 3000 ? 2 : 1); ++sum) {
            Decided d{0.0L, DecidedBy::Outside};
            const std::vector<std::string> loop =
                Shown([&] { return sum ? HypGeoVertSumme(n, NGr, M, k) : HypGeoVert(n, NGr, M, k); });
            const std::vector<std::string> decided = Shown(
                [&] { return sum ? DecideHypGeoVertSumme(n, NGr, M, k) : DecideHypGeoVert(n, NGr, M, k); },
                &d);
            Count(d.by);
            if (d.by != DecidedBy::AccurateText) {
                EXPECT_EQ(decided, loop) << what << (sum ? " sum" : " term");
            } else {
                EXPECT_EQ(decided.size(), 1u) << what;
                EXPECT_EQ(loop.size(), 1u) << what;
            }
            if (d.by == DecidedBy::LoopText || d.by == DecidedBy::AccurateText) {
                const Real x =
                    sum ? exact::HypergeometricSum(n, NGr, M, k) : exact::HypergeometricTerm(n, NGr, M, k);
                const LoopBound b = sum ? HypGeoVertSummeBound(n, NGr, M, k) : HypGeoVertBound(n, NGr, M, k);
                const extended v = sum ? HypGeoVertSumme(n, NGr, M, k) : HypGeoVert(n, NGr, M, k);
                ExpectSame(d, v, x, b, what + (sum ? " sum" : " term"));
            }
        }
    }
    std::printf(
        "hypergeometric: %d texts settled from the interval, %d accurate, %d correctly rounded (loop too "
        "long), %d loops\n",
        settledTexts, accurateTexts, roundedTexts, loops);
    EXPECT_GT(settledTexts, accurateTexts + loops);
}

// The decision rests on ReellAlsText being monotone: if both ends of an
// interval give one text, every value between gives it. Around decade
// boundaries, cell boundaries and random values, step by step upward.
TEST_F(DecidedResults, TextsAreMonotoneInTheValue)
{
    const auto valueOf = [](std::string t) {
        std::replace(t.begin(), t.end(), ',', '.');
        return std::strtold(t.c_str(), nullptr);
    };
    // Where the text's notation changes (1E-4, 1E-5) or its digits carry (a
    // 5 in the 13th digit), and the smallest normal, 2^-16382.
    std::vector<extended> starts = {1.0L,
                                    0.1L,
                                    1e-4L,
                                    1e-5L,
                                    0.5L,
                                    0.1234567890125L,
                                    0.99999999999949999L,
                                    9.9999999999949999e-5L,
                                    3.3621031431120935063e-4932L};
    for (int i = 0; i < 200; ++i) starts.push_back(std::pow(10.0L, static_cast<extended>(Uniform(-4931, 0))));
    for (const extended start : starts) {
        extended x = start;
        for (int i = 0; i < 40; ++i)  // back a little, then upward in single steps
            x = std::nextafter(x, 0.0L);
        long double previous = valueOf(Text(x));
        for (int i = 0; i < 80; ++i) {
            x = std::nextafter(x, 2.0L);
            const long double v = valueOf(Text(x));
            EXPECT_GE(v, previous) << Text(x);
            previous = v;
        }
    }
}

// Outside the domain the loop runs as it is: its refusals and errors stay.
TEST_F(DecidedResults, OutsideTheDomainTheLoopRuns)
{
    test::MeldungRecorder meldungen;
    EXPECT_EQ(DecideGeoVert(5, 1.5L).by, DecidedBy::Outside);
    EXPECT_EQ(DecideGeoVertSumme(5, -0.5L).by, DecidedBy::Outside);
    EXPECT_EQ(meldungen.texts.size(), 2u);
    EXPECT_EQ(DecideBinomVert(20, 25, 0.7L).by, DecidedBy::Outside);
    EXPECT_EQ(DecideBinomVert(20, -1, 0.7L).by, DecidedBy::Outside);
    EXPECT_EQ(DecideBinomVertSumme(20, -1, 0.7L).by, DecidedBy::Outside);
    EXPECT_EQ(DecideBinomVertSumme(20, 5, 1.5L).by, DecidedBy::Outside);
    EXPECT_EQ(DecideGeoVert(0, 0.5L).by, DecidedBy::Outside);
    // The Poisson mean's refusal, once per function, and the factorial's
    // (1755! is too large), whose division by 0 then ends the call.
    EXPECT_EQ(DecidePoissonVert(3, -2.5L).by, DecidedBy::Outside);
    EXPECT_EQ(DecidePoissonVertSumme(3, -2.5L).by, DecidedBy::Outside);
    EXPECT_EQ(meldungen.texts.size(), 4u);
    EXPECT_EQ(DecidePoissonVert(-1, 2.0L).by, DecidedBy::Outside);
    EXPECT_EQ(DecidePoissonVert(5, 0x1p40L).by, DecidedBy::Outside);
    EXPECT_THROW(DecidePoissonVert(1755, 2.0L), Exception);
    EstablishFloatingPointSetting();
    EXPECT_EQ(meldungen.texts.size(), 5u);
}

// The rows once wrong at scale: the bound does not prove the loop right, the accurate
// text is taken, in milliseconds.
TEST_F(DecidedResults, RowsOnceWrongTakeTheAccurateText)
{
    EXPECT_EQ(DecideBinomVertSumme(2147483647, 1, ReellAusText("3,1E-9")).by, DecidedBy::AccurateText);
    EXPECT_EQ(DecideBinomVert(2147483647, 0, ReellAusText("1E-13")).by, DecidedBy::AccurateText);
    EXPECT_EQ(DecideBinomVert(100000000, 89, ReellAusText("8,9E-7")).by, DecidedBy::AccurateText);
    EXPECT_EQ(DecideGeoVert(2147483647, ReellAusText("1,2E-9")).by, DecidedBy::AccurateText);
    EXPECT_EQ(DecideGeoVertSumme(2147483647, ReellAusText("1E-9")).by, DecidedBy::AccurateText);
    // The exact values, by mpmath at 80 digits at the extended p:
    // 0,00983750632475152 and 0,883222357991764 (as in accurate_discrete_test.cpp).
    EXPECT_EQ(Text(DecideBinomVertSumme(2147483647, 1, ReellAusText("3,1E-9")).value), "0,00983750632475");
    EXPECT_EQ(Text(DecideGeoVertSumme(2147483647, ReellAusText("1E-9")).value), "0,883222357992");
}

// ---------------------------------------------------------------------------
// Step 2's digit unit on both sides of 1 and of a power of ten. An accurate
// value x (relError 1e-30) and a loop bound s whose error s x lies between
// the half units of the two decades around the edge: the bound proves the
// loop's text only where even the lowest value the loop can give,
// x (1 - a)(1 - s) - eta, lies in the upper decade. The expected answer comes
// from MPFR at 256 bits: that lowest value's decade E (by log10), and
// s x (1 + a) + eta against 0.5 * 10^(E - 12).

using quad = __float128;

Real FromQuad(quad x)
{
    // A quad's 113 bits are a 64-bit head and the rest, both exact in extended.
    const auto head = static_cast<extended>(x);
    const auto tail = static_cast<extended>(x - static_cast<quad>(head));
    Real r(head), t(tail);
    mpfr_add(r.get(), r.get(), t.get(), MPFR_RNDN);
    return r;
}

bool ProvedByMpfr(quad x, double a, const LoopBound& b)
{
    Real lowest = FromQuad(x), bound = FromQuad(x), eta(1.0L), e, half;
    mpfr_mul_2si(eta.get(), eta.get(), static_cast<long>(b.log2Eta), MPFR_RNDN);
    Real factor(1.0L), one(1.0L), s;
    mpfr_set_d(s.get(), a, MPFR_RNDN);
    mpfr_sub(factor.get(), one.get(), s.get(), MPFR_RNDN);
    mpfr_mul(lowest.get(), lowest.get(), factor.get(), MPFR_RNDN);
    mpfr_set_d(s.get(), b.rel, MPFR_RNDN);
    mpfr_sub(factor.get(), one.get(), s.get(), MPFR_RNDN);
    mpfr_mul(lowest.get(), lowest.get(), factor.get(), MPFR_RNDN);
    mpfr_sub(lowest.get(), lowest.get(), eta.get(), MPFR_RNDN);
    mpfr_log10(e.get(), lowest.get(), MPFR_RNDN);
    mpfr_floor(e.get(), e.get());
    const long E = mpfr_get_si(e.get(), MPFR_RNDN) + 1;  // 10^(E-1) <= lowest < 10^E
    mpfr_set_si(half.get(), 10, MPFR_RNDN);
    mpfr_pow_si(half.get(), half.get(), E - 12, MPFR_RNDN);
    mpfr_div_2ui(half.get(), half.get(), 1, MPFR_RNDN);
    mpfr_set_d(s.get(), a, MPFR_RNDN);
    mpfr_add(factor.get(), one.get(), s.get(), MPFR_RNDU);
    mpfr_mul(bound.get(), bound.get(), factor.get(), MPFR_RNDU);
    mpfr_mul_d(bound.get(), bound.get(), b.rel, MPFR_RNDU);
    mpfr_add(bound.get(), bound.get(), eta.get(), MPFR_RNDU);
    return mpfr_cmp(bound.get(), half.get()) <= 0;
}

accurate::Value AccurateAt(quad x, double relError)
{
    std::int64_t e = 0;
    const quad m = bounded::Frexp(x, e);
    return {{m, e}, relError};
}

TEST_F(DecidedResults, TheDigitUnitIsTheLowestLoopValuesOnBothSidesOfAPowerOfTen)
{
    struct Row {
        const char* name;
        quad x;
        double s;
    };
    const quad one = 1, tenTo5 = 100000, tenToMinus3 = quad(1) / 1000;
    const Row rows[] = {
        // s x = 1E-12: sound above 1 (half unit 5E-12), not below (5E-13).
        {"1 - 2^-70: lowest below 1", one - quad(0x1p-70), 1e-12},
        {"1 - 10^-16: lowest below 1", one - quad(1e-16), 1e-12},
        {"exactly 1: lowest below 1", one, 1e-12},
        {"1 + 2^-62: lowest still below 1", one + quad(0x1p-62), 1e-12},
        {"1 + 0.5E-12: lowest still below 1", one + quad(0.5e-12), 1e-12},
        {"1 + 1.5E-12: lowest above 1", one + quad(1.5e-12), 1e-12},
        {"1 - 2^-70 with s = 1E-14: sound below 1 too", one - quad(0x1p-70), 1e-14},
        // s x = 1E-7 at 10^5: half units 5E-7 above, 5E-8 below.
        {"10^5 - 2^-40: lowest below 10^5", tenTo5 - quad(0x1p-40), 1e-12},
        {"exactly 10^5: lowest below 10^5", tenTo5, 1e-12},
        {"10^5 (1 + 0.5E-12): lowest still below", tenTo5 * (1 + quad(0.5e-12)), 1e-12},
        {"10^5 (1 + 2E-12): lowest above 10^5", tenTo5 * (1 + quad(2e-12)), 1e-12},
        // s x = 1E-15 at 10^-3: half units 5E-15 above, 5E-16 below.
        {"10^-3 (1 - 10^-15): lowest below 10^-3", tenToMinus3 * (1 - quad(1e-15)), 1e-12},
        {"10^-3 (1 + 0.5E-12): lowest still below", tenToMinus3 * (1 + quad(0.5e-12)), 1e-12},
        {"10^-3 (1 + 2E-12): lowest above 10^-3", tenToMinus3 * (1 + quad(2e-12)), 1e-12},
    };
    constexpr double kRel = 1e-30;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LoopBound b{row.s, -16446};
        EXPECT_EQ(LoopBoundProvesText(AccurateAt(row.x, kRel), b), ProvedByMpfr(row.x, kRel, b));
    }
    // Both answers occur: the table tests the edge, not one side of it.
    EXPECT_TRUE(ProvedByMpfr(one + quad(1.5e-12), kRel, {1e-12, -16446}));
    EXPECT_FALSE(ProvedByMpfr(one - quad(0x1p-70), kRel, {1e-12, -16446}));
}

// Sums within about 10^-16 of 1 at n of 10^7 and more: the loop's bound
// (some 10^-12) is more than half a unit of the digits below 1, so the
// accurate text is written at once instead of running the loop for minutes.
// runLoop false is the seam: a result that needs the loop comes back as
// DecidedBy::Loop without running it. The exact values by MPFR: 1 minus the
// upper tail from k + 1, which is below T(k + 1) / (1 - r) with r the ratio
// T(k + 2) / T(k + 1) (the ratios fall beyond the mode); below 5E-13, so
// the text is "1".
TEST_F(DecidedResults, LargeSumsJustBelowOneAreWrittenWithoutTheLoop)
{
    struct Row {
        std::int32_t n, k;
        const char* p;
    };
    const Row rows[] = {
        {19546351, 19545314, "0,8"},
        {12713171, 11852478, "0,8013"},
        {10000000, 10, "1E-9"},
        {10000000, 5, "1E-9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.n) + ", " + std::to_string(row.k) + ", " + row.p);
        const extended p = ReellAusText(row.p);
        Real tail = exact::BinomialTerm(row.n, row.k + 1, p), r(p), q(1.0L), pp(p), one(1.0L);
        mpfr_sub(q.get(), q.get(), pp.get(), MPFR_RNDN);
        mpfr_div(r.get(), r.get(), q.get(), MPFR_RNDU);
        mpfr_mul_si(r.get(), r.get(), row.n - row.k - 1, MPFR_RNDU);
        mpfr_div_si(r.get(), r.get(), row.k + 2, MPFR_RNDU);
        ASSERT_LT(mpfr_cmp_d(r.get(), 1.0), 0);
        mpfr_sub(r.get(), one.get(), r.get(), MPFR_RNDD);
        mpfr_div(tail.get(), tail.get(), r.get(), MPFR_RNDU);
        ASSERT_LT(mpfr_cmp_d(tail.get(), 5e-13), 0) << tail.Decimal(5);

        const Decided d = DecideBinomVertSumme(row.n, row.k, p, false);
        EXPECT_NE(d.by, DecidedBy::Loop);
        EXPECT_EQ(Text(d.value), "1");
    }
}

// Results whose loop the bound proves right but whose accurate interval
// straddles a rounding boundary of the text, at n = 6.4 * 10^6 to 5 * 10^7,
// where the loop takes minutes to hours: its work (counted from the parameters) is
// above the limit, so the loop does not run (runLoop false is the seam: a
// result that needs the loop would come back as a NaN with DecidedBy::Loop)
// and the text is the correctly rounded one, against MPFR at 256 bits. The
// first two rows are the sum that once ran for minutes and its term (both
// decided without the loop, the accurate text).
TEST_F(DecidedResults, LongLoopsGiveWayToTheCorrectlyRoundedText)
{
    struct Row {
        bool sum;
        std::int32_t n, k;
        const char* p;
        bool rounded;  // the loop would be needed; else the accurate text
    };
    const Row rows[] = {
        {true, 41285866, 90517, "2E-3", false},   {false, 41285866, 90517, "2E-3", false},
        {true, 40375449, 78778, "0,002", true},   {true, 38344754, 1663, "5E-5", true},
        {true, 11929384, 1191756, "0,1", true},   {false, 10094543, 101399, "0,01", true},
        {false, 43243904, 38930850, "0,9", true}, {false, 11475720, 625, "5E-5", true},
        {false, 11436447, 3424206, "0,3", true},  {true, 6457633, 134, "2E-5", true},
        {true, 6638467, 13736, "0,002", true},    {true, 49362920, 844, "2E-5", true},
        {true, 48258911, 13861, "0,0003", true},
    };
    for (const Row& row : rows) {
        const std::string what = std::string(row.sum ? "sum" : "term") + " n=" + std::to_string(row.n) +
                                 " k=" + std::to_string(row.k) + " p=" + row.p;
        SCOPED_TRACE(what);
        const extended p = ReellAusText(row.p);
        const double work = row.sum ? BinomVertSummeWork(row.n, row.k) : BinomVertWork(row.n, row.k);
        EXPECT_GT(work, kLoopWorkLimit);
        const Decided d =
            row.sum ? DecideBinomVertSumme(row.n, row.k, p, false) : DecideBinomVert(row.n, row.k, p, false);
        EXPECT_EQ(d.by, row.rounded ? DecidedBy::RoundedText : DecidedBy::AccurateText);
        ASSERT_FALSE(std::isnan(d.value));
        const Real x = row.sum ? exact::BinomialSum(row.n, row.k, p) : exact::BinomialTerm(row.n, row.k, p);
        EXPECT_EQ(Text(d.value), exact::RoundedText(x, ','));
        if (row.rounded) {
            // Sound: the loop's bound is at most half a unit of the text's digit.
            const LoopBound b =
                row.sum ? BinomVertSummeBound(row.n, row.k, p) : BinomVertBound(row.n, row.k, p);
            const accurate::Value a =
                row.sum ? accurate::BinomialSum(row.n, row.k, p) : accurate::BinomialTerm(row.n, row.k, p);
            EXPECT_TRUE(LoopBoundProvesText(a, b));
        }
    }
}

// Below the limit the loop still runs where it is needed: the Poisson sums
// (at most about 1755 * 30 counted operations) and the classroom binomial,
// hypergeometric and geometric sums never reach it.
TEST_F(DecidedResults, ShortLoopsStayBelowTheWorkLimit)
{
    EXPECT_LT(PoissonVertSummeWork(1754), kLoopWorkLimit);
    EXPECT_LT(BinomVertSummeWork(1000, 1000), kLoopWorkLimit);
    EXPECT_LT(HypGeoVertSummeWork(500, 1000, 500, 500), kLoopWorkLimit);
    EXPECT_LT(GeoVertSummeWork(50000), kLoopWorkLimit);
    // BinomVertSumme(n, k) adds the terms 0 .. k, term i costing
    // n + 2 min(i, n - i) + 1 and its addition: by hand for n = 4, k = 3,
    // (4 + 0 + 1) + (4 + 2 + 1) + (4 + 4 + 1) + (4 + 2 + 1) + 3 additions = 31.
    EXPECT_EQ(BinomVertSummeWork(4, 3), 31.0);
    EXPECT_EQ(BinomVertSummeWork(5, 5), (5 + 1) * 6 + 2 * (0 + 1 + 2 + 2 + 1 + 0) + 5);
}

// P(X <= k) monotone in k, within [0, 1], never below P(X = k), over the
// range where the loop would take long: the decided results at n = 2^31 - 1
// (where the bound never proves the loop right, so no loop runs), the
// accurate values elsewhere (a decided result there may need the loop).
// On seeded random parameters, the shown P(X <= k) against the sum of the
// shown P(X = j), j up to k, each read back from its 12-digit text: every
// text is within half a unit of its last digit of the exact value (5E-12
// relative), so the two may differ by at most 1E-11 of the sum. The shown
// P(X <= k) never falls as k grows.
TEST_F(DecidedResults, ShownTermsAddUpToTheShownSum)
{
    std::mt19937_64 random(20261217);
    const auto shown = [](extended v) { return ReellAusText(Text(v)); };
    const auto check = [](const std::vector<extended>& terms, const std::vector<extended>& sums,
                          const std::string& what) {
        extended added = 0.0L;
        for (std::size_t k = 0; k < sums.size(); ++k) {
            added += terms[k];
            EXPECT_LE(std::fabs(added - sums[k]), 1e-11L * sums[k] + 1e-4000L) << what << ", k = " << k;
            if (k > 0) {
                EXPECT_GE(sums[k], sums[k - 1]) << what << ", k = " << k;
            }
        }
    };
    for (int round = 0; round < 40; ++round) {
        const auto n = static_cast<std::int32_t>(random() % 300 + 1);
        const extended p = static_cast<extended>(random() % 1000000 + 1) / 1000001.0L;
        std::vector<extended> terms, sums;
        for (std::int32_t k = 0; k <= n; ++k) {
            terms.push_back(shown(DecideBinomVert(n, k, p).value));
            sums.push_back(shown(DecideBinomVertSumme(n, k, p).value));
        }
        check(terms, sums, "binomial n = " + std::to_string(n) + ", p = " + Text(p));

        const auto NGr = static_cast<std::int32_t>(random() % 400 + 1);
        const auto M = static_cast<std::int32_t>(random() % (NGr + 1));
        // n <= NGr - M: the support starts at 0, so no term of a sum is
        // refused (refusals have their own tests).
        const auto hypN = static_cast<std::int32_t>(random() % (NGr - M + 1));
        terms.clear();
        sums.clear();
        for (std::int32_t k = 0; k <= std::min(hypN, M); ++k) {
            terms.push_back(shown(DecideHypGeoVert(hypN, NGr, M, k).value));
            sums.push_back(shown(DecideHypGeoVertSumme(hypN, NGr, M, k).value));
        }
        check(terms, sums,
              "hypergeometric n = " + std::to_string(hypN) + ", NGr = " + std::to_string(NGr) +
                  ", M = " + std::to_string(M));

        terms = {0.0L};  // the geometric distribution starts at 1
        sums = {0.0L};
        for (std::int32_t k = 1; k <= 200; ++k) {
            terms.push_back(shown(DecideGeoVert(k, p).value));
            sums.push_back(shown(DecideGeoVertSumme(k, p).value));
        }
        check(terms, sums, "geometric p = " + Text(p));
    }
}

TEST_F(DecidedResults, CumulativeMonotoneAndAboveTheTerm)
{
    const struct {
        std::int32_t n;
        const char* p;
    } cases[] = {{2147483647, "0,5"},
                 {2147483647, "1E-6"},
                 {2147483647, "0,999"},
                 {100000000, "0,1"},
                 {1000000, "0,5"}};
    for (const auto& c : cases) {
        const extended p = ReellAusText(c.p);
        const double mean = c.n * static_cast<double>(p), sd = std::sqrt(mean * (1 - static_cast<double>(p)));
        extended previous = 0.0L;
        for (int j = -24; j <= 24; ++j) {
            const auto k = static_cast<std::int32_t>(
                std::clamp(std::round(mean + j * sd / 4), 0.0, static_cast<double>(c.n)));
            extended sum = 0.0L, term = 0.0L;
            if (c.n == 2147483647) {
                const Decided s = DecideBinomVertSumme(c.n, k, p), t = DecideBinomVert(c.n, k, p);
                ASSERT_NE(s.by, DecidedBy::Loop) << c.n << " " << k;
                ASSERT_NE(t.by, DecidedBy::Loop) << c.n << " " << k;
                sum = s.value;
                term = t.value;
            } else {
                sum = bounded::ToExtended(accurate::BinomialSum(c.n, k, p).value);
                term = bounded::ToExtended(accurate::BinomialTerm(c.n, k, p).value);
            }
            EXPECT_GE(sum, previous) << c.n << " " << k;
            EXPECT_LE(sum, 1.0L) << c.n << " " << k;
            EXPECT_GE(sum, term) << c.n << " " << k;
            previous = sum;
        }
    }
}

}  // namespace
}  // namespace kalmira
