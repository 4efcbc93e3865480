// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of accurate values rounded once from the exact value
// (run/accurate_text.h), where ReellAlsText's first rounding to 18 digits
// moved a value just below a tie point of the 12th digit up:
//  - exact rationals whose texts are derived by hand (ties, carries into
//    the next decade, the ends of the extended range, both notations);
//  - knife edges: parameters whose exact value lies a hundred-millionth of a
//    unit of the 12th digit or less below or above a tie point, through the
//    window's decision (the accurate text) and the questions, against the
//    exact value's text from MPFR at 256 bits (exact::RoundedText).
#include "run/accurate_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bounded/natural.h"
#include "bounded/wide.h"
#include "exact_reference.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "questions/questions.h"
#include "run/decided_results.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

using bounded::Natural;
using exact::Real;

std::string Text(extended v)
{
    return ReellAlsText(v, 12, 11);
}

Natural Pow10(int q)
{
    Natural n(1);
    n.MulPow5(q).ShiftLeft(q);
    return n;
}

// Exact rationals with their texts worked out by hand: the 13th digit and
// what follows decide, a tie (…5 exactly) goes up, and a carry past 9s
// moves the decade (and the notation where it crosses 10^-4 or 10^12).
TEST(CorrectRounding, ExactRationalsByHand)
{
    const RunSeparator comma(',');
    struct Row {
        const char* name;
        Natural num, den;
        const char* text;
    };
    const std::vector<Row> rows = {
        {"1093/8192, a tie", Natural(1093), Natural(8192), "0,133422851563"},
        {"1/3", Natural(1), Natural(3), "0,333333333333"},
        {"2/3", Natural(2), Natural(3), "0,666666666667"},
        {"1/2", Natural(1), Natural(2), "0,5"},
        {"1", Natural(1), Natural(1), "1"},
        {"0,0009999999999995, a tie carried to 0,001", Natural(9999999999995), Pow10(16), "0,001"},
        {"0,00099999999999949999, below it", Natural(99999999999949999), Pow10(20), "0,000999999999999"},
        {"0,000099999999999949999, below it", Natural(99999999999949999), Pow10(21), "9,99999999999E-5"},
        {"0,00012345678901250, a tie", Natural(1234567890125), Pow10(16), "0,000123456789013"},
        {"0,0000999999999999500, a tie to 0,0001", Natural(999999999999500), Pow10(19), "0,0001"},
        {"123456789012", Natural(123456789012), Natural(1), "123456789012"},
        {"999999999999,5, a tie to 1E12", Natural(9999999999995), Natural(10), "1E12"},
        {"1234567890125, a tie in scientific form", Natural(1234567890125), Natural(1), "1,23456789013E12"},
        {"10^-4000 / 7", Natural(1),
         [] {
             Natural d = Pow10(4000);
             d.MulSmall(7);
             return d;
         }(),
         "1,42857142857E-4001"},
        {"10^4000 * 2/3",
         [] {
             Natural n = Pow10(4000);
             n.MulSmall(2);
             return n;
         }(),
         Natural(3), "6,66666666667E3999"},
        // 2^-16382 = 3.3621031431120935063E-4932 rounds down to a 12-digit
        // value below itself, the first cell of the normal range.
        {"2^-16382", Natural(1), Natural::PowerOfTwo(16382), "3,36210314311E-4932"},
        {"2^-16383, below the normal range", Natural(1), Natural::PowerOfTwo(16383), "0"},
        // (2^64 - 1) 2^16320 = 1.18973149535723176502E+4932.
        {"the largest extended",
         [] {
             Natural n(~std::uint64_t{0});
             n.ShiftLeft(16320);
             return n;
         }(),
         Natural(1), "1,18973149536E4932"},
        {"0", Natural(), Natural(1), "0"},
    };
    for (const Row& r : rows) {
        const auto t = ExactText(r.num, r.den);
        ASSERT_TRUE(t.has_value()) << r.name;
        EXPECT_EQ(t->text, r.text) << r.name;
        // The value handed on writes the same text through ReellAlsText.
        EXPECT_EQ(Text(t->value), r.text) << r.name;
    }
    // Beyond the largest extended there is no text of the program.
    Natural above = Natural::PowerOfTwo(16384);
    EXPECT_FALSE(ExactText(above, Natural(1)).has_value());
}

