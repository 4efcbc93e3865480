// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wide arithmetic the questions need beyond the discrete evaluator
// (accurate/accurate_discrete.h): values as accurate::Value (a
// significand with its own 64-bit binary exponent, and a bound on the
// relative error), their products, quotients, sums and differences, e^-y,
// 1 - e^-y, ln(1 - q), and erf and erfc, each with a bound it proves.
//
// Only __float128's four operations are used (libgcc rounds them correctly
// on every x86-64 target, MinGW-w64 too); no libquadmath call. u = 2^-113.
// Bounds are carried in double and made a little larger than the steps ask,
// which covers the roundings of the bounds themselves.
//
// Table of contents (wide_math.cpp, in this order):
//  1. Values: from extended, to quad and double, normalizing.
//  2. Products, quotients, sums, differences of values.
//  3. e^-y and 1 - e^-y for y >= 0 known within a bound.
//  4. ln(1 - q) for 0 <= q < 1 (for the exponential quantile).
//  5. erf and erfc for t >= 0 known within a relative bound.

#include <cstdint>

#include "accurate/accurate_discrete.h"
#include "accurate/wide_arithmetic.h"
#include "x87/extended.h"

namespace kalmira::questions::wide {

using accurate::Value;
using accurate::Wide;
using accurate::wide_arithmetic::quad;

using accurate::wide_arithmetic::kU;

// 1.
// x >= 0 exactly (extended has 64 significant bits).
Value FromExtended(extended x);
// q >= 0 (a quad) exactly.
Value FromQuad(quad q);
// The value as a quad: 0 below 2^-16400, infinity above 2^16383.
quad ToQuad(const Wide& w);
// Nearest double (0 and infinity outside its range).
double ToDouble(const Wide& w);
// An exact 1 and an exact 0.
Value One();
Value Zero();
// True where the value says nothing but "below 2^(-2^40)".
bool IsNegligible(const Value& v);
// x * 2^e with the significand in [1/2, 1) (x >= 0; 0 stays 0).
Wide Normalized(quad x, std::int64_t e);
// Compares two wide numbers: -1, 0 or 1.
int Compare(const Wide& a, const Wide& b);

// 2.
Value Mul(const Value& a, const Value& b);
Value Div(const Value& a, const Value& b);
Value Add(const Value& a, const Value& b);
// a - b for a >= b >= 0 (exact values); the bound grows by (a + b) / (a - b)
// where they cancel. An unusable result (a - b not positive) says so by an
// infinite bound. A negligible b leaves a as it is, and a negligible a gives a
// negligible difference, whatever their bounds.
Value Sub(const Value& a, const Value& b);

// 3. e^-y and -expm1(-y) = 1 - e^-y, for y >= 0 given as a quad with an
// absolute error bound yErr (y may be huge: e^-y is then negligible).
Value ExpNeg(quad y, double yErr);
Value OneMinusExpNeg(quad y, double yErr);
// The same for a y given as a value (which may lie far below the quad range).
Value OneMinusExpNegOf(const Value& y);
Value ExpNegOf(const Value& y);

// 4. ln(1 - q) for 0 <= q < 1 (q exact), as a quad, within about 100 u of
// its size.
quad Ln1m(quad q);

// 5. For t >= 0 known within relative tRel: erf(t), erfc(t).
Value Erf(quad t, double tRel);
Value Erfc(quad t, double tRel);

}  // namespace kalmira::questions::wide
