// SPDX-License-Identifier: GPL-3.0-or-later
// Exponentials with proven bounds; the header lists the parts in order.
#include "bounded/exponentials.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "bounded/constants.h"

namespace kalmira::bounded {

// ---------------------------------------------------------------------------
// 1. e^L.

// L = k ln 2 + r, |r| <= 0.35 + tiny; r is L - k kLn2Hi (exact: both
// multiples of 2^-113 * 2^exponent(L) or of 2^-64, difference below 1) minus
// k kLn2Lo (rounded: u |k| 2^-65, plus |k| 2^-129 from kLn2Lo, plus u for the
// subtraction). e^r = P(r/256)^256, P the Taylor polynomial of degree 12
// (left out: below 10^-46), by Horner with rounded 1/j!: within 30u; eight
// squarings double that and add u each: within 256 * 30u + 255u < 8192u.
// Relative error of the result: expm1(L.e + error of r) (1 + 8192u) + 8192u.
Value Exp(Logarithm L)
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
    // The rounded 1/j!, each the quotient of the one before by j, made once.
    static const std::array<quad, 13> inverseFactorial = [] {
        std::array<quad, 13> f{};
        f[0] = 1;
        for (int j = 1; j <= 12; ++j) f[j] = f[j - 1] / quad(j);
        return f;
    }();
    quad p = inverseFactorial[12];
    for (int j = 11; j >= 0; --j) p = p * y + inverseFactorial[j];
    for (int i = 0; i < 8; ++i) p = p * p;
    const double rel = std::expm1(L.e + rErr) * (1 + 8192 * kU) * kBoundSlack + 8192 * kU;
    return {Normalized(p, k), rel};
}

// ---------------------------------------------------------------------------
// 2. e^-y.

Value ExpNeg(quad y, double yErr)
{
    if (!(yErr < 1.0)) return Unusable();
    if (y > quad(0x1p46)) return Negligible();  // e^-(y) < 2^(-2^46)
    return Exp({-y, yErr});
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
// 3. 1 - e^-y.

// The series y (1 - y/2 (1 - y/3 (1 - ...))) to the 30th power (left out:
// below 10^-43); each nesting level stays in [0.7, 1] and adds at most 3u:
// within 96u, taken as 128u. The function's relative condition number
// y e^-y / (1 - e^-y) is at most 1, so y's relative error ry adds
// ry (1 + ry).
Value OneMinusExpNegSmall(quad y, double ry)
{
    quad h = 1;
    for (int j = 30; j >= 2; --j) h = 1 - y * h / quad(j);
    return {Normalized(y * h, 0), (128 * kU + ry * (1 + ry)) * kBoundSlack};
}

// Above 1/2, 1 - e^-y with e^-y <= 0.61 (Sub's bound); where e^-y is
// negligible (below 2^(-2^46)), 1 within far less than 10^-300.
Value OneMinusExpNeg(quad y, double yErr)
{
    if (y == 0 && yErr == 0) return Zero();
    if (!(y > 0)) return Unusable();
    if (y <= quad(0.5)) return OneMinusExpNegSmall(y, yErr / Mag(y));
    const Value e = ExpNeg(y, yErr);
    if (IsNegligible(e)) return {One().value, 1e-300};
    return Sub(One(), e);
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

}  // namespace kalmira::bounded
