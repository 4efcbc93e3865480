// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a chart asks of a distribution, and nothing more: a chart is built
// from these questions alone, so the answers can come from the program's
// calculations or, in a test, from a small distribution whose values are
// known exactly.

#include <cstdint>
#include <string>

#include "x87/extended.h"

namespace kalmira {

// A distribution on the integers Lowest() .. Highest().
class DiscreteSource {
public:
    virtual ~DiscreteSource() = default;
    virtual std::int64_t Lowest() const = 0;
    // For distributions without an upper end, the largest k a field can hold.
    virtual std::int64_t Highest() const = 0;
    // P(k1 <= X <= k2) for Lowest() <= k1 <= k2 <= Highest().
    virtual extended Between(std::int64_t k1, std::int64_t k2) const = 0;
    // The smallest k with P(X <= k) >= q, for 0 < q < 1.
    virtual std::int64_t Quantile(extended q) const = 0;
};

// A distribution with a density.
class ContinuousSource {
public:
    virtual ~ContinuousSource() = default;
    // The lower end of the support (0 for the exponential distribution);
    // -infinity where there is none.
    virtual extended Lowest() const = 0;
    virtual extended Density(extended x) const = 0;
    // The x with P(X <= x) = q, for 0 < q < 1.
    virtual extended Quantile(extended q) const = 0;
    // How the density is written on the vertical axis, UTF-8
    // ("Dichte f(x)", "φ(x)").
    virtual std::string DensityName() const = 0;
};

}  // namespace kalmira
