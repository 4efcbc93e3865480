// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The normal and the exponential distribution, accurate: P(a <= X <= b),
// the tails and the density as values with proven bounds (bounded/), and
// the quantile. The tails come from erfc and e^-y themselves; an interval on
// one side of the normal's mean is the difference of two tails (its bound
// grows where they cancel), or of two erf values where both ends lie within
// one deviation of the mean; one across the mean the sum of two erf values.

#include "bounded/wide.h"

namespace kalmira::questions {

struct Parameters;

// P(a <= X <= b) = P(a < X < b), a <= b.
bounded::Value ContinuousRange(const Parameters& parameters, extended a, extended b);

// P(X > x) and P(X <= x).
bounded::Value ContinuousUpper(const Parameters& parameters, extended x);
bounded::Value ContinuousLower(const Parameters& parameters, extended x);

// The density at x.
bounded::Value ContinuousDensity(const Parameters& parameters, extended x);

// The x with P(X <= x) = q, 0 < q < 1, as the nearest extended (its error
// within a few units of 10^-30 of max(|x|, |mu|, sigma) for the normal).
extended ContinuousQuantile(const Parameters& parameters, extended q);

}  // namespace kalmira::questions
