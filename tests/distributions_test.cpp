// SPDX-License-Identifier: GPL-3.0-or-later
// Expected texts come from exact arithmetic (Python's fractions and decimal
// modules at 60 digits), rounded to 12 significant digits by hand; checked
// again with mpmath at 60 digits at the extended inputs (0.7L, not 0.7), where
// every text here is the same.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UKombinatorikTools.h"
#include "distributions/UStetigeVerteilungen.h"
#include "encoding/cp1252_literal.h"
#include "numbertext/number_texts.h"
#include "test_support.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace kalmira {
namespace {

using test::MeldungRecorder;
using test::SeparatorScope;

std::string Text12(extended v)
{
    return ReellAlsText(v, 12, 11);
}

class DistributionsTest : public testing::Test {
protected:
    void SetUp() override { EstablishFloatingPointSetting(); }
    SeparatorScope comma{','};
    MeldungRecorder meldungen;
};

struct ValueCase {
    const char* call;
    std::function<extended()> compute;
    const char* expected;
};

// The initial values of the window (the window's initial texts; the same
// texts as tests/initial_results.h).
TEST_F(DistributionsTest, InitialValuesMatchTheExactExpressions)
{
    const ValueCase cases[] = {
        {"BinomVert(20, 8, 0.7)", [] { return BinomVert(20, 8, 0.7L); }, "0,0038592819309"},
        {"BinomVertSumme(20, 8, 0.7)", [] { return BinomVertSumme(20, 8, 0.7L); }, "0,00513816153512"},
        {"HypGeoVert(5, 50, 30, 3)", [] { return HypGeoVert(5, 50, 30, 3); }, "0,364080877494"},
        {"HypGeoVertSumme(5, 50, 30, 3)", [] { return HypGeoVertSumme(5, 50, 30, 3); }, "0,674051803885"},
        {"PoissonVert(8, 4)", [] { return PoissonVert(8, 4.0L); }, "0,0297701813049"},
        {"PoissonVertSumme(8, 4)", [] { return PoissonVertSumme(8, 4.0L); }, "0,978636565512"},
        {"GeoVert(35, 0.03)", [] { return GeoVert(35, 0.03L); }, "0,0106502602362"},
        {"GeoVertSumme(35, 0.03)", [] { return GeoVertSumme(35, 0.03L); }, "0,655641585696"},
        {"NormalVertDichte(1.5, 0.7, 2.5)", [] { return NormalVertDichte(1.5L, 0.7L, 2.5L); },
         "0,151612210461"},
        // Phi(0.32) = 0.62551583472332002 (mpmath at 40 digits).
        {"NormalVertPhi(1.5, 0.7, 2.5)", [] { return NormalVertPhi(1.5L, 0.7L, 2.5L); }, "0,625515834723"},
        {"ExpoVertDichte(0.02, 20)", [] { return ExpoVertDichte(0.02L, 20.0L); }, "0,0134064009207"},
        {"ExpoVertVerteilung(0.02, 20)", [] { return ExpoVertVerteilung(0.02L, 20.0L); }, "0,329679953964"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text12(c.compute()), c.expected) << c.call;
    EXPECT_TRUE(meldungen.texts.empty());
}

// 0.3^20 = 3486784401 / 10^20 exactly; C(48, 4) C(2, 1) / C(50, 5) =
// 9/49; e and log10(1000) = 3 by hand; the rest as the file says.
TEST_F(DistributionsTest, FurtherValues)
{
    const ValueCase cases[] = {
        {"BinomVert(20, 0, 0.7) = 0.3^20", [] { return BinomVert(20, 0, 0.7L); }, "3,486784401E-11"},
        {"BinomVert(20, 15, 0.7) reduced", [] { return BinomVert(20, 15, 0.7L); }, "0,17886305057"},
        {"BinomVertSumme(20, 20, 0.7)", [] { return BinomVertSumme(20, 20, 0.7L); }, "1"},
        {"HypGeoVert(5, 50, 48, 4)", [] { return HypGeoVert(5, 50, 48, 4); }, "0,183673469388"},
        {"PoissonVert(8, 2.5)", [] { return PoissonVert(8, 2.5L); }, "0,00310644265674"},
        {"StdNormalPhi(0) is one half", [] { return StdNormalPhi(0.0L); }, "0,5"},
        {"Exp(1)", [] { return Exp(1.0L); }, "2,71828182846"},
        {"Log10(1000)", [] { return Log10(1000.0L); }, "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text12(c.compute()), c.expected) << c.call;
}

// By hand: C(n, k) p^k (1 - p)^(n - k) with 0^0 = 1 at p = 0 and p = 1,
// e^0 mu^0 / 0! = 1, lambda e^0 = lambda; erf(10) = 1 - 2,1E-45 rounds to 1.
TEST_F(DistributionsTest, ExactValuesAtTheEdges)
{
    EXPECT_EQ(BinomVert(0, 0, 0.3L), 1.0L);
    EXPECT_EQ(BinomVert(5, 0, 0.0L), 1.0L);
    EXPECT_EQ(BinomVert(5, 2, 0.0L), 0.0L);
    EXPECT_EQ(BinomVert(5, 5, 0.0L), 0.0L);
    EXPECT_EQ(BinomVert(5, 5, 1.0L), 1.0L);
    EXPECT_EQ(BinomVert(5, 0, 1.0L), 0.0L);
    EXPECT_EQ(BinomVert(5, 3, 1.0L), 0.0L);
    EXPECT_EQ(PoissonVert(0, 0.0L), 1.0L);
    EXPECT_EQ(PoissonVert(3, 0.0L), 0.0L);
    EXPECT_EQ(GeoVert(0, 0.3L), 0.0L);
    EXPECT_EQ(GeoVertSumme(0, 0.3L), 0.0L);
    EXPECT_EQ(GeoVert(1, 1.0L), 1.0L);
    EXPECT_EQ(GeoVert(2, 1.0L), 0.0L);
    EXPECT_EQ(GeoVertSumme(10, 0.0L), 0.0L);
    EXPECT_EQ(ExpoVertDichte(0.02L, 0.0L), 0.02L);
    EXPECT_EQ(ExpoVertVerteilung(0.02L, 0.0L), 0.0L);
    // For large |x| the error function is exactly 1 or -1.
    EXPECT_EQ(GaussFehlerFkt(10.0L), 1.0L);
    EXPECT_EQ(GaussFehlerFkt(-10.0L), -1.0L);
}

// Outside the support every probability is 0, silently; so is a coefficient
// with k < 0 or k > n.
TEST_F(DistributionsTest, OutsideTheSupportIsZero)
{
    EXPECT_EQ(BinomVert(2, 3, 0.5L), 0.0L);
    EXPECT_EQ(BinomVert(20, 25, 0.7L), 0.0L);
    EXPECT_EQ(BinomVert(20, -1, 0.7L), 0.0L);
    EXPECT_EQ(BinomVert(-3, -5, 0.7L), 0.0L);
    EXPECT_EQ(BinomVert(2147483647, -2147483647 - 1, 0.5L), 0.0L);
    EXPECT_EQ(Text12(BinomVertSumme(20, 25, 0.7L)), "1");
    EXPECT_EQ(PoissonVert(-1, 4.0L), 0.0L);
    EXPECT_EQ(PoissonVertSumme(-1, 4.0L), 0.0L);
    bool ok = true;
    EXPECT_EQ(BinomKoeff(20, -3, ok), 0.0L);
    EXPECT_FALSE(ok);
    EXPECT_EQ(BinomKoeff(20, 21, ok), 0.0L);
    // The hypergeometric check does not test k <= n; the coefficient does.
    EXPECT_EQ(HypGeoVert(5, 50, 30, 6), 0.0L);
    EXPECT_EQ(Text12(HypGeoVertSumme(5, 50, 30, 6)), "1");
    EXPECT_TRUE(meldungen.texts.empty());
    // A k beyond 2^30 is reduced in exact integers (2k does not fit in 32
    // bits): C(n, n) is 1 at once, and C(n, n - 1) = n by hand.
    EXPECT_EQ(BinomKoeff(2147483647, 2147483647, ok), 1.0L);
    EXPECT_TRUE(ok);
    EXPECT_EQ(BinomKoeff(2147483647, 2147483646, ok), 2147483647.0L);
}

// BinomVert against the binomial term written out long-hand, independently
// of the reduction, the scaled product and the guards it shares with the
// kernels: C(n, k) as an exact integer (n <= 60 keeps it below 2^63), then
// p^k and (1 - p)^(n - k) by repeated multiplication. Both sides round at
// most about 130 times with unit 2^-64, so 1E-16 relative holds any sound
// result and fails a wrong reduction (the sides of n/2 mixed up, a factor
// too many or too few) by far.
TEST_F(DistributionsTest, BinomVertAgreesWithTheTermWrittenOutLongHand)
{
    for (const extended p : {0.1L, 0.3L, 0.5L, 0.7L, 0.9L, 0.999L}) {
        for (std::int32_t n = 0; n <= 60; ++n) {
            std::uint64_t choose = 1;  // C(n, k), exact, carried along k
            for (std::int32_t k = 0; k <= n; ++k) {
                if (k > 0)
                    choose = choose * static_cast<std::uint64_t>(n - k + 1) / static_cast<std::uint64_t>(k);
                extended longHand = static_cast<extended>(choose);
                for (std::int32_t i = 0; i < k; ++i) longHand = longHand * p;
                for (std::int32_t i = 0; i < n - k; ++i) longHand = longHand * (1.0L - p);
                const extended got = BinomVert(n, k, p);
                EXPECT_LE(std::fabs(got - longHand), 1e-16L * longHand)
                    << "n = " << n << ", k = " << k << ", p = " << static_cast<double>(p);
            }
        }
    }
}

// Products that leave the range of extended on their way although the
// result does not: the figures 12 significant digits of the exact value
// (Python's mpmath at 60 digits through log-gamma, at the extended inputs).
TEST_F(DistributionsTest, LongProductsKeepTheirExponent)
{
    const ValueCase cases[] = {
        {"BinomVert(80000, 40000, 0.5)", [] { return BinomVert(80000, 40000, 0.5L); }, "0,00282093910229"},
        {"BinomVert(100000, 50000, 0.5)", [] { return BinomVert(100000, 50000, 0.5L); }, "0,0025231262142"},
        {"BinomVert(79462, 39731, 0.29)", [] { return BinomVert(79462, 39731, 0.29L); },
         "5,99351893266E-3352"},
        {"BinomVert(10^6, 5 10^5, 0.5)", [] { return BinomVert(1000000, 500000, 0.5L); },
         "0,000797884361332"},
        {"BinomVertSumme(60000, 30000, 0.5)", [] { return BinomVertSumme(60000, 30000, 0.5L); },
         "0,501628668254"},
        {"PoissonVert(1553, 1500)", [] { return PoissonVert(1553, 1500.0L); }, "0,00401202048471"},
        {"PoissonVert(1000, 11400)", [] { return PoissonVert(1000, 11400.0L); }, "2,20350183884E-3462"},
        {"PoissonVert(1700, 1000)", [] { return PoissonVert(1700, 1000.0L); }, "1,69291559385E-90"},
        // Exactly 2^-(2^31 - 1): far below the denormals, so 0 without a fault.
        {"BinomVert(2^31 - 1, 2^31 - 1, 0.5)", [] { return BinomVert(2147483647, 2147483647, 0.5L); }, "0"},
        // About 6,3E-15988 (mpmath): far below the denormals too.
        {"BinomVert(100000, 10000, 0.5)", [] { return BinomVert(100000, 10000, 0.5L); }, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text12(c.compute()), c.expected) << c.call;
    EXPECT_TRUE(meldungen.texts.empty());
}

// A single long term reports how far it has come, and stops when asked.
TEST_F(DistributionsTest, BinomVertReportsProgressAndStops)
{
    RunControl control;
    std::atomic<bool> returned{false};
    double seen = 0.0;
    std::thread watcher([&] {
        while (!returned && control.Progress() <= 0.0) std::this_thread::yield();
        seen = control.Progress();
        control.RequestCancel();
    });
    bool cancelled = false;
    {
        ScopedRunControl scope(&control);
        try {
            // About 1.7E-5 (mpmath: 1,72E-5): computed, 2^30 passes.
            BinomVert(2147483647, 1073741823, 0.5L);
        } catch (const RunCancelled&) {
            cancelled = true;
        }
    }
    returned = true;
    watcher.join();
    EXPECT_TRUE(cancelled);
    EXPECT_GT(seen, 0.0);
    EXPECT_LT(seen, 1.0);
}

// Whole powers by hand (2^34 = 17179869184, 0^0 = 1); 0^-1 divides by 0
// and 10^5000 passes the largest extended, 1,19E4932.
TEST_F(DistributionsTest, PowerFollowsTheBinaryMethod)
{
    EXPECT_EQ(Power(2.0L, 34.0L), 17179869184.0L);
    EXPECT_EQ(Power(-2.0L, 3.0L), -8.0L);
    EXPECT_EQ(Power(2.0L, -2.0L), 0.25L);
    EXPECT_EQ(Power(0.0L, 0.0L), 1.0L);
    EXPECT_EQ(Power(0.0L, 5.0L), 0.0L);
    EXPECT_THROW(Power(0.0L, -1.0L), EZeroDivide);
    EXPECT_THROW(Power(10.0L, 5000.0L), EOverflow);
    // For m = 34 the base is squared five times and multiplied into the
    // result twice, as b^2 and as b^32; 1.1 is inexact, so the rounding of
    // every step shows. The bits are Python's exact fractions rounded to
    // extended after every step as the binary method takes them; 34 plain
    // multiplications give ...488d and the correctly rounded 1.1^34 ...4884.
    const extended b = 1.1L;
    ASSERT_TRUE(test::SameBits(b, test::FromBits("3fff", "8ccccccccccccccd")));
    EXPECT_TRUE(test::SameBits(IntPower(b, 34), test::FromBits("4003", "cc61a0bc8e1e4888")));
    EXPECT_TRUE(test::SameBits(IntPower(b, -34), test::FromBits("3ffa", "a053e65454ab5e5f")));
}

TEST_F(DistributionsTest, ExpAndLogFaults)
{
    EXPECT_EQ(Exp(0.0L), 1.0L);
    EXPECT_EQ(Exp(-20000.0L), 0.0L);  // underflow is silent
    // Below about -8.2E4931 (1,19E4932 / log2(e) = 8,25E4931), x * log2(e)
    // alone would overflow: still 0.
    EXPECT_EQ(Exp(-0x1p20L), 0.0L);
    EXPECT_EQ(Exp(-9E4931L), 0.0L);
    EXPECT_EQ(Exp(-std::numeric_limits<extended>::max()), 0.0L);
    EXPECT_FALSE(std::signbit(Exp(-1E4932L)));
    // Just above the cut the steps themselves give the same +0.
    EXPECT_EQ(Exp(-0x1p20L + 1.0L), 0.0L);
    EXPECT_THROW(Exp(20000.0L), EOverflow);
    EXPECT_THROW(Log10(0.0L), EZeroDivide);
    EXPECT_THROW(Log10(-1.0L), EInvalidOp);
}

// The guard keeps every product below 10^Log10Grenze = 10^4932.0414 =
// 1,1E4932 (distributions/UKombinatorikTools.h): 1754! = 1,97926189010501E4930
// passes, 1755! = 3,47E4933 does not (mpmath at 30 digits); 10! by hand. The
// messages are the program's defined texts.
TEST_F(DistributionsTest, FakultaetGuard)
{
    bool ok = false;
    EXPECT_EQ(Fakultaet(0, ok), 1.0L);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Fakultaet(1, ok), 1.0L);
    EXPECT_EQ(Fakultaet(-5, ok), 1.0L);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Fakultaet(10, ok), 3628800.0L);
    EXPECT_EQ(ReellKurzText(Fakultaet(1754, ok)), "1,97926189010501E4930");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(meldungen.texts.empty());

    EXPECT_EQ(Fakultaet(1755, ok), 0.0L);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Fakultaet(100000, ok), 0.0L);
    ASSERT_EQ(meldungen.texts.size(), 2u);
    EXPECT_EQ(meldungen.texts[0], "1755! zu groß für extended"_cp1252);
    EXPECT_EQ(meldungen.texts[1], "100000! zu groß für extended"_cp1252);
}

// The guard checks the last product before its division, k C(n, k): for
// k = 8189 that is 9,49E4931 at n = 16378, below 1,1E4932, and 1,90E4932 at
// n = 16379, above it, although C(16379, 8189) = 2,32E4928 itself would fit
// (mpmath at 30 digits; C(16378, 8189) = 1,15896943737676E4928 the same way).
// C(50, 5) = 2118760 by hand; k is reduced to n - k first, so C(30000, 20000)
// is named "30000 über 10000".
TEST_F(DistributionsTest, BinomKoeffGuard)
{
    bool ok = true;
    EXPECT_EQ(BinomKoeff(5, 7, ok), 0.0L);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(meldungen.texts.empty()) << "k > n is refused silently";

    EXPECT_EQ(BinomKoeff(50, 5, ok), 2118760.0L);
    EXPECT_EQ(BinomKoeff(50, 45, ok), 2118760.0L);
    EXPECT_EQ(ReellKurzText(BinomKoeff(16378, 8189, ok)), "1,15896943737676E4928");
    EXPECT_TRUE(ok);

    const std::string tooLarge = " zu groß für extended"_cp1252;
    const std::string ueber = " über "_cp1252;
    EXPECT_EQ(BinomKoeff(16379, 8189, ok), 0.0L);
    EXPECT_FALSE(ok);
    EXPECT_EQ(BinomKoeff(16379, 16379 - 8189, ok), 0.0L);
    EXPECT_EQ(BinomKoeff(30000, 20000, ok), 0.0L);
    ASSERT_EQ(meldungen.texts.size(), 3u);
    EXPECT_EQ(meldungen.texts[0], "16379" + ueber + "8189" + tooLarge);
    EXPECT_EQ(meldungen.texts[1], "16379" + ueber + "8189" + tooLarge);
    EXPECT_EQ(meldungen.texts[2], "30000" + ueber + "10000" + tooLarge);
}

// The refusal's text is the program's defined message ("#13" as written in
// it, not a line break).
const std::string kHypCondition = "#13(M >= k) und (NGr - M >= n - k) und (NGr >= n) nicht beachtet";

TEST_F(DistributionsTest, HypGeoVertRefusalMessage)
{
    EXPECT_EQ(HypGeoVert(5, 50, 30, 31), 0.0L);
    ASSERT_EQ(meldungen.texts.size(), 1u);
    EXPECT_EQ(meldungen.texts[0], "M=30  N=50  n=5  k=31" + kHypCondition);
}

// Terms 0, 1 and 2 are refused for the same condition: one box, for k = 0.
// The sum is that of the accepted terms 3 and 4, (C(48, 3) C(2, 2) +
// C(48, 4) C(2, 1)) / C(50, 5) = 47/245 (Python's fractions).
TEST_F(DistributionsTest, HypGeoVertSummeShowsOneMessagePerRunOfRefusedTerms)
{
    EXPECT_EQ(Text12(HypGeoVertSumme(5, 50, 48, 4)), "0,191836734694");
    ASSERT_EQ(meldungen.texts.size(), 1u);
    EXPECT_EQ(meldungen.texts[0], "M=48  N=50  n=5  k=0" + kHypCondition);
}

// A refused divisor is followed by the division by its 0 (docs/accuracy.md,
// the limits that remain: both messages are written there).
TEST_F(DistributionsTest, RefusedDivisorsEndInFaults)
{
    const std::string tooLarge = " zu groß für extended"_cp1252;
    EXPECT_THROW(HypGeoVert(10000, 20000, 10000, 5000), EZeroDivide);
    ASSERT_EQ(meldungen.texts.size(), 1u);
    EXPECT_EQ(meldungen.texts[0], "20000 über 10000"_cp1252 + tooLarge);

    EXPECT_THROW(PoissonVert(1755, 4.0L), EZeroDivide);
    EXPECT_THROW(PoissonVert(1755, 0.0L), EInvalidOp);
    ASSERT_EQ(meldungen.texts.size(), 3u);
    EXPECT_EQ(meldungen.texts[1], "1755!" + tooLarge);
    EXPECT_EQ(meldungen.texts[2], "1755!" + tooLarge);
}

// Real parameters outside their domain: a box with the value and the
// condition, then 0; the sums show it once. The parameter's box comes before
// the factorial's guard, which then does not run. sigma = 0 is no refusal but
// the division's fault; x < 0 lies outside the exponential's support. The
// messages are the program's defined texts, as docs/accuracy.md lists them.
TEST_F(DistributionsTest, ParametersOutsideTheirDomainAreRefused)
{
    EXPECT_EQ(GeoVert(20000, 3.0L), 0.0L);
    EXPECT_EQ(GeoVertSumme(20000, -0.25L), 0.0L);
    EXPECT_EQ(GeoVert(0, 1.5L), 0.0L);
    EXPECT_EQ(PoissonVert(1755, -1.0L), 0.0L);
    EXPECT_EQ(PoissonVertSumme(5000, -1E-30L), 0.0L);
    EXPECT_EQ(NormalVertDichte(1.0L, 0.0L, -2.0L), 0.0L);
    EXPECT_EQ(NormalVertPhi(1.0L, 0.0L, -2.0L), 0.0L);
    EXPECT_EQ(ExpoVertDichte(-1.0L, 20000.0L), 0.0L);
    EXPECT_EQ(ExpoVertVerteilung(-1.0L, 20000.0L), 0.0L);
    const std::vector<std::string> expected = {
        "p=3  (0 <= p <= 1) nicht beachtet",       "p=-0,25  (0 <= p <= 1) nicht beachtet",
        "p=1,5  (0 <= p <= 1) nicht beachtet",     "mu=-1  (mu >= 0) nicht beachtet",
        "mu=-1E-30  (mu >= 0) nicht beachtet",     "sigma=-2  (sigma > 0) nicht beachtet",
        "sigma=-2  (sigma > 0) nicht beachtet",    "lambda=-1  (lambda >= 0) nicht beachtet",
        "lambda=-1  (lambda >= 0) nicht beachtet",
    };
    EXPECT_EQ(meldungen.texts, expected);
    meldungen.texts.clear();
    // On the edges of the domains nothing is refused.
    EXPECT_EQ(GeoVert(1, 1.0L), 1.0L);
    EXPECT_EQ(GeoVertSumme(3, 0.0L), 0.0L);
    EXPECT_EQ(PoissonVert(0, 0.0L), 1.0L);
    EXPECT_EQ(ExpoVertDichte(0.0L, 5.0L), 0.0L);
    EXPECT_EQ(ExpoVertVerteilung(0.0L, 5.0L), 0.0L);
    EXPECT_THROW(NormalVertDichte(2.0L, 1.0L, 0.0L), EZeroDivide);
    EXPECT_THROW(NormalVertPhi(2.0L, 1.0L, 0.0L), EZeroDivide);
    EXPECT_EQ(ExpoVertDichte(2.0L, -3.0L), 0.0L);
    EXPECT_EQ(ExpoVertVerteilung(2.0L, -3.0L), 0.0L);
    EXPECT_TRUE(meldungen.texts.empty());
}

TEST_F(DistributionsTest, ArithmeticFaults)
{
    // Only results above the range: C(4000, 2000) 100^2000 99^2000, about
    // 10^9193 (mpmath). (A
    // Poisson or geometric term above the range needs mu < 0 or p > 1, which
    // are refused now.)
    EXPECT_THROW(BinomVert(4000, 2000, 100.0L), EOverflow);
    EXPECT_THROW(NormalVertDichte(1.0L, 1.0L, 0.0L), EInvalidOp);
    EXPECT_THROW(NormalVertDichte(2.0L, 1.0L, 0.0L), EZeroDivide);
    EXPECT_TRUE(meldungen.texts.empty());
    // The state is clean afterwards.
    EXPECT_EQ(Text12(BinomVert(20, 8, 0.7L)), "0,0038592819309");
}

}  // namespace
}  // namespace kalmira
