// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scaling a value by a power of ten with three small tables, shared by the
// text conversions. Each table entry is the extended nearest to its power.

#include <cstdint>
#include <limits>

#include "x87/extended.h"

namespace kalmira {

// 10^0 .. 10^31
extern const extended kPow10Ones[32];
// 10^(32*i), i = 0 .. 15 (entry 0 unused)
extern const extended kPow10Thirty2s[16];
// 10^(512*i), i = 0 .. 9 (entry 0 unused)
extern const extended kPow10FiveTwelves[10];

// v * 10^n (n > 0) or v / 10^|n| (n < 0), one rounded step per table factor,
// under the arithmetic policy Ops (Checked raises on overflow, Unchecked leaves
// the flag for the caller). |n| >= 5120 short-cuts to +inf or 0 with no fault.
template <class Ops>
extended ScalePow10(extended v, std::int64_t n)
{
    if (n == 0) return v;
    if (n >= 5120) return std::numeric_limits<extended>::infinity();
    if (n <= -5120) return 0.0L;
    const std::int64_t a = n < 0 ? -n : n;
    const auto step = [&](extended factor) { v = n > 0 ? Ops::Mul(v, factor) : Ops::Div(v, factor); };
    step(kPow10Ones[a % 32]);
    if ((a / 32) % 16 != 0) step(kPow10Thirty2s[(a / 32) % 16]);
    if (a / 512 != 0) step(kPow10FiveTwelves[a / 512]);
    return v;
}

}  // namespace kalmira
