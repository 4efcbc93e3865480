// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// P(a <= X <= b) of the four discrete distributions, accurate: summed from
// the term nearest the mode inside [a, b] outward in both directions, so
// nothing is ever subtracted (P(X >= k) and P(X <= k) are the ranges up to
// the support's ends). And the same value exactly, where the arithmetic of a
// plain sum happens to be exact in __float128 (p = 1/2, say): what settles a
// text that lies exactly on a rounding boundary.
//
// Parameters as questions::CheckParameters accepts them; a > b is the
// caller's to refuse (the range is then empty and its value 0).

#include <cstdint>
#include <optional>

#include "accurate/exact_discrete.h"
#include "bounded/wide.h"

namespace kalmira::questions {

struct Parameters;

// P(a <= X <= b) for a discrete group, the bounds cut to the support.
bounded::Value DiscreteRange(const Parameters& parameters, std::int64_t a, std::int64_t b);

// P(X = k).
bounded::Value DiscreteTerm(const Parameters& parameters, std::int64_t k);

// P(a <= X <= b) exactly, where every step of the plain sum (binomial,
// hypergeometric, geometric; at most a few thousand terms) is exact in
// __float128; nothing otherwise.
std::optional<bounded::quad> ExactDiscreteRange(const Parameters& parameters, std::int64_t a, std::int64_t b);

// P(a <= X <= b) exactly as a fraction (accurate/exact_discrete.h), where
// its integers stay within that unit's limits; nothing otherwise (and for
// the Poisson distribution, whose values are never such fractions).
std::optional<accurate::Fraction> ExactDiscreteFraction(const Parameters& parameters, std::int64_t a,
                                                        std::int64_t b);

// The support's ends (the Poisson and geometric upper end: 2^62).
struct Support {
    std::int64_t low, high;
};
Support DiscreteSupport(const Parameters& parameters);

}  // namespace kalmira::questions
