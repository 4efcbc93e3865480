// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The discrete distributions: P(X = k) and P(X <= k). Every cumulative
// function adds complete single-term calls in increasing order.

#include <cstdint>

#include "x87/extended.h"

namespace kalmira {

// C(n, k) p^k (1 - p)^(n - k), built from the smaller side of n/2 as a
// product carrying its own binary exponent; 0 outside 0 <= k <= n. Reports
// its progress (n may be 2^31).
extended BinomVert(std::int32_t n, std::int32_t k, extended p);
extended BinomVertSumme(std::int32_t n, std::int32_t k, extended p);

// C(M, k) / C(NGr, n) * C(NGr - M, n - k); a Meldung and 0 when
// M < k, NGr - M < n - k or n > NGr.
extended HypGeoVert(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
// The terms 0 .. k added in order, except that a run of terms refused for the
// same condition shows only its first term's box and adds only its 0
// (hypergeometric_refusals.h).
extended HypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);

// (e^(-mu) * mu^k) / k!, the three as products carrying their own binary
// exponent; 0 for k < 0; a Meldung and 0 when mu < 0.
extended PoissonVert(std::int32_t k, extended mu);
extended PoissonVertSumme(std::int32_t k, extended mu);

// (1 - p)^(k - 1) * p for k >= 1, 0 otherwise; the sum starts at 1. A
// Meldung and 0 when p < 0 or p > 1.
extended GeoVert(std::int32_t k, extended p);
extended GeoVertSumme(std::int32_t k, extended p);

}  // namespace kalmira
