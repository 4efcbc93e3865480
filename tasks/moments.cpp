// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/moments.h"

#include <cmath>

namespace kalmira::tasks {

using bounded::kU;
using bounded::quad;

quad QuadSqrt(quad x)
{
    if (x == 0) return 0;
    // The double root is within 2^-52 relatively (the conversion and the
    // root round once each). A Newton step s' = (s + x/s)/2 squares the
    // relative error e to e^2/2 (plus its own three roundings): 2^-105
    // after the first, below 2^-200 plus the roundings after the second.
    quad s = std::sqrt(static_cast<double>(x));
    s = (s + x / s) / 2;
    s = (s + x / s) / 2;
    return s;
}

Moments BinomialMoments(std::int32_t n, extended p)
{
    Moments m;
    const quad pq = p;
    // n p: 31 bits times 64 is exact in quad (113 bits).
    const quad mean = static_cast<quad>(n) * pq;
    m.mean = {bounded::FromQuad(mean).value, 0.0};
    // 1 - p is exact in quad unless p < 2^-49 (u); the product rounds once
    // (u), the root adds 4u and halves the rest.
    const quad variance = mean * (1 - pq);
    m.deviation = {bounded::FromQuad(QuadSqrt(variance)).value, 6 * kU * bounded::kBoundSlack};
    m.meanNearest = static_cast<extended>(mean);
    m.deviationNearest = static_cast<extended>(QuadSqrt(variance));
    return m;
}

}  // namespace kalmira::tasks
