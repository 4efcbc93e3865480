// SPDX-License-Identifier: GPL-3.0-or-later
// erf and erfc with proven bounds.
#include "bounded/error_function.h"

#include "bounded/constants.h"
#include "bounded/exponentials.h"

namespace kalmira::bounded {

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

}  // namespace kalmira::bounded
