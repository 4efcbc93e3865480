// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast kernels behind the cumulative functions. Each gives exactly what
// the plain sum of complete single-term calls gives (same operations, same
// order, same rounding of every term, the sum added in increasing order, the
// same messages and faults at the same point), only sooner:
//  - terms are computed ahead on all cores and replayed in order (term_engine);
//  - independent terms run interleaved so the x87 unit's latency is hidden;
//  - work that provably cannot change a bit is skipped: a guard's logarithms
//    while the product is far below the limit, a binomial term whose value
//    is provably below half the smallest denormal (BinomialNegligible),
//    multiplications by +-1, repeated squarings and coefficients that are
//    the same in every term.
// Anything unusual in a term (a fault, a message, a guard near its limit,
// arguments outside the plain ranges) is computed by the plain function.

#include <cstdint>

#include "numbertext/extended.h"

namespace kalmira {

extended FastBinomVertSumme(std::int32_t n, std::int32_t k, extended p);
extended FastHypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
extended FastPoissonVertSumme(std::int32_t k, extended mu);
extended FastGeoVertSumme(std::int32_t k, extended p);

// A product below this can be multiplied by any 32-bit count and stay below
// 2^16381, whose decimal logarithm (about 4931.2) is so far below Log10Grenze
// (4932.0414) that the rounded logarithms of the guard cannot reach it: the
// guard passes, and its two logarithms need not be computed.
inline constexpr extended kGuardSafe = 0x1p16350L;

}  // namespace kalmira
