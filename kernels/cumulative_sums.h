// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast kernels of the cumulative functions, one file per distribution
// (binomial_kernel.cpp, hypergeometric_kernel.cpp, poisson_kernel.cpp,
// geometric_kernel.cpp), beside the plain loops they must equal
// (distributions/plain_sums.h).
//
// The kernel gives exactly what the plain loop gives (same operations, same
// order, same rounding of every term, the same messages and faults at the
// same point), only sooner:
//  - terms are computed ahead on all cores and replayed in order (term_engine;
//    the Poisson sum, at most 1755 terms, is added on the calling thread);
//  - independent terms run interleaved so the x87 unit's latency is hidden;
//  - work that provably cannot change a bit is skipped: a guard's logarithms
//    while the product is far below the limit, a binomial term whose value
//    is provably below half the smallest denormal (BinomialNegligible),
//    multiplications by +-1, repeated squarings and coefficients that are
//    the same in every term.
// Anything unusual in a term (a fault, a message, a guard near its limit,
// arguments outside the plain ranges) is computed by the plain function.

#include <cstdint>

#include "x87/extended.h"

namespace kalmira {

extended FastBinomVertSumme(std::int32_t n, std::int32_t k, extended p);
extended FastHypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
extended FastPoissonVertSumme(std::int32_t k, extended mu);
extended FastGeoVertSumme(std::int32_t k, extended p);

}  // namespace kalmira
