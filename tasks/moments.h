// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// μ = n p and σ = √(n p (1 − p)) of a binomial distribution, as values with
// proven bounds (for their 12-digit texts) and as the nearest extended (the
// normal approximation's parameters).

#include <cstdint>

#include "bounded/wide.h"

namespace kalmira::tasks {

struct Moments {
    bounded::Value mean, deviation;
    extended meanNearest = 0, deviationNearest = 0;
};

// n >= 0, 0 <= p <= 1.
Moments BinomialMoments(std::int32_t n, extended p);

// √x for a quad x >= 0 in the double range, within 4 units of the quad's
// rounding (2^-113) relatively: two Newton steps from the double root.
bounded::quad QuadSqrt(bounded::quad x);

}  // namespace kalmira::tasks
