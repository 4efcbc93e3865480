// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cumulative functions as the plain loops they are defined as: one
// complete single-term call after the other, added in increasing order, after
// the one check of a real parameter's domain (for HypGeoVertSumme, a run of
// terms refused for the same condition as the term before is passed over
// after its first). The shipped kernels must match them bit for bit; the
// benchmarks measure against them.

#include <cstdint>

#include "numbertext/extended.h"

namespace kalmira::baseline {

extended BinomVertSumme(std::int32_t n, std::int32_t k, extended p);
extended HypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
extended PoissonVertSumme(std::int32_t k, extended mu);
extended GeoVertSumme(std::int32_t k, extended p);

}  // namespace kalmira::baseline
