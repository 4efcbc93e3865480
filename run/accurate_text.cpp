// SPDX-License-Identifier: GPL-3.0-or-later
// Correctly rounded texts of accurate values; the header lists the parts.
#include "run/accurate_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "numbertext/number_texts.h"
#include "numbertext/power_of_ten.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

using bounded::Natural;
using bounded::quad;

constexpr int kPrecision = 12;
constexpr int kExponentDigits = 11;
constexpr std::int64_t kTenTo11 = 100000000000;
constexpr std::int64_t kTenTo12 = 1000000000000;

// ---------------------------------------------------------------------------
// 1. The digits of an exact rational x = N / Dn > 0.

struct Rational {
    Natural num, den;
};

// The sign of 2x - c 10^q, exactly: 2N 10^-q against c Dn (q < 0), 2N
// against c Dn 10^q (q >= 0).
int CompareHalf(const Rational& x, std::uint64_t c, std::int64_t q)
{
    Natural lhs = x.num;
    lhs.MulSmall(2);
    Natural rhs = x.den;
    rhs.MulU64(c);
    if (q < 0)
        lhs.MulPow5(-q).ShiftLeft(-q);
    else
        rhs.MulPow5(q).ShiftLeft(q);
    return Compare(lhs, rhs);
}

// The value as its text's 12 digits D (10^11 <= D < 10^12) and exponent E:
// the text's value D 10^(E - 12), with x in [(D - 1/2), (D + 1/2)) 10^(E-12)
// (ties go up, away from zero).
struct Digits {
    std::int64_t digits;
    std::int64_t exponent;
    friend bool operator==(const Digits&, const Digits&) = default;
};

long double Log10Of(const Natural& n)
{
    std::int64_t e = 0;
    const long double m = n.Approximate(e);
    return std::log10(m) + static_cast<long double>(e) * 0.301029995663981195213738894724493L;
}

