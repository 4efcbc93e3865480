// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_test_sources.h"

namespace kalmira::test {

WeightedSource::WeightedSource(std::int64_t lowest, std::vector<std::uint64_t> weights) : lowest(lowest)
{
    prefix.push_back(0);
    for (const std::uint64_t w : weights) prefix.push_back(prefix.back() + w);
}

std::uint64_t WeightedSource::WeightOf(std::int64_t k1, std::int64_t k2) const
{
    return prefix[static_cast<std::size_t>(k2 - lowest + 1)] - prefix[static_cast<std::size_t>(k1 - lowest)];
}

extended WeightedSource::Between(std::int64_t k1, std::int64_t k2) const
{
    return static_cast<extended>(WeightOf(k1, k2)) / static_cast<extended>(Total());
}

std::int64_t WeightedSource::Quantile(extended q) const
{
    // The first prefix sum that reaches q W; W is below 2^63, so q W and the
    // sums compare exactly enough in extended (64-bit significand).
    const extended wanted = q * static_cast<extended>(Total());
    std::size_t i = 1;
    while (i + 1 < prefix.size() && static_cast<extended>(prefix[i]) < wanted) ++i;
    return lowest + static_cast<std::int64_t>(i) - 1;
}

WeightedSource Uniform(std::int64_t count)
{
    return WeightedSource(0, std::vector<std::uint64_t>(static_cast<std::size_t>(count), 1));
}

}  // namespace kalmira::test
