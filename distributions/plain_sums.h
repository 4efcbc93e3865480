// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cumulative functions as they are defined (plain_sums.cpp): complete
// single-term calls added in increasing order (AddInOrder, plain_sum.h),
// after the one check of a real parameter's domain; for HypGeoVertSumme, a
// run of terms refused for the same condition as the term before is passed
// over after its first.
//
// The program's BinomVertSumme and its siblings (UDiskrVerteilungen.h) are
// these loops or the kernels (kernels/cumulative_sums.h), whichever sums
// library the build links; the kernels must give exactly what these give.

#include <cstdint>

#include "x87/extended.h"

namespace kalmira::plain {

extended BinomVertSumme(std::int32_t n, std::int32_t k, extended p);
extended HypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
extended PoissonVertSumme(std::int32_t k, extended mu);
extended GeoVertSumme(std::int32_t k, extended p);

}  // namespace kalmira::plain
