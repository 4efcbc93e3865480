// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces of the wide arithmetic that the accurate evaluator and the
// questions share: GCC's __float128 (113-bit significand, rounding unit
// u = 2^-113; its four operations only, so every target links it), its bits,
// exact powers of two and exponent splits, and the sum of terms walked
// outward from the mode by their ratios with its proven bound.

#include <cstdint>
#include <cstring>
#include <limits>

#include "common/run_control.h"

namespace kalmira::accurate::wide_arithmetic {

using quad = __float128;

inline constexpr double kU = 0x1p-113;
inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline unsigned __int128 Bits(quad x)
{
    unsigned __int128 b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline quad FromBits(unsigned __int128 b)
{
    quad x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// 2^e for -16382 <= e <= 16383, exactly.
inline quad Pow2(int e)
{
    return FromBits(static_cast<unsigned __int128>(e + 16383) << 112);
}

// x > 0 finite: x = m 2^e with m in [1/2, 1), exactly.
inline quad Frexp(quad x, std::int64_t& e)
{
    unsigned __int128 b = Bits(x);
    int biased = static_cast<int>((b >> 112) & 0x7fff);
    std::int64_t adjust = 0;
    if (biased == 0) {  // subnormal: scale into the normal range first (exact)
        x *= Pow2(113);
        b = Bits(x);
        biased = static_cast<int>((b >> 112) & 0x7fff);
        adjust = -113;
    }
    e = biased - 16382 + adjust;
    const unsigned __int128 exponentField = static_cast<unsigned __int128>(0x7fff) << 112;
    return FromBits((b & ~exponentField) | (static_cast<unsigned __int128>(16382) << 112));
}

inline quad Abs(quad x)
{
    return x < 0 ? -x : x;
}

// |x| as a double, for bounds (x of moderate size; beyond DBL_MAX infinity).
inline double Mag(quad x)
{
    return static_cast<double>(Abs(x));
}

// t_i = 1, t_j for j = i + step, i + 2 step, ... up to `end` by the ratios
// ratio(j) = t_{j + step} / t_j, which fall monotonically along the way (all
// uses go away from the mode of a log-concave distribution), each computed
// within ratioRel. Stops where the rest is provably below 10^-30 of the sum:
// once a ratio r < 1, every later one is at most r and the rest at most
// t r / (1 - r) (counted twice for the rounding of r). Term j steps out
// carries j (ratioRel + u) relative error (its j ratios and j products), the
// in-order sum of positive terms steps * u of the sum. A run longer than
// kMaxSteps gives up (never reached within the parameter ranges: at most
// about 12 deviations of the distribution, below 10^6 steps). A run that is
// asked to stop stops between two terms (PollCancelEvery).
struct Walk {
    quad sum;
    double rel;
};
inline constexpr std::int64_t kMaxSteps = 50'000'000;

template <class Ratio>
Walk SumOutward(std::int64_t i, std::int64_t end, int step, double ratioRel, const Ratio& ratio)
{
    const quad tolerance = quad(1e-30);
    quad s = 1, t = 1;
    std::int64_t steps = 0;
    double truncation = 0;
    std::uint64_t polls = 0;
    while (i != end) {
        PollCancelEvery(polls);
        const quad r = ratio(i);
        if (r < 1) {
            const quad rest = t * r / (1 - r);
            if (rest <= tolerance * s) {
                truncation = 2 * Mag(rest / s);
                break;
            }
        }
        t *= r;
        s += t;
        i += step;
        if (++steps > kMaxSteps) return {s, kInf};
    }
    const double n = static_cast<double>(steps);
    return {s, (n * (ratioRel + kU) + n * kU) * 1.01 + truncation};
}

}  // namespace kalmira::accurate::wide_arithmetic
