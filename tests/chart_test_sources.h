// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small distributions for the chart tests whose every value is an exact
// rational: whole-number weights w(k) on Lowest() .. Highest(), P(X = k) =
// w(k) / W with W the sum of the weights, each probability rounded once.

#include <cstdint>
#include <vector>

#include "chart/chart_source.h"

namespace kalmira::test {

class WeightedSource : public DiscreteSource {
public:
    WeightedSource(std::int64_t lowest, std::vector<std::uint64_t> weights);
    std::int64_t Lowest() const override { return lowest; }
    std::int64_t Highest() const override { return lowest + static_cast<std::int64_t>(prefix.size()) - 2; }
    extended Between(std::int64_t k1, std::int64_t k2) const override;
    std::int64_t Quantile(extended q) const override;
    // The weights of k1 .. k2 added, as whole numbers.
    std::uint64_t WeightOf(std::int64_t k1, std::int64_t k2) const;
    std::uint64_t Total() const { return prefix.back(); }

private:
    std::int64_t lowest;
    std::vector<std::uint64_t> prefix;  // prefix[i] = w(lowest) + ... + w(lowest + i - 1)
};

// `count` values from 0 with weight 1 each.
WeightedSource Uniform(std::int64_t count);

// Weights whose upper part lies beyond the largest k the source admits, as
// the geometric distribution's does beyond the largest k a field holds.
class CutSource : public WeightedSource {
public:
    CutSource(WeightedSource whole, std::int64_t highest) : WeightedSource(std::move(whole)), highest(highest)
    {
    }
    std::int64_t Highest() const override { return highest; }

private:
    std::int64_t highest;
};

// The density 1/2 on [0, 2]: P(X <= x) = x / 2.
class HalfOnZeroToTwo : public ContinuousSource {
public:
    extended Lowest() const override { return 0; }
    extended Density(extended x) const override { return x >= 0 && x <= 2 ? 0.5L : 0; }
    extended Quantile(extended q) const override { return 2 * q; }
    std::string DensityName() const override { return "Dichte f(x)"; }
};

}  // namespace kalmira::test
