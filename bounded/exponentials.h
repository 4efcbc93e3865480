// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// e^L, e^-y and 1 - e^-y in the wide arithmetic (bounded/wide.h), each with
// a bound on its relative error that the code beside it proves.
//
// Table of contents (exponentials.cpp, in this order):
//  1. e^L for L known within an absolute bound (the terms of the discrete
//     distributions, from their logarithms).
//  2. e^-y for y >= 0, given as a quad or as a value.
//  3. 1 - e^-y = -expm1(-y) for y >= 0: a series for y <= 1/2, else 1 minus
//     e^-y; given as a quad or as a value.

#include "bounded/logarithms.h"
#include "bounded/wide.h"

namespace kalmira::bounded {

// 1. e^L. Unusable where L's bound reaches 1 or |L| >= 2^46 (except that
// e^L below 2^(-2^46) is Negligible).
Value Exp(Logarithm L);

// 2. e^-y for y >= 0 given as a quad with an absolute error bound yErr (y
// may be huge: e^-y is then negligible), or as a value (which may lie far
// below the quad range).
Value ExpNeg(quad y, double yErr);
Value ExpNegOf(const Value& y);

// 3. 1 - e^-y for 0 < y <= 1/2 known within relative ry; for any y >= 0 with
// an absolute bound yErr; for y given as a value.
Value OneMinusExpNegSmall(quad y, double ry);
Value OneMinusExpNeg(quad y, double yErr);
Value OneMinusExpNegOf(const Value& y);

}  // namespace kalmira::bounded