// A value within a bound: the text where the whole bound has one; open where
// a tie point lies inside (1093/8192 within 10^-20), or the bound reaches
// both sides of the smallest normal extended.
TEST(CorrectRounding, BoundsAroundTiePoints)
{
    const RunSeparator comma(',');
    const bounded::Wide tie = bounded::FromQuad(bounded::quad(1093) / 8192).value;
    EXPECT_EQ(CorrectlyRoundedText({tie, 0.0})->text, "0,133422851563");
    EXPECT_FALSE(CorrectlyRoundedText({tie, 1e-20}).has_value());
    // 0.13342285156249 within 10^-20: every value below the tie.
    const bounded::Wide below = bounded::FromQuad(bounded::quad(13342285156249) / 100000000000000).value;
    EXPECT_EQ(CorrectlyRoundedText({below, 1e-20})->text, "0,133422851562");
    const bounded::Wide smallest = bounded::FromExtended(LDBL_MIN).value;
    EXPECT_FALSE(CorrectlyRoundedText({smallest, 1e-20}).has_value());
    EXPECT_EQ(CorrectlyRoundedText(bounded::Negligible())->text, "0");
    EXPECT_FALSE(CorrectlyRoundedText(bounded::Unusable()).has_value());
}

// A wide value m 2^e (m in [1/2, 1), 113 bits) in MPFR, exactly, and the
// wide value nearest an MPFR one (MPFR's m 2^e has m in [1/2, 1) too).
Real ToReal(const bounded::Wide& w)
{
    const unsigned __int128 bits = bounded::Bits(w.m);
    const unsigned __int128 one = static_cast<unsigned __int128>(1) << 112;
    const unsigned __int128 M = (bits & (one - 1)) | one;
    Real r, lo;
    mpfr_set_ui(r.get(), static_cast<unsigned long>(M >> 64), MPFR_RNDN);
    mpfr_mul_2si(r.get(), r.get(), 64, MPFR_RNDN);
    mpfr_set_ui(lo.get(), static_cast<unsigned long>(M), MPFR_RNDN);
    mpfr_add(r.get(), r.get(), lo.get(), MPFR_RNDN);
    mpfr_mul_2si(r.get(), r.get(), static_cast<long>(w.e) - 113, MPFR_RNDN);
    return r;
}

bounded::Wide FromReal(const Real& x)
{
    const long e = mpfr_get_exp(x.get());
    Real t, hi;
    mpfr_mul_2si(t.get(), x.get(), 113 - e, MPFR_RNDN);
    mpfr_rint(t.get(), t.get(), MPFR_RNDN);
    mpfr_div_2si(hi.get(), t.get(), 64, MPFR_RNDN);
    mpfr_floor(hi.get(), hi.get());
    const unsigned long h = mpfr_get_ui(hi.get(), MPFR_RNDN);
    mpfr_mul_2si(hi.get(), hi.get(), 64, MPFR_RNDN);
    mpfr_sub(t.get(), t.get(), hi.get(), MPFR_RNDN);
    const unsigned __int128 M = (static_cast<unsigned __int128>(h) << 64) | mpfr_get_ui(t.get(), MPFR_RNDN);
    const unsigned __int128 one = static_cast<unsigned __int128>(1) << 112;
    if (M >= 2 * one) return {bounded::quad(0.5), e + 1};  // rounded up to the next binade
    return {bounded::FromBits((M - one) | (static_cast<unsigned __int128>(16382) << 112)), e};
}

