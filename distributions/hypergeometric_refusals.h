// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// HypGeoVert's parameter check, and the runs of consecutive terms of
// HypGeoVertSumme that it refuses for the same reason.
//
// A cumulative call far beyond the support would otherwise show one box per
// refused term (10^9 of them for k = 10^9): a run of terms refused for the
// same condition shows the box of its first term only, and the terms after it
// up to the next accepted term add nothing (each would add 0).

#include <cstdint>

namespace kalmira {

// The first of HypGeoVert's three conditions that term k violates, in the
// order the function checks them, in 32-bit wrapping arithmetic.
enum class HypRefusal : std::uint8_t {
    None,
    MBelowK,           // M < k
    RestBelowNMinusK,  // NGr - M < n - k
    NAboveNGr,         // n > NGr
};

HypRefusal HypGeoRefusal(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);

// The last term j (i <= j <= last) such that every term of i .. j has the same
// HypGeoRefusal as term i: for a refused term the end of its run, for an
// accepted one the end of its stretch of accepted terms. Constant time.
std::int64_t EndOfSameRefusal(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int64_t i,
                              std::int64_t last);

}  // namespace kalmira
