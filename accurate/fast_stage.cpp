// SPDX-License-Identifier: GPL-3.0-or-later
// The fast stage; the header lists the parts in order.
//
// Every +, -, *, / of two extended values below is the exact result times
// (1 + d), |d| <= u = 2^-64, while it stays in the normal range (the code
// keeps it there: every value is checked or scaled into it), and a product
// of N such factors lies within e^(N u') of exact, u' = u / (1 - u). Bounds
// are carried in double and rounded up by a factor 1 + 10^-12, which also
// covers the double roundings of the bounds themselves.
#include "accurate/fast_stage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "accurate/accurate_discrete.h"
#include "x87/instructions.h"

namespace kalmira::accurate {

namespace {

using bounded::quad;
using bounded::Value;

constexpr double kU = 0x1p-64;
constexpr double kUPrime = 0x1.0000000000001p-64;
constexpr double kSlack = 1 + 1e-12;

// ---------------------------------------------------------------------------
// 1. The setting and powers.

// Precision control 64 bits and rounding to nearest: what every bound here
// assumes. The run establishes it; a caller with another setting gets
// nothing from this stage.
bool ExtendedRoundsToNearest()
{
    return (ControlWord() & 0x0F00) == 0x0300;
}

// Parameters far below 1 would take ratios and products near the bottom of
// the range, where a rounding is no longer relative.
constexpr extended kSmallestParameter = 0x1p-16000L;

// x = f 2^e with f in [1/2, 1), exactly (frexp only moves the exponent).
struct Scaled {
    extended f;
    std::int64_t e;
};
Scaled Split(extended x)
{
    int e = 0;
    const extended f = std::frexp(x, &e);
    return {f, e};
}

// x^m (x normal, m >= 0) by the binary method, every factor kept in
// [1/2, 1) by an exact split: each product of two such factors lies in
// [1/4, 1), normal. The squarings and products round: the square X_j =
// X_(j-1)^2 carries its rounding and twice each earlier one, 2^j - 1 in
// all, and the result the sum over m's bits of those plus one for each
// product after the first: m - 1 for m >= 1 (0 for m <= 1), so
// |ln(result / x^m)| <= (m - 1) u'.
Scaled Power(extended x, std::int64_t m)
{
    Scaled base = Split(x), result{1.0L, 0};
    bool first = true;
    while (m > 0) {
        if (m & 1) {
            if (first) {
                result = base;
                first = false;
            } else {
                const Scaled r = Split(result.f * base.f);
                result = {r.f, result.e + base.e + r.e};
            }
        }
        m >>= 1;
        if (m > 0) {
            const Scaled b = Split(base.f * base.f);
            base = {b.f, 2 * base.e + b.e};
        }
    }
    return result;
}

// 1 - p = qHigh + qLow exactly (Dekker's sum of 1 and -p, |1| >= |p|, both
// roundings exact by his theorem); d = qLow / qHigh, |d| <= 2^-64 (qLow is at
// most half a unit of qHigh's last place; where qHigh < 1/2, 1 - p is exact
// and qLow 0).
struct OneMinusP {
    extended high;
    extended low;
    double d;  // |qLow / qHigh| rounded up
};
OneMinusP Complement(extended p)
{
    const extended high = 1.0L - p;
    const extended low = (1.0L - high) - p;
    const double d = std::fabs(static_cast<double>(low / high)) * (1 + 1e-15);
    return {high, low, d};
}

// (qHigh + qLow)^m / qHigh^m = (1 + d)^m for m <= 2^20 (the product path's
// limit): 1 + m d rounded. The exact factor is e^y, y = m ln(1 + d), with
// |y - m d| <= m d^2 and |e^y - 1 - y| <= y^2 for |y| <= 2^-40: it lies within
// 2 (m d)^2 <= 2^-87 of 1 + m d. The quotient qLow / qHigh and the product by
// m round (relative error 2u of m d, below 2^-106 absolutely) and so does the
// sum (u): the factor is within 1.01 u of (1 + d)^m, relatively.
extended CorrectionFactor(const OneMinusP& q, std::int64_t m)
{
    return 1.0L + static_cast<extended>(m) * (q.low / q.high);
}

// C(a, b) for 0 <= b <= a < 2^31 with the reduced b' = min(b, a - b) <= 512:
// a (a - 1) ... (a - b' + 1) and 1 * 2 * ... * b' as two products (each at
// least 1 and below 2^(31 * 512) = 2^15872: normal; the integers exact), and
// their quotient, split exactly: (b' - 1) + (b' - 1) + 1 roundings for
// b' >= 1, none for b' = 0.
struct Coefficient {
    Scaled value;
    double roundings;
};
constexpr std::int64_t kLongestProduct = 512;
Coefficient Choose(std::int64_t a, std::int64_t b)
{
    const std::int64_t reduced = std::min(b, a - b);
    extended numerator = 1.0L, denominator = 1.0L;
    for (std::int64_t j = 0; j < reduced; ++j) {
        numerator = numerator * static_cast<extended>(a - j);
        denominator = denominator * static_cast<extended>(j + 1);
    }
    return {Split(numerator / denominator), reduced > 0 ? static_cast<double>(2 * reduced - 1) : 0.0};
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. The binomial term as a product.

// C(n, k) by Choose; p^k and qHigh^m by Power: (k - 1)+ and (m - 1)+
// roundings; the correction factor 1.01 u; the three products C P Q F (the
// split parts in [1/2, 1), F within 2^-32 of 1: at least 1/9, normal) three
// more. So
//   |ln(result / x)| <= Lambda = (roundings) u' + 1.01 u (1 + 1.01 u)
// and the relative error is at most e^Lambda - 1. n <= 2^20 keeps the
// powers' error (n - 1) u' below 10^-13.
std::optional<Value> FastBinomialTerm(std::int32_t n, std::int32_t k, extended p)
{
    if (!ExtendedRoundsToNearest()) return std::nullopt;
    if (!(p >= kSmallestParameter && p < 1.0L) || k < 0 || k > n) return std::nullopt;
    const std::int64_t m = std::int64_t{n} - k;
    if (std::min<std::int64_t>(k, m) > kLongestProduct || n > (1 << 20)) return std::nullopt;
    const Coefficient C = Choose(n, k);
    const OneMinusP q = Complement(p);
    const Scaled P = Power(p, k), Q = Power(q.high, m);
    const extended F = CorrectionFactor(q, m);
    const extended product = ((C.value.f * P.f) * Q.f) * F;
    const double roundings = C.roundings + static_cast<double>(std::max<std::int64_t>(k - 1, 0)) +
                             static_cast<double>(std::max<std::int64_t>(m - 1, 0)) + 3;
    const double lambda = roundings * kUPrime + 1.01 * kU * (1 + 1.01 * kU);
    return Value{bounded::Normalized(static_cast<quad>(product), C.value.e + P.e + Q.e),
                 std::expm1(lambda) * kSlack};
}

// ---------------------------------------------------------------------------
// 3. The binomial sum.

namespace {

// The walk t_0 = 1, t_(j+1) = t_j r_j by the ratios the caller gives, each
// within ratioRel of the exact ratio, which fall monotonically along the way
// (away from the mode of a log-concave distribution). Returns the sum of the
// t_j and its relative error against the exact sum of the exact t_j to the
// end of the support, or nothing where the walk runs longer than kMaxSteps.
//
// The bound, in plain words:
//  - Term j is j products by rounded ratios, each rounding once more: it is
//    within (1 + ratioRel)^j (1 + u)^j - 1 <= j e (1 + j e) of exact, e =
//    ratioRel + u; with j e <= 10^8 * 6u < 4 * 10^-11 that is at most
//    1.0001 j e of the computed term. Summed over the terms: at most
//    1.0001 e W, W = sum of j t_j, which the walk adds up as it goes
//    (rounded: W within gamma_(2j) of exact, covered by 1.0003 / 1.0001).
//  - The terms are added by Knuth's TwoSum, the rounding errors gathered in
//    a second sum and added at the end (Ogita, Rump and Oishi's Sum2): the
//    result is within u |S| + gamma_(J)^2 S of the sum S of the computed
//    terms (all positive; no underflow: every term is normal, see below).
//  - The walk stops at a ratio r (computed) below 1 - 2^-20 where the rest,
//    at most t_J r / (1 - r) for the exact t_J and r (every later ratio is
//    at most r), is below 2^-72 of the sum: the computed rest R (three
//    roundings) with the term's and the ratio's own errors (below 10^-10
//    of it, since 1 - r >= 2^-20 keeps the ratio's error 2^20 ratioRel <
//    10^-12 against 1 - r) is covered by counting 2 R.
//  - Relative to the exact sum, which is at least S less the terms' error:
//    rel = ((u + gamma^2)(1 + 2u) + 1.0003 e W / s + 2 R / s) /
//          (1 - u - gamma^2 - 1.0003 e W / s), s the computed sum.
//    (A rest below the double range counts as 0 there: it is below 10^-300
//    of the sum, far inside the 10^-12 of u the final slack adds.)
// A term is only formed when it is above 2^-72 * 2^-20 of the sum (a smaller
// one stops the walk first), and the ratios are normal (the caller's
// parameters keep them between 2^-16031 and 2^16031), so nothing leaves the
// normal range.
struct FastWalk {
    extended sum;
    double rel;
};

constexpr std::int64_t kMaxSteps = 100'000'000;
constexpr extended kRestTolerance = 0x1p-72L;
constexpr extended kStopRatioBelow = 1.0L - 0x1p-20L;

template <class Ratio>
std::optional<FastWalk> Walk(std::int64_t i, std::int64_t end, int step, double ratioRel, const Ratio& ratio)
{
    extended t = 1.0L, s = 1.0L, errors = 0.0L, weighted = 0.0L, rest = 0.0L;
    std::int64_t j = 0;
    while (i != end) {
        const extended r = ratio(i);
        if (r < kStopRatioBelow) {
            const extended next = t * r, left = 1.0L - r;
            if (next <= kRestTolerance * s * left) {
                rest = next / left;
                break;
            }
        }
        t = t * r;
        ++j;
        // TwoSum(s, t): the new sum and its exact rounding error.
        const extended sum = s + t;
        const extended back = sum - s;
        errors = errors + ((s - (sum - back)) + (t - back));
        s = sum;
        weighted = weighted + static_cast<extended>(j) * t;
        i += step;
        if (j > kMaxSteps) return std::nullopt;
    }
    const extended total = s + errors;
    const double J = static_cast<double>(j);
    const double gamma = J * kU / (1 - J * kU);
    const double e = ratioRel + kU;
    const double sd = static_cast<double>(total);
    const double termPart = 1.0003 * e * static_cast<double>(weighted) / sd;
    const double restPart = 2 * static_cast<double>(rest) / sd;
    const double summed = (kU + gamma * gamma) * (1 + 2 * kU);
    const double rel = (summed + termPart + restPart) / (1 - kU - gamma * gamma - termPart) * kSlack;
    return FastWalk{total, rel};
}

// The start term: the product (2.) where it is short, else the wide stage's
// term (its cost does not grow with n either).
Value StartTerm(std::int32_t n, std::int32_t k, extended p)
{
    if (const auto t = FastBinomialTerm(n, k, p)) return *t;
    return BinomialTerm(n, k, p);
}

Value Times(const Value& term, const FastWalk& walk)
{
    return bounded::Mul(term, {bounded::Normalized(static_cast<quad>(walk.sum), 0), walk.rel});
}

}  // namespace

// Down from k while the terms grow towards k (k below the mode), else 1
// minus the terms from k + 1 up, as the wide stage does. The ratios:
//   down: t(i - 1) / t(i) = i c / (n - i + 1), c = (1 - p) / p;
//   up:   t(i + 1) / t(i) = (n - i) rho / (i + 1), rho = p / (1 - p);
// c = qHigh / p and rho = p / qHigh rounded, against the exact (qHigh +
// qLow) / p and p / (qHigh + qLow): within u + 1.0001 d; the product by the
// exact integer and the quotient by the other two more roundings. So each
// ratio is within ratioRel = 3.0001 u + 1.0001 d. With p >= 2^-16000 and
// p < 1 (so 1 - p >= 2^-64) the ratios lie between 2^-16031 and 2^16031.
std::optional<Value> FastBinomialSum(std::int32_t n, std::int32_t k, extended p)
{
    if (!ExtendedRoundsToNearest()) return std::nullopt;
    if (!(p >= kSmallestParameter && p < 1.0L) || k <= 0 || k >= n) return std::nullopt;
    const OneMinusP q = Complement(p);
    const double ratioRel = 3.0001 * kU + 1.0001 * q.d;
    const std::int64_t nn = n;
    if (static_cast<extended>(k) * q.high < static_cast<extended>(nn - k + 1) * p) {
        const extended c = q.high / p;
        const auto walk = Walk(k, 0, -1, ratioRel, [&](std::int64_t i) {
            return static_cast<extended>(i) * c / static_cast<extended>(nn - i + 1);
        });
        if (!walk) return std::nullopt;
        return Times(StartTerm(n, k, p), *walk);
    }
    const extended rho = p / q.high;
    const auto walk = Walk(std::int64_t{k} + 1, nn, 1, ratioRel, [&](std::int64_t i) {
        return static_cast<extended>(nn - i) * rho / static_cast<extended>(i + 1);
    });
    if (!walk) return std::nullopt;
    return bounded::OneMinus(Times(StartTerm(n, k + 1, p), *walk));
}

// ---------------------------------------------------------------------------
// 4. The hypergeometric term and sum.

namespace {

struct HypSupport {
    std::int64_t low, high;
};
HypSupport Support(std::int64_t n, std::int64_t NGr, std::int64_t M)
{
    return {std::max<std::int64_t>(0, n - (NGr - M)), std::min(n, M)};
}

bool ShortProduct(std::int64_t a, std::int64_t b)
{
    return std::min(b, a - b) <= kLongestProduct;
}

}  // namespace

// C(M, k) C(NGr - M, n - k) / C(NGr, n): the three coefficients by Choose,
// their split parts multiplied and divided (the parts in [1/2, 1): the
// result lies in [1/4, 2), normal) with two more roundings:
// |ln(result / x)| <= (R1 + R2 + R3 + 2) u'.
std::optional<Value> FastHypergeometricTerm(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    if (!ExtendedRoundsToNearest()) return std::nullopt;
    const HypSupport s = Support(n, NGr, M);
    if (k < s.low || k > s.high) return std::nullopt;
    const std::int64_t rest = std::int64_t{NGr} - M;
    if (!ShortProduct(M, k) || !ShortProduct(rest, std::int64_t{n} - k) || !ShortProduct(NGr, n))
        return std::nullopt;
    const Coefficient a = Choose(M, k), b = Choose(rest, std::int64_t{n} - k), c = Choose(NGr, n);
    const extended v = (a.value.f * b.value.f) / c.value.f;
    const double lambda = (a.roundings + b.roundings + c.roundings + 2) * kUPrime;
    return Value{bounded::Normalized(static_cast<quad>(v), a.value.e + b.value.e - c.value.e),
                 std::expm1(lambda) * kSlack};
}

// As the wide stage: down from k where the terms fall that way, else 1
// minus the terms from k + 1 up. Each ratio is a quotient of two products
// of integers below 2^31, exact in extended (below 2^62): within u. They
// lie between 2^-62 and 2^62.
std::optional<Value> FastHypergeometricSum(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    if (!ExtendedRoundsToNearest()) return std::nullopt;
    const HypSupport s = Support(n, NGr, M);
    if (k <= s.low || k >= s.high) return std::nullopt;
    const std::int64_t rest = std::int64_t{NGr} - M - n;
    const auto up = [&](std::int64_t i) {
        return static_cast<extended>((M - i) * (n - i)) / static_cast<extended>((i + 1) * (rest + i + 1));
    };
    const auto down = [&](std::int64_t i) {
        return static_cast<extended>(i * (rest + i)) / static_cast<extended>((M - i + 1) * (n - i + 1));
    };
    const auto start = [&](std::int64_t i) {
        const auto j = static_cast<std::int32_t>(i);
        if (const auto t = FastHypergeometricTerm(n, NGr, M, j)) return *t;
        return HypergeometricTerm(n, NGr, M, j);
    };
    if (down(k) < 1.0L) {
        const auto walk = Walk(k, s.low, -1, kU, down);
        if (!walk) return std::nullopt;
        return Times(start(k), *walk);
    }
    const auto walk = Walk(std::int64_t{k} + 1, s.high, 1, kU, up);
    if (!walk) return std::nullopt;
    return bounded::OneMinus(Times(start(std::int64_t{k} + 1), *walk));
}

// ---------------------------------------------------------------------------
// 5. The geometric term and sum.

// p qHigh^(k - 1) F: the power's (k - 2)+ roundings, F's 1.01 u and two
// products (p >= 2^-16000 times parts in [1/2, 1) stays normal). k <= 2^20
// keeps F's derivation and the power's error below 10^-13.
std::optional<Value> FastGeometricTerm(std::int32_t k, extended p)
{
    if (!ExtendedRoundsToNearest()) return std::nullopt;
    if (!(p >= kSmallestParameter && p < 1.0L) || k < 1 || k > (1 << 20)) return std::nullopt;
    const std::int64_t m = std::int64_t{k} - 1;
    const OneMinusP q = Complement(p);
    const Scaled Q = Power(q.high, m);
    const extended v = (p * Q.f) * CorrectionFactor(q, m);
    const double lambda =
        (static_cast<double>(std::max<std::int64_t>(m - 1, 0)) + 2) * kUPrime + 1.01 * kU * (1 + 1.01 * kU);
    return Value{bounded::Normalized(static_cast<quad>(v), Q.e), std::expm1(lambda) * kSlack};
}

// 1 - (1 - p)^k: the power as in the term ((k - 1)+ roundings, F, one
// product), then 1 minus it by the wide stage's OneMinus (its bound grows by
// (1 - p)^k / (1 - (1 - p)^k) where they cancel: where k p is so small that
// it exceeds 10^-6, nothing, and the wide stage's series takes over).
std::optional<Value> FastGeometricSum(std::int32_t k, extended p)
{
    if (!ExtendedRoundsToNearest()) return std::nullopt;
    if (!(p >= kSmallestParameter && p < 1.0L) || k < 1 || k > (1 << 20)) return std::nullopt;
    const OneMinusP q = Complement(p);
    const Scaled Q = Power(q.high, k);
    const extended v = Q.f * CorrectionFactor(q, k);
    const double lambda = (static_cast<double>(k - 1) + 1) * kUPrime + 1.01 * kU * (1 + 1.01 * kU);
    const Value sum =
        bounded::OneMinus({bounded::Normalized(static_cast<quad>(v), Q.e), std::expm1(lambda) * kSlack});
    if (!(sum.relError < 1e-6)) return std::nullopt;
    return sum;
}

// ---------------------------------------------------------------------------
// 6. The Poisson sum.

// As the wide stage: down from k where k < mu (ratio t(i - 1) / t(i) =
// i / mu), else 1 minus the terms from k + 1 up (mu / (i + 1)); each ratio
// one rounded quotient of exact numbers, within u, between 2^-71 and 2^16031
// for mu in [2^-16000, 2^40]. The start term is the wide stage's: its
// exponential has no fast counterpart here.
std::optional<Value> FastPoissonSum(std::int32_t k, extended mu)
{
    if (!ExtendedRoundsToNearest()) return std::nullopt;
    if (!(mu >= kSmallestParameter && mu <= 0x1p40L) || k < 1) return std::nullopt;
    if (static_cast<extended>(k) < mu) {
        const auto walk = Walk(k, 0, -1, kU, [&](std::int64_t i) { return static_cast<extended>(i) / mu; });
        if (!walk) return std::nullopt;
        return Times(PoissonTerm(k, mu), *walk);
    }
    const auto walk = Walk(std::int64_t{k} + 1, std::numeric_limits<std::int64_t>::max(), 1, kU,
                           [&](std::int64_t i) { return mu / static_cast<extended>(i + 1); });
    if (!walk) return std::nullopt;
    return bounded::OneMinus(Times(PoissonTerm(k + 1, mu), *walk));
}

}  // namespace kalmira::accurate
