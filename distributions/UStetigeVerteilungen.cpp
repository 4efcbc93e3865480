// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/UStetigeVerteilungen.h"

#include <cmath>
#include <limits>
#include <optional>

#include "distributions/accurate_functions.h"
#include "distributions/parameter_domains.h"
#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace kalmira {

namespace {
constexpr extended kTwoPi = 6.283185307179586477L;
constexpr extended kSmallestNormal = std::numeric_limits<extended>::min();
constexpr extended kLargest = std::numeric_limits<extended>::max();
// ln sqrt(2 pi).
constexpr extended kLnSqrtTwoPi = 0.918938533204672741780329736405617640L;
// From |z| = 215 on the density is 0 for every sigma: e^(-z^2/2) < 10^-10037
// and 1 / sigma < 2^16445 < 10^4951, so it lies below 10^-5086, far under half
// the smallest denormal. The plain formula gives the same 0 (e^t is 0 there),
// or faults where z^2 leaves the range.
constexpr extended kDensityIsZeroFrom = 215.0L;

// z = (x - mu) / sigma, as the plain formula computes it wherever that stays
// in range. Where x - mu or the quotient leaves the range, the halves give
// the same rounded quotient (halving is exact) or an infinity with the sign
// of the exact quotient, which lies beyond the range: the density is then 0
// and Phi is 0 or 1. sigma = 0 faults as the plain division does.
extended StandardScore(extended x, extended mu, extended sigma)
{
    if (sigma == 0.0L) return Checked::Div(Checked::Sub(x, mu), sigma);
    ClearFaultFlags();
    Pin(x);
    const extended z = Unchecked::Div(Unchecked::Sub(x, mu), sigma);
    if (!FaultedBy(z)) return z;
    ClearFaultFlags();
    Pin(x);
    const extended half = Unchecked::Div(Unchecked::Sub(x * 0.5L, mu * 0.5L), sigma);
    const extended scaled = half * 2.0L;
    // Read after the product, so the flags it may raise are cleared too.
    if (FaultedBy(scaled)) ClearFaultFlags();
    return scaled;
}

// From here up 1 - e^(-y) keeps every shown digit. For y < 2^-10 the x87
// exponential takes no scaling (u = 0), 2^f - 1 is within a unit of its own
// small size and adding 1 rounds once: e^(-y) is off by at most 2^-65
// (2.7E-20) and a little more, and 1 - e^(-y) is exact (Sterbenz). A result of
// at least 10^-8 is shown with a last digit worth at least 10^-19, whose half
// (5E-20) that error stays below. For larger y the error stays below 2^-63
// against results above 10^-3. One decade lower the last digit is worth
// 10^-20 and the subtraction shows wrong digits, so below 10^-8 the series
// takes over; y is then below 1.00000001E-8 < 2^-20, inside its domain.
// (Measured against MPFR in the accuracy tests.)
constexpr extended kSubtractionKeepsDigitsFrom = 1e-8L;

// What both exponential functions begin with: nothing for a refused lambda
// (after its box) and for x < 0, outside the support; both then give 0.
// Otherwise y = lambda x, or +infinity where the exact product lies beyond
// the range of extended: e^(-y) is then far below the smallest denormal, the
// density 0 and the distribution function 1.
std::optional<extended> ExpoExponent(extended lambda, extended x)
{
    if (RefusesExpoLambda(lambda) || x < 0.0L) return std::nullopt;
    ClearFaultFlags();
    Pin(lambda);
    const extended y = Unchecked::Mul(lambda, x);
    if (FaultedBy(y)) {
        ClearFaultFlags();
        return std::numeric_limits<extended>::infinity();
    }
    return y;
}
}  // namespace

extended NormalVertDichte(extended x, extended mu, extended sigma)
{
    if (RefusesNormalSigma(sigma)) return 0.0L;
    const extended z = StandardScore(x, mu, sigma);
    if (std::fabs(z) >= kDensityIsZeroFrom) return 0.0L;
    const extended t = Checked::Div(Checked::Mul(-z, z), 2.0L);
    const extended g = Exp(t);
    // Where e^t is below the normal range (its lost bits would show after the
    // division by a small sigma) or e^t / sigma alone would pass the largest
    // extended, the logarithms join the exponent instead; their roundings
    // cost at most (|t| + |ln sigma|) 2^-64, below 1.3E-15 relative.
    if (g < kSmallestNormal || (sigma < 1.0L && g > Checked::Mul(sigma, kLargest))) {
        const extended e = Checked::Sub(Checked::Sub(t, Ln(sigma)), kLnSqrtTwoPi);
        return Exp(e);
    }
    const extended d = Checked::Div(g, sigma);
    return Checked::Div(d, Sqrt(kTwoPi));
}

extended NormalVertPhi(extended x, extended mu, extended sigma)
{
    if (RefusesNormalSigma(sigma)) return 0.0L;
    return StdNormalPhi(StandardScore(x, mu, sigma));
}

extended StdNormalPhi(extended z)
{
    // 1 + erf(z / sqrt 2) would cancel in the left tail; erfc does not.
    if (z < 0.0L) return Checked::Div(Erfc(Checked::Div(-z, Sqrt(2.0L))), 2.0L);
    const extended erf = GaussFehlerFkt(Checked::Div(z, Sqrt(2.0L)));
    return Checked::Div(Checked::Add(erf, 1.0L), 2.0L);
}

extended GaussFehlerFkt(extended x)
{
    // 1. |x|.
    const extended a = std::fabs(x);
    // 2. q = erfc(a).
    const extended q = Erfc(a);
    // 3. erf(|x|) = 1 - q, with the sign of x.
    return x >= 0.0L ? Checked::Sub(1.0L, q) : Checked::Sub(q, 1.0L);
}

extended ExpoVertDichte(extended lambda, extended x)
{
    const std::optional<extended> y = ExpoExponent(lambda, x);
    if (!y || std::isinf(*y)) return 0.0L;
    const extended g = Exp(-*y);
    // Below the smallest normal e^(-y) has lost bits that a large lambda
    // would bring back into view; the logarithm of lambda joins the exponent
    // instead (its rounding costs at most 11357 * 2^-64 relative).
    if (g < kSmallestNormal && lambda > 1.0L) return Exp(Checked::Sub(Ln(lambda), *y));
    return Checked::Mul(g, lambda);
}

extended ExpoVertVerteilung(extended lambda, extended x)
{
    const std::optional<extended> y = ExpoExponent(lambda, x);
    if (!y) return 0.0L;
    if (std::isinf(*y)) return 1.0L;
    const extended f = Checked::Sub(1.0L, Exp(-*y));
    if (f >= kSubtractionKeepsDigitsFrom) return f;
    return OneMinusExpOfSmall(*y);
}

}  // namespace kalmira
