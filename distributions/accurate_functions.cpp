// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/accurate_functions.h"

#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace kalmira {

namespace {

constexpr extended kTwoOverSqrtPi = 1.128379167095512573896158903121545172L;
constexpr extended kOneOverSqrtPi = 0.564189583547756286948079451560772586L;

// Below 1/2 the power series of erf, where 1 - erf loses at most one bit
// (erfc(1/2) = 0.48); from 1/2 on the continued fraction of erfc.
constexpr extended kFractionFrom = 0.5L;
// Terms of the series: the first one left out, a^49 / (24! 49), is below
// 10^-40 of erf for a < 1/2.
constexpr int kSeriesTerms = 23;
// Depth of the continued fraction, evaluated from the tail: at a = 1/2 the
// truncation error is 1.1E-24 (measured at 40 digits), and it falls fast as
// a grows.
constexpr int kFractionDepth = 1600;
// erfc(108) < e^(-11664) < 10^-5065, far below half the smallest denormal
// (about 1.8E-4951): from here on the rounded result is 0.
constexpr extended kErfcIsZeroFrom = 108.0L;

// erf(a) = 2/sqrt(pi) * a * sum (-a^2)^i / (i! (2i + 1)), by Horner's scheme
// from the smallest term, so the alternating terms cancel without loss.
extended ErfBySeries(extended a)
{
    const extended t = Checked::Mul(a, a);
    // i! (2i + 1) for every i, built upward; exact up to i = 19.
    extended divisors[kSeriesTerms + 1];
    extended factorial = 1.0L;
    for (int i = 0; i <= kSeriesTerms; ++i) {
        if (i > 0) factorial = Checked::Mul(factorial, static_cast<extended>(i));
        divisors[i] = Checked::Mul(factorial, static_cast<extended>(2 * i + 1));
    }
    extended h = Checked::Div(1.0L, divisors[kSeriesTerms]);
    for (int i = kSeriesTerms - 1; i >= 0; --i)
        h = Checked::Sub(Checked::Div(1.0L, divisors[i]), Checked::Mul(t, h));
    return Checked::Mul(Checked::Mul(h, a), kTwoOverSqrtPi);
}

// erfc(a) = e^(-a^2) / sqrt(pi) / (a + (1/2) / (a + (2/2) / (a + (3/2) / ...))).
extended ErfcByContinuedFraction(extended a)
{
    extended d = a;
    for (int i = kFractionDepth; i >= 1; --i)
        d = Checked::Add(a, Checked::Div(static_cast<extended>(i) * 0.5L, d));
    const extended g = Exp(Checked::Mul(-a, a));
    return Checked::Div(Checked::Mul(g, kOneOverSqrtPi), d);
}

}  // namespace

extended Erfc(extended a)
{
    if (a >= kErfcIsZeroFrom) return 0.0L;
    if (a < kFractionFrom) return Checked::Sub(1.0L, ErfBySeries(a));
    return ErfcByContinuedFraction(a);
}

extended OneMinusExpOfSmall(extended y)
{
    // y - y^2/2 + y^3/6; the next term, y^4/24, is below 2^-63 of the result
    // for y <= 2^-20, and each of the five roundings adds at most half a unit.
    const extended inner = Checked::Sub(0.5L, Checked::Div(y, 6.0L));
    const extended bracket = Checked::Sub(1.0L, Checked::Mul(y, inner));
    return Checked::Mul(y, bracket);
}

}  // namespace kalmira
