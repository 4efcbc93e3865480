// SPDX-License-Identifier: GPL-3.0-or-later
// The accurate evaluator; the header lists the parts in order.
//
// Error bounds. u = 2^-113: every +, -, *, / of two __float128 values is
// correctly rounded (libgcc soft-fp), so its result is the exact one times
// (1 + d) with |d| <= u (no overflow occurs, and results below the normal
// range occur only where said). Bounds are carried in double and made larger
// than the derivation asks (factors noted), which also covers the double
// roundings of the bounds themselves (relative 2^-53 each, a few hundred at
// most). A logarithm-domain quantity carries an absolute bound, a value a
// relative one.
#include "accurate/accurate_discrete.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "accurate/wide_arithmetic.h"

namespace kalmira::accurate {

namespace {

using namespace wide_arithmetic;

// ---------------------------------------------------------------------------
// 1. The wide arithmetic.

Wide Normalized(quad x, std::int64_t e)
{
    if (x == 0) return {};
    std::int64_t shift = 0;
    const quad m = Frexp(x, shift);
    return {m, e + shift};
}

const Wide kOne = {quad(0.5), 1};

// A value far below every text but "0": at most 2^(-2^46) (see Value).
Value Negligible()
{
    return {{quad(0.5), -(std::int64_t{1} << 46)}, 1.0};
}
Value Exact(const Wide& w)
{
    return {w, 0.0};
}
Value Unusable()
{
    return {kOne, kInf};
}

// ln 2 = kLn2Hi + kLn2Lo + d, kLn2Hi with 64 significant bits (so e kLn2Hi is
// exact for |e| < 2^49), |kLn2Lo| < 2^-65 rounded to 64 bits: |d| < 2^-129.
const quad kLn2Hi = 0xb.17217f7d1cf79acp-4L;
const quad kLn2Lo = -0xd.871319ff0342543p-70L;
// ln sqrt(2 pi), within 2^-113 relative (hi + lo rounded once).
const quad kLnSqrtTwoPi =
    static_cast<quad>(0xe.b3f8e4325f5a535p-4L) + static_cast<quad>(-0xd.686dffd77cdbfb8p-69L);
const quad kSqrtHalf = 0.7071067811865475244L;
const quad kInvLn2 = 1.4426950408889634074L;  // only picks the reduction's k

// ---------------------------------------------------------------------------
// 2. Logarithms and exponentials.

// A logarithm-domain quantity and a bound on its absolute error.
struct Q {
    quad v;
    double e;
};

Q Add(Q a, Q b)
{
    const quad v = a.v + b.v;
    return {v, a.e + b.e + kU * Mag(v)};
}
Q Sub(Q a, Q b)
{
    return Add(a, {-b.v, b.e});
}
// c a for an exact c (a count).
Q Times(std::int64_t c, Q a)
{
    const quad v = static_cast<quad>(c) * a.v;
    return {v, std::fabs(static_cast<double>(c)) * a.e + kU * Mag(v)};
}

// 2 atanh(s) = 2 s (1 + s^2/3 + ... + s^44/45) for |s| <= 0.1716. The series
// left out is below s^46 / 47 / (1 - s^2) < 10^-37 of the sum. Horner from
// the top with positive coefficients 1/(2j + 1) (each rounded) and z = s^2
// (relative error 3u): each level adds at most 3u relatively, the higher
// powers' errors count at most 0.03 of the sum, so the sum is within 70u; the
// product 2 s * sum adds u and s's own error (2u, from its quotient) 2u:
// relative error below 74u, taken as 96u.
constexpr double kTwoAtanhRel = 96 * kU;
quad TwoAtanh(quad s)
{
    const quad z = s * s;
    quad a = quad(1) / quad(45);
    for (int j = 21; j >= 0; --j) a = quad(1) / quad(2 * j + 1) + z * a;
    return (s + s) * a;
}

// ln x for x > 0 (exact input): x = m 2^e, m in [sqrt(1/2), sqrt(2)),
// ln x = e ln 2 + 2 atanh((m - 1) / (m + 1)). m - 1 is exact, the quotient
// within 2u + u^2; |2 atanh| <= 0.347, error below 96u * 0.347 < 34u. e kLn2Hi
// is exact, e kLn2Lo within u |e| 2^-65 + |e| 2^-129, the two sums u |.|
// each: bound 2u (34 + |ln x|) + |e| 2^-126, twice what the steps give.
Q Ln(quad x)
{
    std::int64_t e = 0;
    quad m = Frexp(x, e);
    if (m < kSqrtHalf) {
        m = m + m;
        e -= 1;
    }
    const quad t = TwoAtanh((m - 1) / (m + 1));
    const quad eq = static_cast<quad>(e);
    const quad v = eq * kLn2Hi + (eq * kLn2Lo + t);
    const double ae = std::fabs(static_cast<double>(e));
    return {v, 2 * kU * (34 + Mag(v)) + ae * 0x1p-126};
}

// ln(1 - p) for 0 <= p < 1 (exact input). Below 1/4 as 2 atanh(-p / (2 - p))
// (|s| < 0.143; the quotient within 2u, so relative error below 96u); from
// 1/4 on, 1 - p is exact (p's bits lie between 2^-2 and 2^-66) and Ln applies.
// `rel` is a relative bound where one is known (else negative).
struct Ln1mResult {
    Q q;
    double rel;
};
Ln1mResult Ln1m(quad p)
{
    if (p == 0) return {{0, 0.0}, 0.0};
    if (p < quad(0.25)) {
        const quad v = TwoAtanh(-p / (2 - p));
        // The absolute bound never under 10^-300 (Mag underflows for tiny v).
        return {{v, kTwoAtanhRel * Mag(v) + 1e-300}, kTwoAtanhRel};
    }
    const Q l = Ln(1 - p);
    return {l, l.e / Mag(l.v)};  // |ln(1 - p)| >= ln(4/3) here
}

// e^L for L known within L.e: L = k ln 2 + r, |r| <= 0.35 + tiny; r is
// L - k kLn2Hi (exact: both multiples of 2^-113 * 2^exponent(L) or of
// 2^-64, difference below 1) minus k kLn2Lo (rounded: u |k| 2^-65, plus
// |k| 2^-129 from kLn2Lo, plus u for the subtraction). e^r = P(r/256)^256,
// P the Taylor polynomial of degree 12 (left out: below 10^-46), by Horner
// with rounded 1/j!: within 30u; eight squarings double that and add u each:
// within 256 * 30u + 255u < 8192u. Relative error of the result:
// expm1(L.e + error of r) (1 + 8192u) + 8192u.
Value ExpOf(Q L)
{
    if (!(L.e < 1.0) || !(Abs(L.v) < quad(0x1p60))) return Unusable();
    if (L.v < -quad(0x1p46)) return Negligible();  // e^(L + 1) < 2^(-2^46)
    if (L.v > quad(0x1p46)) return Unusable();
    const quad t = L.v * kInvLn2;
    const std::int64_t k = static_cast<std::int64_t>(t < 0 ? t - quad(0.5) : t + quad(0.5));
    const quad kq = static_cast<quad>(k);
    const quad r = (L.v - kq * kLn2Hi) - kq * kLn2Lo;
    const double rErr = kU * (Mag(kq) * 0x1p-65 + 1.0) + std::fabs(static_cast<double>(k)) * 0x1p-128;
    const quad y = r * Pow2(-8);
    quad inverseFactorial[13];
    inverseFactorial[0] = 1;
    for (int j = 1; j <= 12; ++j) inverseFactorial[j] = inverseFactorial[j - 1] / quad(j);
    quad p = inverseFactorial[12];
    for (int j = 11; j >= 0; --j) p = p * y + inverseFactorial[j];
    for (int i = 0; i < 8; ++i) p = p * p;
    const double rel = std::expm1(L.e + rErr) * (1 + 8192 * kU) * (1 + 1e-12) + 8192 * kU;
    return {Normalized(p, k), rel};
}

// ---------------------------------------------------------------------------
// 3. ln m!.

// Below 64 the product 2 * 3 * ... * m (at most m roundings) and its
// logarithm. From 64 on Stirling's series, ln m! = (m + 1/2) ln m - m +
// ln sqrt(2 pi) + sum_{j=1}^{8} B_2j / (2j (2j - 1) m^(2j - 1)); the series is
// alternating in sign with the error below the first term left out,
// B_18 / (18 * 17 m^17) < 0.18 / m^17 (< 4E-32 at m = 64). Its terms as
// rounded quotients, Horner in 1/m^2: within 20u of a sum below 0.0014. The
// product (m + 1/2) ln m carries (m + 1/2) times Ln's bound and u of itself;
// the three sums u of their results. Bound: (m + 1/2) Ln.e + u (3 |a| + 2 |v|
// + 4) + 0.18 / m^17.
Q LnFactorial(std::int64_t m)
{
    if (m < 2) return {0, 0.0};
    if (m < 64) {
        quad f = 1;
        for (std::int64_t i = 2; i <= m; ++i) f *= static_cast<quad>(i);
        Q l = Ln(f);
        l.e += 2 * static_cast<double>(m) * kU;
        return l;
    }
    static const quad kStirling[8] = {
        quad(1) / quad(12),   quad(-1) / quad(360),      quad(1) / quad(1260), quad(-1) / quad(1680),
        quad(1) / quad(1188), quad(-691) / quad(360360), quad(1) / quad(156),  quad(-3617) / quad(122400)};
    const quad mq = static_cast<quad>(m);
    const Q lm = Ln(mq);
    const quad a = (mq + quad(0.5)) * lm.v;
    const quad w = quad(1) / mq;
    const quad w2 = w * w;
    quad s = kStirling[7];
    for (int j = 6; j >= 0; --j) s = kStirling[j] + w2 * s;
    s *= w;
    const quad v = ((a - mq) + kLnSqrtTwoPi) + s;
    const double md = static_cast<double>(m);
    const double err = (md + 0.5) * lm.e + kU * (3 * Mag(a) + 2 * Mag(v) + 4) + 0.18 * std::pow(1.0 / md, 17);
    return {v, err};
}

// ln C(a, b), 0 <= b <= a.
Q LnChoose(std::int64_t a, std::int64_t b)
{
    return Sub(Sub(LnFactorial(a), LnFactorial(b)), LnFactorial(a - b));
}

// ---------------------------------------------------------------------------
// 4. Terms, by their logarithms.

Value BinomialTermWide(std::int64_t n, std::int64_t k, quad p)
{
    if (k < 0 || k > n) return Exact({});
    if (p == 0) return Exact(k == 0 ? kOne : Wide{});
    if (p == 1) return Exact(k == n ? kOne : Wide{});
    Q L = LnChoose(n, k);
    if (k > 0) L = Add(L, Times(k, Ln(p)));
    if (n - k > 0) L = Add(L, Times(n - k, Ln1m(p).q));
    return ExpOf(L);
}

// mu < 2^50 (larger means are Negligible for every k < 2^32: k ln mu - mu
// < 2^32 * 35 - 2^50 < -2^49).
Value PoissonTermWide(std::int64_t k, quad mu)
{
    if (k < 0) return Exact({});
    if (mu == 0) return Exact(k == 0 ? kOne : Wide{});
    if (!(mu < quad(0x1p50))) return Negligible();
    Q L = {-mu, 0.0};
    if (k > 0) L = Add(L, Times(k, Ln(mu)));
    return ExpOf(Sub(L, LnFactorial(k)));
}

struct HypSupport {
    std::int64_t low, high;
};
HypSupport Support(std::int64_t n, std::int64_t NGr, std::int64_t M)
{
    return {std::max<std::int64_t>(0, n - (NGr - M)), std::min(n, M)};
}

Value HypergeometricTermWide(std::int64_t n, std::int64_t NGr, std::int64_t M, std::int64_t k)
{
    const HypSupport s = Support(n, NGr, M);
    if (k < s.low || k > s.high) return Exact({});
    return ExpOf(Sub(Add(LnChoose(M, k), LnChoose(NGr - M, n - k)), LnChoose(NGr, n)));
}

// ---------------------------------------------------------------------------
// 5. Sums.

// start * tail.sum.
Value Scaled(const Value& start, const Walk& tail)
{
    if (start.value.m == 0) return start;
    const Wide w = Normalized(start.value.m * tail.sum, start.value.e);
    const double a = start.relError, b = tail.rel;
    return {w, (a + b + a * b + kU) * (1 + 1e-12)};
}

// The value as a quad, or 0 where it lies below 2^-16300 (then `below` is set
// to a bound of it as a double, 0).
quad ToQuad(const Wide& w)
{
    if (w.m == 0 || w.e < -16300) return 0;
    return w.m * Pow2(static_cast<int>(w.e));
}

// 1 - U for a value U below 1: within (U / (1 - U)) U.rel + u. A U below
// 2^-16300 leaves 1 with a relative error of at most 2^-16299 * 2 (taken as
// 10^-300).
Value OneMinus(const Value& upper)
{
    if (!(upper.relError < 1.0) && upper.value.e > -(std::int64_t{1} << 40)) return Unusable();
    const quad uq = ToQuad(upper.value);
    if (uq == 0) return {kOne, 1e-300};
    const quad s = 1 - uq;
    if (!(s > 0)) return Unusable();
    const double rel = (Mag(uq / s) * upper.relError + kU) * (1 + 1e-12);
    return {Normalized(s, 0), rel};
}

}  // namespace

// ---------------------------------------------------------------------------
// The entries.

Value BinomialTerm(std::int32_t n, std::int32_t k, extended p)
{
    return BinomialTermWide(n, k, static_cast<quad>(p));
}

Value BinomialSum(std::int32_t n, std::int32_t k, extended p)
{
    if (k < 0) return Exact({});
    if (k >= n || p == 0) return Exact(kOne);
    if (p == 1) return Exact({});
    const quad pq = p;
    // 1 - p within u; the ratio's constant within 3u, each ratio within 5u.
    const quad q = 1 - pq;
    if (k == 0) return BinomialTermWide(n, 0, pq);
    // Down from k while t(k - 1) / t(k) = k q / ((n - k + 1) p) < 1 (k below
    // the mode); otherwise 1 minus the terms from k + 1 up.
    if (static_cast<quad>(k) * q < static_cast<quad>(n - k + 1) * pq) {
        const quad sigma = q / pq;
        const Walk tail = SumOutward(k, 0, -1, 5 * kU, [&](std::int64_t i) {
            return static_cast<quad>(i) * sigma / static_cast<quad>(std::int64_t{n} - i + 1);
        });
        return Scaled(BinomialTermWide(n, k, pq), tail);
    }
    const quad rho = pq / q;
    const Walk tail = SumOutward(std::int64_t{k} + 1, n, 1, 5 * kU, [&](std::int64_t i) {
        return static_cast<quad>(std::int64_t{n} - i) * rho / static_cast<quad>(i + 1);
    });
    return OneMinus(Scaled(BinomialTermWide(n, std::int64_t{k} + 1, pq), tail));
}

Value HypergeometricTerm(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    return HypergeometricTermWide(n, NGr, M, k);
}

Value HypergeometricSum(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    const HypSupport s = Support(n, NGr, M);
    if (k < s.low) return Exact({});
    if (k >= s.high) return Exact(kOne);
    if (k == s.low) return HypergeometricTermWide(n, NGr, M, k);
    const std::int64_t rest = std::int64_t{NGr} - M - n;  // NGr - M - n
    // The ratios' integer products are exact (below 2^63 < 2^113); one
    // rounded quotient each.
    const auto up = [&](std::int64_t i) {
        return static_cast<quad>((M - i) * (n - i)) / static_cast<quad>((i + 1) * (rest + i + 1));
    };
    const auto down = [&](std::int64_t i) {
        return static_cast<quad>(i * (rest + i)) / static_cast<quad>((M - i + 1) * (n - i + 1));
    };
    if (down(k) < 1) {
        const Walk tail = SumOutward(k, s.low, -1, kU, down);
        return Scaled(HypergeometricTermWide(n, NGr, M, k), tail);
    }
    const Walk tail = SumOutward(std::int64_t{k} + 1, s.high, 1, kU, up);
    return OneMinus(Scaled(HypergeometricTermWide(n, NGr, M, std::int64_t{k} + 1), tail));
}

Value PoissonTerm(std::int32_t k, extended mu)
{
    return PoissonTermWide(k, static_cast<quad>(mu));
}

Value PoissonSum(std::int32_t k, extended mu)
{
    if (k < 0) return Exact({});
    const quad m = mu;
    if (m == 0) return Exact(kOne);
    // P(X <= k) <= (k + 1) * the largest term, each below 2^(-2^49).
    if (!(m < quad(0x1p50))) return Negligible();
    if (static_cast<quad>(k) < m) {
        const Walk tail = SumOutward(k, 0, -1, kU, [&](std::int64_t i) { return static_cast<quad>(i) / m; });
        return Scaled(PoissonTermWide(k, m), tail);
    }
    const Walk tail = SumOutward(std::int64_t{k} + 1, std::numeric_limits<std::int64_t>::max(), 1, kU,
                                 [&](std::int64_t i) { return m / static_cast<quad>(i + 1); });
    return OneMinus(Scaled(PoissonTermWide(std::int64_t{k} + 1, m), tail));
}

Value GeometricTerm(std::int32_t k, extended p)
{
    if (k <= 0 || p == 0) return Exact({});
    if (p == 1) return Exact(k == 1 ? kOne : Wide{});
    const quad pq = p;
    Q L = Ln(pq);
    if (k > 1) L = Add(L, Times(std::int64_t{k} - 1, Ln1m(pq).q));
    return ExpOf(L);
}

// 1 - (1 - p)^k = -expm1(y), y = k ln(1 - p) <= 0, y within relative ry.
// For y >= -1/2 by the series |y| (1 - |y|/2 (1 - |y|/3 (1 - ...))) to the
// 30th power (left out: below 10^-43); each nesting level stays in [0.7, 1]
// and adds at most 3u: within 96u, taken as 128u. The function's relative
// condition number |y| e^y / (1 - e^y) is at most 1, so y's error adds ry
// (1 + ry). Below -1/2, 1 - e^y with e^y <= 0.61: e^y's relative error times
// e^y / (1 - e^y) < 1.6, plus u.
Value GeometricSum(std::int32_t k, extended p)
{
    if (k <= 0 || p == 0) return Exact({});
    if (p == 1) return Exact(kOne);
    const Ln1mResult l = Ln1m(static_cast<quad>(p));
    const quad y = static_cast<quad>(k) * l.q.v;
    const double ry = l.rel + kU;
    if (y >= quad(-0.5)) {
        const quad a = -y;
        quad h = 1;
        for (int j = 30; j >= 2; --j) h = 1 - a * h / quad(j);
        const quad s = a * h;
        return {Normalized(s, 0), (128 * kU + ry * (1 + ry)) * (1 + 1e-12)};
    }
    const Value e = ExpOf({y, ry * Mag(y)});
    return OneMinus(e);
}

// ---------------------------------------------------------------------------
// Conversions.

extended ToExtended(const Wide& w)
{
    if (w.m == 0 || w.e < -16448) return 0.0L;
    if (w.e > 16384) return std::numeric_limits<extended>::infinity();
    // Normal: exact scaling, one rounding to 64 bits. Below 2^-16382 the
    // second scaling and the conversion round twice (all such texts are "0").
    // In the top binade 2^16384 is beyond the quad: the significand is
    // doubled first, which is exact.
    if (w.e > 16383) return static_cast<extended>(w.m * 2 * Pow2(static_cast<int>(w.e - 1)));
    if (w.e >= -16381) return static_cast<extended>(w.m * Pow2(static_cast<int>(w.e)));
    return static_cast<extended>(w.m * Pow2(-16382) * Pow2(static_cast<int>(w.e + 16382)));
}

namespace {

// value * factor, plus or minus eta, rounded outward to extended (dir = -1
// down, +1 up); factor >= 0, formed in quad by the caller within 2^-112.
extended Outward(const Wide& w, quad factor, double log2Eta, int dir)
{
    // The factor and the quad product each within 2^-112 of exact: pushed
    // outward by 2^-108 relatively; eta, and 2^-16480 for the quad's own
    // subnormal rounding, added outward.
    const quad f = factor * (dir < 0 ? 1 - quad(0x1p-108) : 1 + quad(0x1p-108));
    quad x = 0;
    if (w.m != 0 && f > 0 && w.e >= -16480) {
        x = w.m * f;
        if (w.e < -16382) {
            x *= Pow2(-16382);
            x *= Pow2(static_cast<int>(w.e + 16382));
        } else if (w.e > 16383) {
            return dir < 0 ? LDBL_MAX : std::numeric_limits<extended>::infinity();
        } else {
            x *= Pow2(static_cast<int>(w.e));
        }
    }
    quad eta = Pow2(-16382) * Pow2(-98);  // 2^-16480
    if (log2Eta > -16480)
        eta += Pow2(-16382) * Pow2(std::min(0, static_cast<int>(std::ceil(log2Eta)) + 16382));
    x = dir < 0 ? x - eta : x + eta;
    if (dir < 0 && !(x > 0)) return 0.0L;
    extended r = static_cast<extended>(x);
    if (dir < 0 && static_cast<quad>(r) > x) r = std::nextafter(r, 0.0L);
    if (dir > 0 && static_cast<quad>(r) < x) r = std::nextafter(r, std::numeric_limits<extended>::infinity());
    return r;
}

}  // namespace

extended LowerExtended(const Value& v, double widen, double log2Eta)
{
    if (v.relError >= 1 || widen >= 1) return Outward(v.value, 0, log2Eta, -1);
    return Outward(v.value, (1 - quad(v.relError)) * (1 - quad(widen)), log2Eta, -1);
}

extended UpperExtended(const Value& v, double widen, double log2Eta)
{
    return Outward(v.value, (1 + quad(v.relError)) * (1 + quad(widen)), log2Eta, 1);
}

double LnChooseUpper(std::int64_t a, std::int64_t b)
{
    const Q l = LnChoose(a, b);
    return (static_cast<double>(l.v) + l.e) * (1 + 1e-15) + 1e-300;
}

double Log10Of(const Wide& w)
{
    if (w.m == 0) return -kInf;
    return std::log10(static_cast<double>(w.m)) + static_cast<double>(w.e) * 0.30102999566398119521;
}

}  // namespace kalmira::accurate
