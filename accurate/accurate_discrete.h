// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The accurate evaluator of the four discrete distributions: the
// exact P(X = k) and P(X <= k) at the extended parameters, in arithmetic
// wider than extended, each with an error bound the code proves.
//
// Table of contents (accurate_discrete.cpp, in this order):
//  1. The wide arithmetic: GCC's __float128 (113-bit significand, rounding
//     unit u = 2^-113), its four operations only, which libgcc's soft-fp
//     rounds correctly on every x86-64 target (MinGW-w64 too); no
//     libquadmath call. Values below every floating-point range are carried
//     as a significand with a separate 64-bit binary exponent (Wide).
//  2. ln, ln(1 - p), e^L and 1 - e^y in that arithmetic, each returning a
//     bound on its absolute (logarithms) or relative (exponentials) error.
//  3. ln m! by the product (m < 64) or Stirling's series with its bounded
//     remainder (m >= 64).
//  4. One term: its logarithm from 3 and 2 (binomial, hypergeometric,
//     Poisson, geometric), exponentiated.
//  5. A sum: from the starting term outward, away from the mode, by the
//     ratio recurrence, stopped where a geometric bound shows the rest below
//     10^-30 of the sum; P(X <= k) as that sum when k lies below the mode,
//     else as 1 minus the sum from k + 1 up. The geometric sum in closed
//     form, 1 - (1 - p)^k = -expm1(k ln(1 - p)). The cost never grows with
//     k beyond the terms within about 12 standard deviations of the mode.
//
// Nothing here touches the program's extended arithmetic, shows a box or
// raises: a parameter outside the domain named below is the caller's to
// avoid. Results that leave even the wide range come back with an infinite
// bound (the caller then cannot decide anything from them).

#include <cstdint>

#include "x87/extended.h"

namespace kalmira::accurate {

// m * 2^e with m in [1/2, 1), or m = 0 (the value 0). m is a __float128.
struct Wide {
    __float128 m = 0;
    std::int64_t e = 0;
};

// An accurate value: |value - exact| <= relError * exact. relError >= 1
// means the value says nothing beyond being between 0 and 2 * value (used
// for results below 2^(-2^46), far under every text but "0").
struct Value {
    Wide value;
    double relError = 0.0;
};

// Binomial, n trials, success probability p: 0 <= p <= 1, n >= 0.
// Term for 0 <= k <= n; sum for k >= 0 (1 from k >= n on).
Value BinomialTerm(std::int32_t n, std::int32_t k, extended p);
Value BinomialSum(std::int32_t n, std::int32_t k, extended p);

// Hypergeometric, sample n from NGr items of which M are marked:
// 0 <= M <= NGr, 0 <= n <= NGr. Term for any k (0 outside the support), sum
// for any k.
Value HypergeometricTerm(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
Value HypergeometricSum(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);

// Poisson with mean mu >= 0 (finite); k >= 0.
Value PoissonTerm(std::int32_t k, extended mu);
Value PoissonSum(std::int32_t k, extended mu);

// Geometric p (1 - p)^(k - 1), 0 <= p <= 1, k >= 1; the sum 1 - (1 - p)^k.
Value GeometricTerm(std::int32_t k, extended p);
Value GeometricSum(std::int32_t k, extended p);

// The value as the nearest extended (0 far below the denormals); and the
// ends of the interval that holds every x with |x - exact| <= widen * exact
// + eta, rounded outward to extended (the lower end 0 where it reaches 0).
// widen >= 0, 0 <= eta <= 2^-16000.
extended ToExtended(const Wide& w);
extended LowerExtended(const Value& v, double widen, double log2Eta);
extended UpperExtended(const Value& v, double widen, double log2Eta);

// An upper bound of ln C(a, b), 0 <= b <= a (for deciding from the
// parameters that no coefficient guard can refuse).
double LnChooseUpper(std::int64_t a, std::int64_t b);

// The value as a long double logarithm base 10, for picking the shown
// digit's unit (-infinity for 0).
double Log10Of(const Wide& w);

}  // namespace kalmira::accurate