Digits RoundToDigits(const Rational& x)
{
    // The decade, estimated from the logarithms and settled exactly:
    // 10^(E - 1) <= x < 10^E.
    const long double lg = Log10Of(x.num) - Log10Of(x.den);
    std::int64_t e = static_cast<std::int64_t>(std::floor(lg)) + 1;
    while (CompareHalf(x, 2, e - 1) < 0) --e;
    while (CompareHalf(x, 2, e) >= 0) ++e;
    // D is the least whole number with x < (D + 1/2) 10^(E - 12), between
    // 10^11 and 10^12; the estimate brackets it closely, and where it does
    // not (a logarithm far off), the whole decade is halved.
    const std::int64_t q = e - kPrecision;
    const auto below = [&](std::int64_t d) {
        return CompareHalf(x, static_cast<std::uint64_t>(2 * d + 1), q) < 0;
    };
    const long double estimate = std::pow(10.0L, lg - static_cast<long double>(q));
    std::int64_t lo = kTenTo11, hi = kTenTo12;
    if (std::isfinite(estimate)) {
        const auto guess = static_cast<std::int64_t>(std::clamp(estimate, 1e11L, 1e12L));
        const std::int64_t a = std::max(kTenTo11, guess - 4), b = std::min(kTenTo12, guess + 4);
        if (a == kTenTo11 || !below(a - 1)) lo = a;
        if (below(b)) hi = b;
    }
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (below(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == kTenTo12) return {kTenTo11, e + 1};
    return {lo, e};
}

// ---------------------------------------------------------------------------
// 2. The text of an exact value.

// Where an exact value lies against the range of the texts.
enum class Range { BelowNormal, Normal, AboveLargest };

// The smallest normal extended, 2^-16382, and the largest, (2^64 - 1)
// 2^16320.
Range RangeOf(const Rational& x)
{
    Natural minimum = x.num;
    minimum.ShiftLeft(16382);
    if (Compare(minimum, x.den) < 0) return Range::BelowNormal;
    Natural maximum = x.den;
    maximum.MulU64(~std::uint64_t{0}).ShiftLeft(16320);
    return Compare(x.num, maximum) > 0 ? Range::AboveLargest : Range::Normal;
}

std::string Text(extended v)
{
    return ReellAlsText(v, kPrecision, kExponentDigits);
}

std::string TextOfDigits(const Digits& d)
{
    std::string digits(kPrecision, '0');
    std::int64_t v = d.digits;
    for (int i = kPrecision - 1; i >= 0; --i, v /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
    return RoundedDigitsAsText(false, digits, static_cast<int>(d.exponent), kPrecision, kExponentDigits);
}

// An extended with the text: the one nearest D 10^(E - 12) (its 18 digits
// are D's followed by zeros, give or take a unit of the 18th, which the
// rounding to 12 takes back); at the ends of the range, where that value
// lies just outside it, the smallest normal or the largest extended, whose
// texts are those of the first and last 12-digit cells.
AccurateText WithValue(const Digits& d)
{
    const std::string text = TextOfDigits(d);
    extended v = ScalePow10<Unchecked>(static_cast<extended>(d.digits), d.exponent - kPrecision);
    ClearFaultFlags();
    for (const extended candidate :
         {v, std::nextafter(v, 0.0L), std::nextafter(v, LDBL_MAX), LDBL_MIN, LDBL_MAX}) {
        if (std::isfinite(candidate) && Text(candidate) == text) {
            v = candidate;
            break;
        }
    }
    ClearFaultFlags();
    return {text, v};
}

std::optional<AccurateText> TextOf(const Rational& x)
{
    if (x.num.IsZero()) return AccurateText{Text(0.0L), 0.0L};
    switch (RangeOf(x)) {
        case Range::BelowNormal:
            return AccurateText{Text(0.0L), 0.0L};
        case Range::AboveLargest:
            return std::nullopt;
        case Range::Normal:
            break;
    }
    return WithValue(RoundToDigits(x));
}

// m 2^e as a rational: m in [1/2, 1) has 113 significant bits, M = m 2^113
// exactly.
Rational FromWide(const bounded::Wide& w)
{
    const unsigned __int128 bits = bounded::Bits(w.m);
    const unsigned __int128 fraction = bits & ((static_cast<unsigned __int128>(1) << 112) - 1);
    const Natural significand(fraction | (static_cast<unsigned __int128>(1) << 112));
    const std::int64_t e = w.e - 113;
    Rational r{significand, Natural(1)};
    if (e >= 0)
        r.num.ShiftLeft(e);
    else
        r.den.ShiftLeft(-e);
    return r;
}

// Where a binary value lies, decided from its exponent alone far from the
// ends of the range (so that 2^(2^46) is never built).
std::optional<Range> RangeByExponent(const bounded::Wide& w)
{
    if (w.m == 0 || w.e < -16382 - 8) return Range::BelowNormal;
    if (w.e > 16384 + 8) return Range::AboveLargest;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// 3. Within a bound.

// The interval's ends pushed outward by 2^-108 relatively, more than the
// roundings of (1 -+ r) and of the product (2^-113 each) can move them.
bounded::Wide End(const bounded::Value& v, int dir)
{
    const quad r = v.relError;
    const quad widen = dir < 0 ? (1 - r) * (1 - quad(0x1p-108)) : (1 + r) * (1 + quad(0x1p-108));
    if (!(widen > 0)) return {};
    return bounded::Normalized(v.value.m * widen, v.value.e);
}

// Either the digits of a normal value, or where it lies outside the normal
// range.
struct Place {
    Range range;
    Digits digits{};
    friend bool operator==(const Place&, const Place&) = default;
};

// 5^k in quad by squaring: at most 2 log2(k) + 2 products, each within u.
quad Pow5(std::int64_t k)
{
    quad result = 1, base = 5;
    for (; k > 0; k >>= 1) {
        if (k & 1) result *= base;
        if (k > 1) base *= base;
    }
    return result;
}

// The quick way to the digits, in quad: x 10^(12 - E) = m 5^q 2^(e + q)
// with q = 12 - E (|q| <= 4960: 5^|q| stays inside the quad's range) is
// within 30 u of itself (the power's 28 products, the product or quotient
// by m; the powers of two are exact), far inside 2^-100 of it. Where that
// value lies more than 2^-100 of itself away from every tie point
// (D + 1/2) and inside (10^11 + 1, 10^12 - 1), its rounding D is certain and
// so is E; elsewhere (near a tie, near a power of ten, an estimate of E one
// off) nothing, and the exact integers decide.
std::optional<Place> QuickPlace(const bounded::Wide& w)
{
    if (w.m == 0 || w.e < -16380 || w.e > 16383) return std::nullopt;
    const double lg =
        std::log10(static_cast<double>(w.m)) + static_cast<double>(w.e) * 0.30102999566398119521;
    const auto e = static_cast<std::int64_t>(std::floor(lg)) + 1;
    const std::int64_t q = kPrecision - e;
    const quad p5 = Pow5(q < 0 ? -q : q);
    std::int64_t shift = 0;
    const quad f = bounded::Frexp(q >= 0 ? w.m * p5 : w.m / p5, shift);
    shift += w.e + q;
    if (shift < 30 || shift > 45) return std::nullopt;
    const quad scaled = f * bounded::Pow2(static_cast<int>(shift));
    if (!(scaled > quad(1e11 + 1) && scaled < quad(1e12 - 1))) return std::nullopt;
    const auto whole = static_cast<std::int64_t>(scaled);  // exact: below 2^40
    const quad fraction = scaled - static_cast<quad>(whole);
    if (!(bounded::Abs(fraction - quad(0.5)) > scaled * quad(0x1p-100))) return std::nullopt;
    return Place{Range::Normal, {fraction > quad(0.5) ? whole + 1 : whole, e}};
}

Place PlaceOf(const bounded::Wide& w)
{
    if (const std::optional<Place> quick = QuickPlace(w)) return *quick;
    if (const std::optional<Range> r = RangeByExponent(w)) return {*r};
    const Rational x = FromWide(w);
    const Range r = RangeOf(x);
    if (r != Range::Normal) return {r};
    return {r, RoundToDigits(x)};
}

}  // namespace

std::optional<AccurateText> ExactText(const Natural& numerator, const Natural& denominator)
{
    return TextOf({numerator, denominator});
}

std::optional<AccurateText> ExactText(const bounded::Wide& exact)
{
    const Place p = PlaceOf(exact);
    if (p.range == Range::BelowNormal) return AccurateText{Text(0.0L), 0.0L};
    if (p.range == Range::AboveLargest) return std::nullopt;
    return WithValue(p.digits);
}

std::optional<AccurateText> CorrectlyRoundedText(const bounded::Value& v)
{
    if (bounded::IsNegligible(v)) return AccurateText{Text(0.0L), 0.0L};
    if (!(v.relError < 1e-3)) {
        // Only an upper end: enough where it lies below the normal range.
        if (!(v.relError < bounded::kInf)) return std::nullopt;
        if (PlaceOf(End(v, 1)).range == Range::BelowNormal) return AccurateText{Text(0.0L), 0.0L};
        return std::nullopt;
    }
    if (v.relError == 0) return ExactText(v.value);
    const Place lo = PlaceOf(End(v, -1));
    const Place hi = PlaceOf(End(v, 1));
    if (!(lo == hi) || lo.range == Range::AboveLargest) return std::nullopt;
    if (lo.range == Range::BelowNormal) return AccurateText{Text(0.0L), 0.0L};
    return WithValue(lo.digits);
}

}  // namespace kalmira
