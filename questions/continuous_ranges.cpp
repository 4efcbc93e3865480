// SPDX-License-Identifier: GPL-3.0-or-later
#include "questions/continuous_ranges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "bounded/error_function.h"
#include "bounded/exponentials.h"
#include "bounded/logarithms.h"
#include "common/run_control.h"
#include "questions/questions.h"

namespace kalmira::questions {

namespace {

using bounded::kU;
using bounded::quad;
using bounded::Value;

using bounded::Abs;
using bounded::kInf;
using bounded::Mag;

// 1 / sqrt 2 and 1 / sqrt(2 pi) as 64-bit heads and tails (MPFR, 300 bits):
// their quad sums are within 2^-112 relative.
const quad kInvSqrt2 =
    static_cast<quad>(0xb.504f333f9de6484p-4L) + static_cast<quad>(0xb.2fb1366ea957d3ep-69L);
const quad kInvSqrtTwoPi =
    static_cast<quad>(0xc.c42299ea1b28468p-5L) + static_cast<quad>(0xf.cb3c500bab8e2ffp-70L);
constexpr double kConstRel = 0x1p-112;

// From |z| = 2^24 on, every tail is below e^(-2^47) and every erf within it
// of 1: z is held there, which changes no value by more than that.
const quad kFarOut = 0x1p24;

Value Half(Value v)
{
    if (v.value.m != 0) v.value.e -= 1;
    return v;
}

// ---------------------------------------------------------------------------
// The normal distribution.

// z = (x - mu) / sigma and its relative bound. x - mu in quad is exact where
// the exponents of x and mu lie within 49 of each other (64-bit significands
// in 113 bits), else rounded once; beyond the quad range it is formed from
// the halves (exact, both normal there). The quotient rounds once. A result
// in the quad's subnormal range carries an absolute 2^-16494.
struct Score {
    quad z;
    double rel;
};
Score StandardScore(const Parameters& parameters, extended x)
{
    const quad xq = x, mq = parameters.mu, sq = parameters.sigma;
    quad d = xq - mq;
    quad z;
    if (!(Abs(d) <= quad(0x1p16000L)))
        z = ((xq / 2 - mq / 2) / sq) * 2;
    else
        z = d / sq;
    if (!(Abs(z) < kFarOut)) return {z < 0 ? -kFarOut : kFarOut, 0.0};
    // A z in the quad's subnormal range has no useful relative bound. Above
    // it z, and t = z / sqrt 2 after it, are normal and keep theirs (x - mu is
    // exact where it is subnormal: both are extended, on a coarser grid);
    // what the wide functions then lose to underflow (t^2 beside 1) lies far
    // below their bounds. sigma = 1E4900 at x = 0, mu = 0.7 gives z near
    // 2^-16280.
    if (z != 0 && Abs(z) < quad(0x1p-16381L)) return {z, kInf};
    return {z, 3 * kU};
}

// t = z / sqrt 2 and its relative bound.
Score Halved(const Score& s)
{
    return {s.z * kInvSqrt2, s.rel + 2 * kU + kConstRel};
}

// Below this a score changes a tail's 1/2 and the density's e^0 by less
// than 10^-300 of them (|erf(t)| <= 2 |t| / sqrt(pi), 1 - e^(-z^2/2) <=
// z^2 / 2); the score's own rounding there (an absolute 2^-16494 in the
// quad's subnormal range) keeps it below 2^-15999.
const quad kTinyScore = 0x1p-16000L;

// Q(z) = P(Z > z) = erfc(z / sqrt 2) / 2 for z >= 0, (1 + erf(|z| / sqrt 2)) / 2
// below.
Value UpperStandard(const Score& s)
{
    if (Abs(s.z) < kTinyScore) return {Half(bounded::One()).value, 1e-300};
    const Score t = Halved({Abs(s.z), s.rel});
    if (s.z >= 0) return Half(bounded::Erfc(t.z, t.rel));
    return Half(bounded::Add(bounded::One(), bounded::Erf(t.z, t.rel)));
}

Value NormalUpper(const Parameters& parameters, extended x)
{
    return UpperStandard(StandardScore(parameters, x));
}

Value NormalLower(const Parameters& parameters, extended x)
{
    const Score s = StandardScore(parameters, x);
    return UpperStandard({-s.z, s.rel});
}

// P(near < Z < far) for 0 <= near <= far <= 1: the tails there both lie
// near 1/2, and their difference loses every digit where the two points are
// tiny (sigma = 10^4000, x = 10^2400); (erf(far / sqrt 2) - erf(near /
// sqrt 2)) / 2 cancels only as much as the points' own distance asks.
Value NearMeanRange(const Score& near, const Score& far);

// erf(z / sqrt 2) for a score z >= 0; nothing below kTinyScore, where it is
// at most 2^-15999 (|erf(t)| <= 2 |t| / sqrt(pi) < |z|): beside a value above
// 2^-15000 that changes it by less than 10^-300 of itself (WithTinyPart).
std::optional<Value> ErfOfScore(const Score& s)
{
    if (Abs(s.z) < kTinyScore) return std::nullopt;
    const Score t = Halved(s);
    return bounded::Erf(t.z, t.rel);
}

Value WithTinyPart(Value v)
{
    if (!(v.value.m != 0 && v.value.e > -15000)) return bounded::Unusable();
    v.relError = (v.relError + 1e-300) * bounded::kBoundSlack;
    return v;
}

Value NearMeanRange(const Score& near, const Score& far)
{
    const std::optional<Value> en = ErfOfScore(near), ef = ErfOfScore(far);
    // Both tiny: the narrow interval's bound (NarrowRange) answers.
    if (!ef) return bounded::Unusable();
    if (!en) return Half(WithTinyPart(*ef));
    return Half(bounded::Sub(*ef, *en));
}

// P(a < X < b) for an interval narrow against its distance from the mean
// (or against sigma): with m = ((a + b)/2 - mu) / sigma and h = (b - a) /
// (2 sigma), the integral of phi over [m - h, m + h] is 2 h phi(m) R with
// R = (1/2h) * integral over |s| <= h of e^(-m s) e^(-s^2/2) ds
// (phi(m + s) / phi(m) = e^(-m s - s^2/2)). The second factor lies in
// [e^(-h^2/2), 1] and the mean of the first is sinh(x)/x with x = |m| h, at
// least 1 and at most 1 + (x^2/6) cosh x (term by term, (2k + 3)! >= 6 (2k)!),
// so |R - 1| <= delta = h^2/2 + (x^2/6) cosh x: what the difference of two
// tails or two erf values loses there is kept. h comes from b - a directly
// (one rounding in quad), not from two nearby scores. m carries an absolute
// error e: that of (a + b)/2 - mu (roundings of u each of |(a + b)/2| and
// twice |(a + b)/4 - mu/2|, plus 2^-16490 for the quad's subnormals) over
// sigma, plus the quotient's u |m|; m^2/2 then within |m| e + e^2 + 2u
// m^2/2, which the exponential is told. The halves keep every sum inside
// the quad's range. Unusable where x or h is not small or e not tiny.
Value NarrowRange(const Parameters& parameters, extended a, extended b)
{
    const quad aq = a, bq = b, mq = parameters.mu, sq = parameters.sigma;
    const quad width = bq / 2 - aq / 2;  // (b - a) / 2, one rounding
    if (!(width > 0)) return bounded::Unusable();
    const Value h =
        bounded::Div({bounded::FromQuad(width).value, 2 * kU}, bounded::FromExtended(parameters.sigma));
    const quad centre = aq / 2 + bq / 2;      // (a + b) / 2
    const quad offset = centre / 2 - mq / 2;  // ((a + b) / 2 - mu) / 2
    const quad m = (offset / sq) * 2;
    if (!(Abs(m) < kFarOut)) return bounded::Unusable();
    const quad offsetErr =
        (Abs(centre) + Abs(offset) * 2) * quad(2 * kU) + bounded::Pow2(-16382) * bounded::Pow2(-108);
    const double e = Mag(offsetErr / sq * quad(1.01)) + Mag(m) * 2 * kU;
    const double hd = bounded::ToDouble(h.value) * (1 + h.relError);
    const double x = Mag(m) * hd;
    if (!(e < 1e-3) || !(x <= 1) || !(hd <= 1e-3)) return bounded::Unusable();
    const double delta = (hd * hd / 2 + x * x / 6 * std::cosh(x)) * 1.01 + 1e-300;
    const quad y = m * m / 2;
    const Value phi = bounded::Mul(bounded::ExpNeg(y, (Mag(m) * e + e * e + 2 * kU * Mag(y)) * 1.01),
                                   {bounded::FromQuad(kInvSqrtTwoPi).value, kConstRel});
    Value v = bounded::Mul(phi, h);
    if (v.value.m != 0) v.value.e += 1;  // 2 h phi(m)
    v.relError = (v.relError + delta + v.relError * delta) * bounded::kBoundSlack;
    return v;
}

// The range as a difference of tails or erf values (below), or, where that
// loses its digits to the cancellation, by the narrow interval's bound.
Value WideOrNarrowRange(const Parameters& parameters, extended a, extended b);

Value NormalRange(const Parameters& parameters, extended a, extended b)
{
    const Value r = WideOrNarrowRange(parameters, a, b);
    if (r.relError < 1e-25) return r;
    const Value narrow = NarrowRange(parameters, a, b);
    return narrow.relError < r.relError ? narrow : r;
}

Value WideOrNarrowRange(const Parameters& parameters, extended a, extended b)
{
    const Score sa = StandardScore(parameters, a), sb = StandardScore(parameters, b);
    // On one side of the mean: the difference of two erf values within one
    // deviation of it, else of two tails of that side.
    if (sa.z >= 0) {
        if (sb.z <= 1) return NearMeanRange(sa, sb);
        return bounded::Sub(UpperStandard(sa), UpperStandard(sb));
    }
    if (sb.z <= 0) {
        const Score near = {-sb.z, sb.rel}, far = {-sa.z, sa.rel};
        if (far.z <= 1) return NearMeanRange(near, far);
        return bounded::Sub(UpperStandard(near), UpperStandard(far));
    }
    // Across it: (erf(|za| / sqrt 2) + erf(zb / sqrt 2)) / 2, a sum.
    const std::optional<Value> ea = ErfOfScore({-sa.z, sa.rel}), eb = ErfOfScore(sb);
    if (!ea && !eb) return bounded::Unusable();
    if (!ea) return Half(WithTinyPart(*eb));
    if (!eb) return Half(WithTinyPart(*ea));
    return Half(bounded::Add(*ea, *eb));
}

// e^(-z^2/2) / (sigma sqrt(2 pi)); z^2 / 2 within 2 zRel + u relatively.
Value NormalDensity(const Parameters& parameters, extended x)
{
    const Score s = StandardScore(parameters, x);
    if (Abs(s.z) >= kFarOut) return {{quad(0.5), -(std::int64_t{1} << 46)}, 1.0};
    const quad y = s.z * s.z / 2;
    const Value e = Abs(s.z) < kTinyScore ? Value{bounded::One().value, 1e-300}
                                          : bounded::ExpNeg(y, Mag(y) * (2 * s.rel + 2 * kU) * 1.01);
    const Value c = {bounded::FromQuad(kInvSqrtTwoPi).value, kConstRel};
    return bounded::Div(bounded::Mul(e, c), bounded::FromExtended(parameters.sigma));
}

// The w >= 0 with Q(w) = target (0 < target <= 1/2), by halving [0, 160]
// (Q(160) < 10^-5560, below every extended) until the ends are neighbours.
quad StandardUpperInverse(const Value& target)
{
    quad lo = 0, hi = 160;
    for (int i = 0; i < 200; ++i) {
        PollCancel();
        const quad mid = (lo + hi) / 2;
        if (mid == lo || mid == hi) break;
        if (bounded::Compare(UpperStandard({mid, 0.0}).value, target.value) > 0)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

extended NormalQuantile(const Parameters& parameters, extended q)
{
    const quad qq = q;
    quad z = 0;
    if (qq < quad(0.5))
        z = -StandardUpperInverse(bounded::FromExtended(q));
    else if (qq > quad(0.5))
        z = StandardUpperInverse(bounded::FromQuad(1 - qq));  // 1 - q exact for q >= 1/2
    const quad x = static_cast<quad>(parameters.mu) + static_cast<quad>(parameters.sigma) * z;
    return static_cast<extended>(x);
}

// ---------------------------------------------------------------------------
// The exponential distribution.

// lambda x as a value (one rounding).
Value Exponent(const Parameters& parameters, extended x)
{
    return bounded::Mul(bounded::FromExtended(parameters.lambda), bounded::FromExtended(x));
}

Value ExponentialUpper(const Parameters& parameters, extended x)
{
    if (x <= 0.0L) return bounded::One();
    return bounded::ExpNegOf(Exponent(parameters, x));
}

Value ExponentialLower(const Parameters& parameters, extended x)
{
    if (x <= 0.0L) return bounded::Zero();
    return bounded::OneMinusExpNegOf(Exponent(parameters, x));
}

// e^(-lambda a) (1 - e^(-lambda (b - a))) for 0 <= a < b: no subtraction of
// nearby values. b - a in quad is exact or rounded once (no overflow: both
// below the extended maximum).
Value ExponentialRange(const Parameters& parameters, extended a, extended b)
{
    a = std::max(a, 0.0L);
    b = std::max(b, 0.0L);
    if (!(a < b)) return bounded::Zero();
    const quad d = static_cast<quad>(b) - static_cast<quad>(a);
    const Value width = {bounded::FromQuad(d).value, kU};
    const Value head = bounded::ExpNegOf(Exponent(parameters, a));
    const Value tail =
        bounded::OneMinusExpNegOf(bounded::Mul(bounded::FromExtended(parameters.lambda), width));
    return bounded::Mul(head, tail);
}

Value ExponentialDensity(const Parameters& parameters, extended x)
{
    if (x < 0.0L) return bounded::Zero();
    return bounded::Mul(bounded::FromExtended(parameters.lambda), ExponentialUpper(parameters, x));
}

// -ln(1 - q) / lambda; below q = 2^-16000 -ln(1 - q) is q within q.
extended ExponentialQuantile(const Parameters& parameters, extended q)
{
    const Value l = q < 0x1p-16000L ? bounded::FromExtended(q)
                                    : bounded::FromQuad(-bounded::Ln1m(static_cast<quad>(q)).q.v);
    return bounded::ToExtended(bounded::Div(l, bounded::FromExtended(parameters.lambda)).value);
}

}  // namespace

Value ContinuousRange(const Parameters& parameters, extended a, extended b)
{
    if (a == b) return bounded::Zero();
    if (parameters.group == FieldGroup::Normal) return NormalRange(parameters, a, b);
    return ExponentialRange(parameters, a, b);
}

Value ContinuousUpper(const Parameters& parameters, extended x)
{
    return parameters.group == FieldGroup::Normal ? NormalUpper(parameters, x)
                                                  : ExponentialUpper(parameters, x);
}

Value ContinuousLower(const Parameters& parameters, extended x)
{
    return parameters.group == FieldGroup::Normal ? NormalLower(parameters, x)
                                                  : ExponentialLower(parameters, x);
}

Value ContinuousDensity(const Parameters& parameters, extended x)
{
    return parameters.group == FieldGroup::Normal ? NormalDensity(parameters, x)
                                                  : ExponentialDensity(parameters, x);
}

extended ContinuousQuantile(const Parameters& parameters, extended q)
{
    return parameters.group == FieldGroup::Normal ? NormalQuantile(parameters, q)
                                                  : ExponentialQuantile(parameters, q);
}

}  // namespace kalmira::questions
