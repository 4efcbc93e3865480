// SPDX-License-Identifier: GPL-3.0-or-later
// Logarithms with proven bounds; the header lists the parts in order.
#include "bounded/logarithms.h"

#include <array>
#include <cmath>

#include "bounded/constants.h"

namespace kalmira::bounded {

// ---------------------------------------------------------------------------
// 1. Logarithms with their bounds.

Logarithm Add(Logarithm a, Logarithm b)
{
    const quad v = a.v + b.v;
    return {v, a.e + b.e + kU * Mag(v)};
}
Logarithm Sub(Logarithm a, Logarithm b)
{
    return Add(a, {-b.v, b.e});
}
Logarithm Times(std::int64_t c, Logarithm a)
{
    const quad v = static_cast<quad>(c) * a.v;
    return {v, std::fabs(static_cast<double>(c)) * a.e + kU * Mag(v)};
}

// ---------------------------------------------------------------------------
// 2. 2 atanh(s).

// 2 atanh(s) = 2 s (1 + s^2/3 + ... + s^44/45) for |s| <= 0.1716. The series
// left out is below s^46 / 47 / (1 - s^2) < 10^-37 of the sum. Horner from
// the top with positive coefficients 1/(2j + 1) (each rounded) and z = s^2
// (relative error 3u): each level adds at most 3u relatively, the higher
// powers' errors count at most 0.03 of the sum, so the sum is within 70u; the
// product 2 s * sum adds u and s's own error (2u, from its quotient) 2u:
// relative error below 74u, taken as 96u.
// The rounded coefficients 1/(2j + 1), j = 0 .. 22, made once (each the
// same rounded quotient every call would make; the divisions cost more than
// the rest of the series).
const quad* AtanhCoefficients()
{
    static const std::array<quad, 23> coefficients = [] {
        std::array<quad, 23> c{};
        for (int j = 0; j <= 22; ++j) c[j] = quad(1) / quad(2 * j + 1);
        return c;
    }();
    return coefficients.data();
}

quad TwoAtanh(quad s)
{
    const quad* c = AtanhCoefficients();
    const quad z = s * s;
    quad a = c[22];
    for (int j = 21; j >= 0; --j) a = c[j] + z * a;
    return (s + s) * a;
}

// ---------------------------------------------------------------------------
// 3. ln x and ln(1 - p).

// x = m 2^e, m in [sqrt(1/2), sqrt(2)), ln x = e ln 2 + 2 atanh((m - 1) /
// (m + 1)). m - 1 is exact, the quotient within 2u + u^2; |2 atanh| <= 0.347,
// error below 96u * 0.347 < 34u. e kLn2Hi is exact, e kLn2Lo within
// u |e| 2^-65 + |e| 2^-129, the two sums u |.| each: bound
// 2u (34 + |ln x|) + |e| 2^-126, twice what the steps give.
Logarithm Ln(quad x)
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

// Below 1/4 as 2 atanh(-p / (2 - p)) (|s| < 0.143; the quotient within 2u,
// so relative error below 96u); from 1/4 on, 1 - p is exact (an extended
// p's bits lie between 2^-2 and 2^-66, and every caller passes one) and Ln
// applies.
Ln1mResult Ln1m(quad p)
{
    if (p == 0) return {{0, 0.0}, 0.0};
    if (p < quad(0.25)) {
        const quad v = TwoAtanh(-p / (2 - p));
        // The absolute bound never under 10^-300 (Mag underflows for tiny v).
        return {{v, kTwoAtanhRel * Mag(v) + 1e-300}, kTwoAtanhRel};
    }
    const Logarithm l = Ln(1 - p);
    return {l, l.e / Mag(l.v)};  // |ln(1 - p)| >= ln(4/3) here
}

// ---------------------------------------------------------------------------
// 4. ln m!.

// Below 64 the product 2 * 3 * ... * m (at most m roundings) and its
// logarithm. From 64 on Stirling's series, ln m! = (m + 1/2) ln m - m +
// ln sqrt(2 pi) + sum_{j=1}^{8} B_2j / (2j (2j - 1) m^(2j - 1)); the series is
// alternating in sign with the error below the first term left out,
// B_18 / (18 * 17 m^17) < 0.18 / m^17 (< 4E-32 at m = 64). Its terms as
// rounded quotients, Horner in 1/m^2: within 20u of a sum below 0.0014. The
// product (m + 1/2) ln m carries (m + 1/2) times Ln's bound and u of itself;
// the three sums u of their results. Bound: (m + 1/2) Ln.e + u (3 |a| + 2 |v|
// + 4) + 0.18 / m^17.
Logarithm LnFactorial(std::int64_t m)
{
    if (m < 2) return {0, 0.0};
    if (m < 64) {
        quad f = 1;
        for (std::int64_t i = 2; i <= m; ++i) f *= static_cast<quad>(i);
        Logarithm l = Ln(f);
        l.e += 2 * static_cast<double>(m) * kU;
        return l;
    }
    static const quad kStirling[8] = {
        quad(1) / quad(12),   quad(-1) / quad(360),      quad(1) / quad(1260), quad(-1) / quad(1680),
        quad(1) / quad(1188), quad(-691) / quad(360360), quad(1) / quad(156),  quad(-3617) / quad(122400)};
    const quad mq = static_cast<quad>(m);
    const Logarithm lm = Ln(mq);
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

Logarithm LnChoose(std::int64_t a, std::int64_t b)
{
    return Sub(Sub(LnFactorial(a), LnFactorial(b)), LnFactorial(a - b));
}

double LnChooseUpper(std::int64_t a, std::int64_t b)
{
    const Logarithm l = LnChoose(a, b);
    return (static_cast<double>(l.v) + l.e) * (1 + 1e-15) + 1e-300;
}

}  // namespace kalmira::bounded