// Exact binary values over the whole range of texts, and the quad values
// around tie points (D + 1/2) 10^(E - 12) of random digits D and decades E,
// a few units of 2^-113 below and above: the text of each against MPFR's
// digits of the same exact value. Near a tie the digits come from the exact
// integers, elsewhere from the quick way in quad; both are checked here.
TEST(CorrectRounding, ExactBinaryValuesAgainstMpfr)
{
    const RunSeparator comma(',');
    const exact::WideExponentRange wide;
    std::mt19937_64 random(20261218);
    std::vector<bounded::Wide> values;
    for (int i = 0; i < 1500; ++i) {
        const bounded::quad m = bounded::quad(0.5) + static_cast<bounded::quad>(random() >> 11) * 0x1p-54;
        values.push_back({m, static_cast<std::int64_t>(random() % 32766) - 16381});
    }
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t d = 100000000000 + random() % 900000000000;
        const long e = static_cast<long>(random() % 9800) - 4900;
        Real tie, ten;
        mpfr_set_ui(tie.get(), 2 * d + 1, MPFR_RNDN);
        mpfr_div_ui(tie.get(), tie.get(), 2, MPFR_RNDN);
        mpfr_set_si(ten.get(), e - 12, MPFR_RNDN);
        mpfr_exp10(ten.get(), ten.get(), MPFR_RNDN);
        mpfr_mul(tie.get(), tie.get(), ten.get(), MPFR_RNDN);
        const bounded::Wide w = FromReal(tie);
        for (const int k : {-2, -1, 0, 1, 2})
            values.push_back({w.m + static_cast<bounded::quad>(k) * 0x1p-113, w.e});
    }
    for (const bounded::Wide& w : values) {
        const Real x = ToReal(w);
        const auto t = ExactText(w);
        ASSERT_TRUE(t.has_value()) << x.Decimal(40);
        EXPECT_EQ(t->text, exact::RoundedText(x, ',')) << x.Decimal(40);
        EXPECT_EQ(Text(t->value), t->text) << x.Decimal(40);
    }
}

// The extended nearest an MPFR value.
extended Nearest(const Real& x)
{
    return mpfr_get_ld(x.get(), MPFR_RNDN);
}

Real FromDecimal(const char* text)
{
    Real r;
    mpfr_set_str(r.get(), text, 10, MPFR_RNDN);
    return r;
}

// Tie points of the 12-digit text (the 13th digit a 5 and nothing after):
// plain, near a carry into the next decade and near the change of notation.
const std::vector<const char*> kTies = {
    "0.8000000000005",    "0.1234567890125",     "0.5000000000005",
    "0.0009999999999995", "0.00009999999999995", "0.3162277660165",
};

// p near each of the two extended values around the one whose (1 - p)^n is
// the tie: their values lie on both sides of it, a few hundred-millionths of
// a unit of the 12th digit away (at n = 2^31 - 1 one step of p moves the
// value by about n ulp(p) times the value, 10^-8 units).
std::vector<extended> KnifeEdgeP(const Real& tie, unsigned long n)
{
    Real root;
    mpfr_rootn_ui(root.get(), tie.get(), n, MPFR_RNDN);
    Real p;
    mpfr_ui_sub(p.get(), 1, root.get(), MPFR_RNDN);
    const extended p0 = Nearest(p);
    std::vector<extended> ps = {p0};
    extended down = p0, up = p0;
    for (int i = 0; i < 3; ++i) {
        down = std::nextafter(down, 0.0L);
        up = std::nextafter(up, 1.0L);
        ps.push_back(down);
        ps.push_back(up);
    }
    return ps;
}

