// SPDX-License-Identifier: GPL-3.0-or-later
// The wide arithmetic of the questions; the header lists the parts in order.
//
// Every +, -, *, / of two __float128 values is the exact result times
// (1 + d), |d| <= u = 2^-113, while it stays in the normal range; the code
// keeps it there (values far out carry their own exponent). A value carries a
// relative bound, a quantity that goes into an exponential an absolute one.
#include "questions/wide_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "accurate/wide_arithmetic.h"

namespace kalmira::questions::wide {

namespace {

using namespace accurate::wide_arithmetic;

// Bounds are rounded up by this factor (the double roundings of the bounds).
constexpr double kBoundSlack = 1 + 1e-12;

// 2^e for any e in [-16382 - 16382, 16383], exactly where the result is
// normal (two exact factors).
quad Pow2Wide(std::int64_t e)
{
    if (e >= -16382) return Pow2(static_cast<int>(e));
    return Pow2(-16382) * Pow2(static_cast<int>(std::max<std::int64_t>(e + 16382, -16382)));
}

// Below 2^(-2^46): says nothing more (see accurate::Value).
Value Negligible()
{
    return {{quad(0.5), -(std::int64_t{1} << 46)}, 1.0};
}
Value Unusable()
{
    return {{quad(0.5), 1}, kInf};
}

// ln 2 = kLn2Hi + kLn2Lo + d, kLn2Hi with 64 significant bits (so e kLn2Hi is
// exact for |e| < 2^49), |kLn2Lo| < 2^-65 rounded to 64 bits: |d| < 2^-129.
const quad kLn2Hi = 0xb.17217f7d1cf79acp-4L;
const quad kLn2Lo = -0xd.871319ff0342543p-70L;
const quad kInvLn2 = 1.4426950408889634074L;  // only picks the reduction's k
const quad kSqrtHalf = 0.7071067811865475244L;
// 1 / sqrt(pi) as a 64-bit head and a 64-bit tail (MPFR, 300 bits): their
// quad sum is within 2^-112 relative.
const quad kInvSqrtPi =
    static_cast<quad>(0x9.06eba8214db688dp-4L) + static_cast<quad>(0xe.3a914fed7fd8688p-69L);
constexpr double kConstRel = 0x1p-112;

}  // namespace

// ---------------------------------------------------------------------------
// 1. Values.

Value FromExtended(extended x)
{
    if (x == 0.0L) return Zero();
    int e = 0;
    const extended m = std::frexp(x, &e);  // exact
    return {{static_cast<quad>(m), e}, 0.0};
}

Value FromQuad(quad q)
{
    return {Normalized(q, 0), 0.0};
}

quad ToQuad(const Wide& w)
{
    if (w.m == 0 || w.e < -16400) return 0;
    if (w.e > 16383) return std::numeric_limits<double>::infinity();
    return w.m * Pow2Wide(w.e);
}

double ToDouble(const Wide& w)
{
    if (w.m == 0 || w.e < -1100) return 0.0;
    if (w.e > 1100) return kInf;
    return std::ldexp(static_cast<double>(w.m), static_cast<int>(w.e));
}

Value One()
{
    return {{quad(0.5), 1}, 0.0};
}
Value Zero()
{
    return {{}, 0.0};
}

bool IsNegligible(const Value& v)
{
    return v.relError >= 1.0 && v.value.e <= -(std::int64_t{1} << 40);
}

Wide Normalized(quad x, std::int64_t e)
{
    if (x == 0) return {};
    std::int64_t shift = 0;
    const quad m = Frexp(x, shift);
    return {m, e + shift};
}

int Compare(const Wide& a, const Wide& b)
{
    if (a.m == 0 || b.m == 0) return a.m == 0 ? (b.m == 0 ? 0 : -1) : 1;
    const Wide x = Normalized(a.m, a.e), y = Normalized(b.m, b.e);
    if (x.e != y.e) return x.e < y.e ? -1 : 1;
    return x.m < y.m ? -1 : (x.m > y.m ? 1 : 0);
}

// ---------------------------------------------------------------------------
// 2. Arithmetic of values.

Value Mul(const Value& a, const Value& b)
{
    if ((a.value.m == 0 && a.relError == 0) || (b.value.m == 0 && b.relError == 0)) return Zero();
    const double ra = a.relError, rb = b.relError;
    return {Normalized(a.value.m * b.value.m, a.value.e + b.value.e), (ra + rb + ra * rb + kU) * kBoundSlack};
}

Value Div(const Value& a, const Value& b)
{
    if (b.value.m == 0 || !(b.relError < 1)) return Unusable();
    if (a.value.m == 0 && a.relError == 0) return Zero();
    const double ra = a.relError, rb = b.relError;
    return {Normalized(a.value.m / b.value.m, a.value.e - b.value.e),
            ((ra + rb) / (1 - rb) + kU) * kBoundSlack};
}

Value Add(const Value& a, const Value& b)
{
    if (a.value.m == 0 && a.relError == 0) return b;
    if (b.value.m == 0 && b.relError == 0) return a;
    const Value& big = a.value.e >= b.value.e ? a : b;
    const Value& small = a.value.e >= b.value.e ? b : a;
    const std::int64_t d = big.value.e - small.value.e;
    if (d > 16000)  // the smaller, with its bound, below 2^-15998 of the larger
        return {big.value, (big.relError + 1e-300 * (1 + small.relError)) * kBoundSlack};
    const quad B = small.value.m * Pow2(static_cast<int>(-d));
    const quad m = big.value.m + B;
    // A sum of positive values: |error| <= ra A + rb B + u (A + B).
    const double A = Mag(big.value.m), b2 = Mag(B);
    const double rel = (big.relError * A + small.relError * b2) / (A + b2) + kU;
    return {Normalized(m, big.value.e), rel * kBoundSlack};
}

Value Sub(const Value& a, const Value& b)
{
    if (b.value.m == 0 && b.relError == 0) return a;
    // a - b lies between 0 and a: negligible where a is.
    if (IsNegligible(a)) return a;
    if (a.value.m == 0 || !(a.relError < 1)) return Unusable();
    // A negligible b (below 2^(-2^40), its bound saying nothing more) taken
    // from an a far above it changes a by less than 10^-300 of itself.
    if (IsNegligible(b) && a.value.e > -(std::int64_t{1} << 39))
        return {a.value, (a.relError + 1e-300) * kBoundSlack};
    if (!(b.relError < 1)) return Unusable();
    const std::int64_t d = a.value.e - b.value.e;
    if (d > 16000) return {a.value, (a.relError + 1e-300) * kBoundSlack};
    if (d < -4) return Unusable();
    // b's significand scaled to a's exponent: exact (a power of two).
    const quad B = d >= 0 ? b.value.m * Pow2(static_cast<int>(-d)) : b.value.m * Pow2(static_cast<int>(-d));
    const quad A = a.value.m;
    const quad m = A - B;
    if (!(m > 0)) return Unusable();
    // |error| <= ra A + rb B + u m, against the result m.
    const double rel = (a.relError * Mag(A) + b.relError * Mag(B)) / Mag(m) + kU;
    return {Normalized(m, a.value.e), rel * kBoundSlack};
}

// ---------------------------------------------------------------------------
// 3. e^-y and 1 - e^-y.

// e^L for L <= 0 known within L's absolute bound lErr, as in the discrete
// evaluator: L = k ln 2 + r, |r| <= 0.35 + tiny, r formed within
// u (|k| 2^-65 + 1) + |k| 2^-128; e^r = P(r/256)^256, P the Taylor polynomial
// of degree 12 (left out: below 10^-46) by Horner with rounded 1/j!: within
// 30u; eight squarings double that and add u each: within 8192u. Relative
// error: expm1(lErr + error of r) (1 + 8192u) + 8192u.
Value ExpNeg(quad y, double yErr)
{
    if (!(yErr < 1.0)) return Unusable();
    if (y > quad(0x1p46)) return Negligible();  // e^-(y) < 2^(-2^46)
    const quad L = -y;
    const quad t = L * kInvLn2;
    const std::int64_t k = static_cast<std::int64_t>(t < 0 ? t - quad(0.5) : t + quad(0.5));
    const quad kq = static_cast<quad>(k);
    const quad r = (L - kq * kLn2Hi) - kq * kLn2Lo;
    const double rErr = kU * (Mag(kq) * 0x1p-65 + 1.0) + std::fabs(static_cast<double>(k)) * 0x1p-128;
    const quad z = r * Pow2(-8);
    quad inverseFactorial[13];
    inverseFactorial[0] = 1;
    for (int j = 1; j <= 12; ++j) inverseFactorial[j] = inverseFactorial[j - 1] / quad(j);
    quad p = inverseFactorial[12];
    for (int j = 11; j >= 0; --j) p = p * z + inverseFactorial[j];
    for (int i = 0; i < 8; ++i) p = p * p;
    const double rel = std::expm1(yErr + rErr) * (1 + 8192 * kU) * kBoundSlack + 8192 * kU;
    return {Normalized(p, k), rel};
}

// For y <= 1/2 the series y (1 - y/2 (1 - y/3 (1 - ...))) to the 30th power
// (left out: below 10^-43); each nesting level stays in [0.7, 1] and adds at
// most 3u: within 96u, taken as 128u. The function's relative condition
// number y e^-y / (1 - e^-y) is at most 1, so y's relative error ry adds
// ry (1 + ry). Above 1/2, 1 - e^-y with e^-y <= 0.61 (Sub's bound).
Value OneMinusExpNeg(quad y, double yErr)
{
    if (y == 0 && yErr == 0) return Zero();
    if (!(y > 0)) return Unusable();
    if (y <= quad(0.5)) {
        const double ry = yErr / Mag(y);
        quad h = 1;
        for (int j = 30; j >= 2; --j) h = 1 - y * h / quad(j);
        return {Normalized(y * h, 0), (128 * kU + ry * (1 + ry)) * kBoundSlack};
    }
    return Sub(One(), ExpNeg(y, yErr));
}

Value OneMinusExpNegOf(const Value& y)
{
    if (y.value.m == 0 && y.relError == 0) return Zero();
    if (!(y.relError < 0.5)) return Unusable();
    if (y.value.e < -100) {
        // y (1 - y/2) <= 1 - e^-y <= y, y < 2^-100: the relative distance to
        // y is below 2^(e - 1).
        const double rest =
            std::max(std::ldexp(1.0, static_cast<int>(std::max<std::int64_t>(y.value.e, -1070))), 1e-300);
        return {y.value, (y.relError + rest + y.relError * rest) * kBoundSlack};
    }
    if (y.value.e > 60)  // y > 2^59: e^-y far below 2^(-2^46)
        return {One().value, 1e-300};
    const quad yq = ToQuad(y.value);
    return OneMinusExpNeg(yq, y.relError * Mag(yq) * kBoundSlack);
}

Value ExpNegOf(const Value& y)
{
    if (y.value.m == 0 && y.relError == 0) return One();
    if (!(y.relError < 0.5)) return Unusable();
    if (y.value.e < -100) {
        // 1 - y <= e^-y <= 1, y < 2^-100 (times 1.5 for y's own bound).
        const double rest =
            std::max(std::ldexp(1.5, static_cast<int>(std::max<std::int64_t>(y.value.e, -1070))), 1e-300);
        return {One().value, rest};
    }
    if (y.value.e > 60) return Negligible();
    const quad yq = ToQuad(y.value);
    return ExpNeg(yq, y.relError * Mag(yq) * kBoundSlack);
}

// ---------------------------------------------------------------------------
// 4. ln(1 - q).

namespace {

// 2 atanh(s) = 2 s (1 + s^2/3 + ... + s^44/45) for |s| <= 0.1716 (as in the
// discrete evaluator: relative error below 96u).
quad TwoAtanh(quad s)
{
    const quad z = s * s;
    quad a = quad(1) / quad(45);
    for (int j = 21; j >= 0; --j) a = quad(1) / quad(2 * j + 1) + z * a;
    return (s + s) * a;
}

}  // namespace

quad Ln1m(quad q)
{
    if (q == 0) return 0;
    if (q < quad(0.25)) return TwoAtanh(-q / (2 - q));
    // 1 - q exact (q's bits lie between 2^-2 and 2^-113 for a quad from an
    // extended); ln x = e ln 2 + 2 atanh((m - 1) / (m + 1)).
    std::int64_t e = 0;
    quad m = Frexp(1 - q, e);
    if (m < kSqrtHalf) {
        m = m + m;
        e -= 1;
    }
    const quad t = TwoAtanh((m - 1) / (m + 1));
    const quad eq = static_cast<quad>(e);
    return eq * kLn2Hi + (eq * kLn2Lo + t);
}

// ---------------------------------------------------------------------------
// 5. erf and erfc.

namespace {

// Where erf's series gives way to erfc's continued fraction.
const quad kSeriesBelow = 2;

// erf(t) for 0 < t < 2, t exact: (2/sqrt pi) e^-t^2 S, S = sum of a_n,
// a_0 = t, a_(n+1) = a_n 2t^2 / (2n + 3), all positive. 2t^2 carries 2u; each
// term two roundings more than the one before, so a_n within (4n + 1)u; the
// in-order sum of N + 1 positive terms adds N u. Stopped where the ratios
// have fallen below 1/2 (they fall from there on) and the rest, below
// a r / (1 - r), is under 10^-36 of the sum (counted twice). t^2 within u of
// itself goes into e^-t^2; the constant within 2^-112.
Value ErfSeries(quad t)
{
    const quad twoTT = 2 * (t * t);
    quad a = t, s = t;
    int n = 0;
    double truncation = 0;
    for (;; ++n) {
        const quad r = twoTT / quad(2 * n + 3);
        if (r <= quad(0.5)) {
            const quad rest = a * r / (1 - r);
            if (rest <= quad(1e-36) * s) {
                truncation = 2 * Mag(rest / s);
                break;
            }
        }
        a = a * twoTT / quad(2 * n + 3);
        s += a;
    }
    const double sumRel = ((4.0 * n + 1) * kU + n * kU) * kBoundSlack + truncation;
    const quad tt = t * t;
    const Value e = ExpNeg(tt, kU * Mag(tt));
    const Value series = {Normalized(s, 0), sumRel};
    const Value constant = {Normalized(kInvSqrtPi + kInvSqrtPi, 0), kConstRel};
    return Mul(Mul(constant, e), series);
}

// 1/f of the continued fraction f = t + (1/2)/(t + 1/(t + (3/2)/(t + ...)))
// cut after `depth` levels, evaluated from the bottom. Every quantity is
// positive and each level depends on the one below with a relative
// sensitivity below 1, so the roundings (a quotient and a sum per level, and
// the last reciprocal) add at most (2 depth + 1) u.
quad LaplaceFraction(quad t, int depth)
{
    quad f = t;
    for (int k = depth; k >= 1; --k) f = t + quad(k) / 2 / f;
    return 1 / f;
}

// erfc(t) for t >= 2, t exact: e^-t^2 / sqrt(pi) times Laplace's continued
// fraction, whose convergents (a Stieltjes fraction with positive elements)
// lie alternately above and below its value: the value lies between two
// neighbouring ones. Deepened until they agree to 10^-36 (256 levels at
// t = 2, 64 at t = 5, 32 from t = 10 on).
Value ErfcFraction(quad t)
{
    int depth = 32;
    quad a = 0, b = 0;
    for (;; depth *= 2) {
        a = LaplaceFraction(t, depth);
        b = LaplaceFraction(t, depth + 1);
        if (Abs(a - b) <= quad(1e-36) * a || depth >= (1 << 16)) break;
    }
    // The value lies between the exact convergents, each within (2 depth + 1)u
    // of the computed a and b: |value - a| <= |a - b| + 2 (2 depth + 1)u a,
    // and the quotient below adds u.
    const double fractionRel = Mag((a - b) / a) * kBoundSlack + (4.0 * depth + 8) * kU;
    const quad tt = t * t;
    const Value e = ExpNeg(tt, kU * Mag(tt));
    const Value constant = {Normalized(kInvSqrtPi, 0), kConstRel};
    return Mul(Mul(constant, e), {Normalized(a, 0), fractionRel});
}

// erf's relative condition number t erf'(t) / erf(t) is at most 1 (erf is
// concave on t >= 0); erfc's, t erf'(t) / erfc(t), is below 2t^2 + 2 (by the
// lower bound erfc(t) >= 2 e^-t^2 / (sqrt(pi) (t + sqrt(t^2 + 2)))).
Value WithInputError(Value v, double condition, double tRel)
{
    const double extra = condition * tRel * (1 + 2 * condition * tRel);
    v.relError = (v.relError + extra + v.relError * extra) * kBoundSlack;
    return v;
}

}  // namespace

Value Erf(quad t, double tRel)
{
    if (t == 0) return Zero();
    const Value v = t < kSeriesBelow ? ErfSeries(t) : Sub(One(), ErfcFraction(t));
    return WithInputError(v, 1.0, tRel);
}

Value Erfc(quad t, double tRel)
{
    if (t == 0) return One();
    if (t > quad(0x1p23))  // erfc(t) < e^-(2^46)
        return Negligible();
    const Value v = t < kSeriesBelow ? Sub(One(), ErfSeries(t)) : ErfcFraction(t);
    const double td = Mag(t);
    return WithInputError(v, 2 * td * td + 2, tRel);
}

}  // namespace kalmira::questions::wide
