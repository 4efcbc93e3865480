// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long products that carry their own binary exponent.
//
// A value is kept as significand * 2^exponent. Scaling by a power of two is
// exact, so as long as the significand stays in the normal range every
// multiplication and division rounds exactly as the same operation on plain
// extended values does while those stay in the normal range; only the
// exponent can no longer overflow or underflow on the way. The value is
// rounded into extended once, at the end.

#include <cmath>
#include <cstdint>

#include "x87/extended.h"
#include "x87/fpu_setting.h"
#include "x87/instructions.h"

namespace kalmira {

struct ScaledProduct {
    extended significand = 1.0L;
    std::int64_t exponent = 0;
};

// x (finite) as m * 2^e with 1 <= |m| < 2, exactly; 0 stays 0 with exponent 0.
inline ScaledProduct Split(extended x)
{
    if (x == 0.0L || !std::isfinite(x)) return {x, 0};
    // A denormal is normalized by the library (fxtract would flag it).
    if (std::fabs(x) < 0x1p-16382L) {
        const int e = std::ilogb(x);
        return {std::scalbn(x, -e), e};
    }
    // fxtract splits a normal number exactly; its exponent is a whole number,
    // stored without rounding.
    const Extracted parts = ExtractExponent(x);
    return {parts.significand, WholeNumber(parts.exponent)};
}

// The same value with its significand split again, as Split does.
inline ScaledProduct Normalized(ScaledProduct v)
{
    ScaledProduct s = Split(v.significand);
    s.exponent += v.exponent;
    return s;
}

// a * b and a / b, one rounding of the significands each.
inline ScaledProduct Times(ScaledProduct a, ScaledProduct b)
{
    return Normalized({a.significand * b.significand, a.exponent + b.exponent});
}
inline ScaledProduct Over(ScaledProduct a, ScaledProduct b)
{
    return Normalized({a.significand / b.significand, a.exponent - b.exponent});
}

// b^m for m >= 1 by the integer power's binary method from the lowest bit
// (result := result * X for every set bit, X := X * X in between).
inline ScaledProduct ScaledIntPower(extended b, std::uint32_t m)
{
    ScaledProduct result;
    ScaledProduct x = Split(b);
    for (;;) {
        const bool bit = (m & 1u) != 0;
        m >>= 1;
        if (bit) {
            result = Times(result, x);
            if (m == 0) break;
        }
        x = Times(x, x);
    }
    return result;
}

// Loops that multiply by factors of at most 2^33 bring the significand back
// below this bound every 64 steps at the latest (2^8192 * 2^(33 * 64) is far
// below the largest extended); scaling down by 2^8192 is exact.
inline constexpr extended kRescaleAbove = 0x1p8192L;
inline void RescaleIfLarge(extended& significand, std::int64_t& exponent)
{
    // The bound is loaded here each time rather than held across the
    // caller's loop: the x87 unit has eight registers, and the kernels need
    // them for their lanes.
    extended limit = kRescaleAbove;
    Pin(limit);
    while (std::fabs(significand) >= limit) {
        significand *= 0x1p-8192L;
        exponent += 8192;
    }
}

// The value rounded once into extended: exact in the normal range, a
// denormal or 0 only when the value is that small; above the range the
// overflow error (Checked) or the overflow flag and infinity (Unchecked).
template <class Ops>
extended RoundedValue(ScaledProduct v)
{
    if (v.significand == 0.0L || !std::isfinite(v.significand)) return v.significand;
    v = Normalized(v);
    if (v.exponent > 16383)  // at least 2^16384: the multiplication overflows
        return Ops::Mul(TimesPowerOfTwo(v.significand, 16383), 2.0L);
    if (v.exponent >= -16382) return TimesPowerOfTwo(v.significand, v.exponent);
    // Below the normal range: m * 2^-16382 is exact, and the multiplication
    // by the remaining power of two (itself normal) rounds once onto the
    // denormal grid. Below 2^-32764 both factors are clamped, the product is
    // still far below half the smallest denormal and rounds to 0 as well.
    const extended low = TimesPowerOfTwo(v.significand, -16382);
    const auto rest = static_cast<int>(v.exponent < -32764 ? -16382 : v.exponent + 16382);
    return Ops::Mul(low, TimesPowerOfTwo(1.0L, rest));
}

}  // namespace kalmira
