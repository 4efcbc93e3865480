// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast first stage of the accurate evaluator: the same exact values as
// accurate_discrete.h, computed in the x87 unit's own extended arithmetic
// (64-bit significand, round to nearest; no transcendental instruction) with
// a running bound on the error that the code beside it proves. Its bounds
// are wider than the wide stage's (about 10^-17 relative for classroom
// sizes, up to about 10^-14 for sums at n near 2^31), which settles almost
// every 12-digit text; the wide stage runs only where it does not.
//
// In fast_stage.cpp, in this order:
//  1. The x87 setting the proofs assume (64 bits, round to nearest), and
//     powers by the binary method with a separate exponent.
//  2. The binomial term as a product, C(n, k') p^k (1 - p)^(n - k), where
//     that is short (k' = min(k, n - k) <= 512, n <= 2^20).
//  3. The binomial sum: the start term (2., or the wide stage's term), then
//     the walk outward from it by the ratio recurrence in extended, summed
//     with an error-free transformation (TwoSum), its error bounded at run
//     time from the weighted sum of the terms; as the sum below k or 1 minus
//     the sum above k, as the wide stage chooses.
//  4. The hypergeometric term as three coefficients' products (each reduced
//     count <= 512) and the sum by the same walk (its ratios are quotients
//     of exact integers).
//  5. The geometric term p (1 - p)^(k - 1) and sum 1 - (1 - p)^k by the
//     binary power (k <= 2^20).
//  6. The Poisson sum: the wide stage's start term (an exponential), the
//     walk by the ratios i / mu or mu / (i + 1) in extended.
//
// Each function gives nothing where it cannot prove its bound (another
// floating-point setting, p below 2^-16000, a walk longer than expected, a
// term too long for 2.); the caller then takes the wide stage.

#include <cstdint>
#include <optional>

#include "bounded/wide.h"
#include "x87/extended.h"

namespace kalmira::accurate {

// Binomial, 0 <= k <= n, 0 < p < 1.
std::optional<bounded::Value> FastBinomialTerm(std::int32_t n, std::int32_t k, extended p);
// Binomial P(X <= k), 0 < k < n, 0 < p < 1.
std::optional<bounded::Value> FastBinomialSum(std::int32_t n, std::int32_t k, extended p);
// Hypergeometric, 0 <= M <= NGr, 0 <= n <= NGr; the term for k in the
// support, the sum for k strictly inside it.
std::optional<bounded::Value> FastHypergeometricTerm(std::int32_t n, std::int32_t NGr, std::int32_t M,
                                                     std::int32_t k);
std::optional<bounded::Value> FastHypergeometricSum(std::int32_t n, std::int32_t NGr, std::int32_t M,
                                                    std::int32_t k);
// Geometric, k >= 1, 0 < p < 1.
std::optional<bounded::Value> FastGeometricTerm(std::int32_t k, extended p);
std::optional<bounded::Value> FastGeometricSum(std::int32_t k, extended p);
// Poisson P(X <= k), k >= 1, 2^-16000 <= mu <= 2^40.
std::optional<bounded::Value> FastPoissonSum(std::int32_t k, extended mu);

}  // namespace kalmira::accurate
