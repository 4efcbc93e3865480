// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The accurate evaluator of the four discrete distributions: the
// exact P(X = k) and P(X <= k) at the extended parameters, in arithmetic
// wider than extended, each with an error bound the code proves.
//
// Built on the bounded functions of bounded/ (the wide arithmetic and its
// values, ln, ln(1 - p), e^L, ln m!, 1 - e^-y); in accurate_discrete.cpp,
// in this order:
//  1. One term: its logarithm from ln m!, ln p and ln(1 - p) (binomial,
//     hypergeometric, Poisson, geometric), exponentiated.
//  2. A sum: from the starting term outward, away from the mode, by the
//     ratio recurrence (bounded/outward_sum.h), stopped where a geometric
//     bound shows the rest below 10^-30 of the sum; P(X <= k) as that sum
//     when k lies below the mode, else as 1 minus the sum from k + 1 up. The
//     geometric sum in closed form, 1 - (1 - p)^k = 1 - e^(k ln(1 - p)).
//     The cost never grows with k beyond the terms within about 12 standard
//     deviations of the mode.
//
// Nothing here touches the program's extended arithmetic, shows a box or
// raises: a parameter outside the domain named below is the caller's to
// avoid. Results that leave even the wide range come back with an infinite
// bound (the caller then cannot decide anything from them).
//
// The binomial, hypergeometric and geometric functions and the Poisson sum
// also come staged: the fast stage (fast_stage.h, the x87 unit's arithmetic
// with its own proven bound) first, and the wide stage only where the caller
// finds the fast value not enough.

#include <cstdint>
#include <functional>

#include "bounded/wide.h"
#include "x87/extended.h"

namespace kalmira::accurate {

using bounded::Value;
using bounded::Wide;

// Binomial, n trials, success probability p: 0 <= p <= 1, n >= 0.
// Term for 0 <= k <= n; sum for k >= 0 (1 from k >= n on).
Value BinomialTerm(std::int32_t n, std::int32_t k, extended p);
Value BinomialSum(std::int32_t n, std::int32_t k, extended p);
// Staged: the fast stage's value where it has one and `enough` accepts it
// (its interval decides what the caller needs), else the wide value above.
using Enough = std::function<bool(const Value&)>;
Value BinomialTerm(std::int32_t n, std::int32_t k, extended p, const Enough& enough);
Value BinomialSum(std::int32_t n, std::int32_t k, extended p, const Enough& enough);

// Hypergeometric, sample n from NGr items of which M are marked:
// 0 <= M <= NGr, 0 <= n <= NGr. Term for any k (0 outside the support), sum
// for any k.
Value HypergeometricTerm(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
Value HypergeometricSum(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
Value HypergeometricTerm(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k,
                         const Enough& enough);
Value HypergeometricSum(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k,
                        const Enough& enough);

// Poisson with mean mu >= 0 (finite); k >= 0.
Value PoissonTerm(std::int32_t k, extended mu);
Value PoissonSum(std::int32_t k, extended mu);
Value PoissonSum(std::int32_t k, extended mu, const Enough& enough);

// Geometric p (1 - p)^(k - 1), 0 <= p <= 1, k >= 1; the sum 1 - (1 - p)^k.
Value GeometricTerm(std::int32_t k, extended p);
Value GeometricSum(std::int32_t k, extended p);
Value GeometricTerm(std::int32_t k, extended p, const Enough& enough);
Value GeometricSum(std::int32_t k, extended p, const Enough& enough);

// How often this thread's staged calls ended in each stage (for the
// benchmark's shares; nothing else reads them).
struct StageCounts {
    std::uint64_t fast = 0;  // the fast stage's value was enough
    std::uint64_t wide = 0;  // the wide stage ran
};
StageCounts& ThisThreadsStageCounts();

}  // namespace kalmira::accurate