// The window's P(X = 0) = (1 - p)^n at n = 2^31 - 1 and 10^9, where the
// loop's bound (about n 2^-64) is far wider than half a unit: the accurate
// value's text, which must be the exact value's. The questions' P(X = 0)
// is the same value.
TEST(CorrectRounding, KnifeEdgesOfTheBinomialTerm)
{
    const RunSeparator comma(',');
    EstablishFloatingPointSetting();
    const exact::WideExponentRange wide;
    int twiceRoundedWrong = 0;
    for (const std::int32_t n : {2147483647, 1000000000}) {
        for (const char* t : kTies) {
            const Real tie = FromDecimal(t);
            for (const extended p : KnifeEdgeP(tie, static_cast<unsigned long>(n))) {
                const Real x = exact::BinomialTerm(n, 0, p);
                const std::string expected = exact::RoundedText(x, ',');
                const std::string name = std::string("tie ") + t + ", n = " + std::to_string(n) +
                                         ", p = " + Real(p).Decimal(22) + ", exact " + x.Decimal(25);
                if (Text(Nearest(x)) != expected) ++twiceRoundedWrong;
                const Decided d = DecideBinomVert(n, 0, p);
                EXPECT_EQ(d.by, DecidedBy::AccurateText) << name;
                EXPECT_EQ(Text(d.value), expected) << name;
                const questions::Probability q = questions::Interval(questions::Binomial(n, p), 0, 0);
                EXPECT_EQ(q.text, expected) << name;
            }
        }
    }
    // The table holds values whose nearest extended ReellAlsText writes a
    // unit too high (its two roundings move them onto the tie): the old way
    // to the text.
    EXPECT_GE(twiceRoundedWrong, 20);
}

// The window's geometric P(X <= k) = 1 - (1 - p)^k at k = 2^31 - 1 (the
// loop's bound about k 2^-64: the accurate text) and the questions' P(X >=
// k + 1) = (1 - p)^k, whose value lies near the tie 1 - T.
TEST(CorrectRounding, KnifeEdgesOfTheGeometricSum)
{
    const RunSeparator comma(',');
    EstablishFloatingPointSetting();
    const std::int32_t k = 2147483647;
    int twiceRoundedWrong = 0;
    for (const char* t : kTies) {
        Real complement;
        mpfr_ui_sub(complement.get(), 1, FromDecimal(t).get(), MPFR_RNDN);
        for (const extended p : KnifeEdgeP(complement, static_cast<unsigned long>(k))) {
            const Real x = exact::GeometricSum(k, p);
            Real rest;
            mpfr_ui_sub(rest.get(), 1, x.get(), MPFR_RNDN);
            const std::string name = std::string("tie ") + t + ", p = " + Real(p).Decimal(22);
            if (Text(Nearest(x)) != exact::RoundedText(x, ',')) ++twiceRoundedWrong;
            if (Text(Nearest(rest)) != exact::RoundedText(rest, ',')) ++twiceRoundedWrong;
            const Decided d = DecideGeoVertSumme(k, p);
            EXPECT_EQ(d.by, DecidedBy::AccurateText) << name;
            EXPECT_EQ(Text(d.value), exact::RoundedText(x, ',')) << name << ", exact " << x.Decimal(25);
            const questions::Probability q = questions::UpperAt(questions::Geometric(p), k + 1.0L);
            EXPECT_EQ(q.text, exact::RoundedText(rest, ',')) << name << ", exact " << rest.Decimal(25);
        }
    }
    EXPECT_GE(twiceRoundedWrong, 10);
}

// The two texts reported wrong, through the texts the user types.
TEST(CorrectRounding, ReportedKnifeEdges)
{
    const RunSeparator comma(',');
    EstablishFloatingPointSetting();
    // Exact 0.80000000000049999999764 (MPFR), a unit too high before.
    const extended p = ReellAusText("1,03909313402092420759345E-10");
    const Real x = exact::BinomialTerm(2147483647, 0, p);
    EXPECT_EQ(exact::RoundedText(x, ','), "0,8");
    EXPECT_EQ(Text(DecideBinomVert(2147483647, 0, p).value), "0,8");
    // P(1 <= X <= 1) = p, exact 0.12345678901249999998984.
    const extended g = ReellAusText("0,1234567890124999999932237");
    EXPECT_EQ(exact::RoundedText(Real(g), ','), "0,123456789012");
    EXPECT_EQ(questions::Interval(questions::Geometric(g), 1, 1).text, "0,123456789012");
}

// The same value texts with "." as the separator.
TEST(CorrectRounding, SeparatorOfTheThread)
{
    const RunSeparator dot('.');
    EXPECT_EQ(ExactText(Natural(1093), Natural(8192))->text, "0.133422851563");
    EXPECT_EQ(ExactText(Natural(1), Natural(7000000))->text, "1.42857142857E-7");
}

}  // namespace
}  // namespace kalmira
