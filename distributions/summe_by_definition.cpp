// SPDX-License-Identifier: GPL-3.0-or-later
// The program's cumulative functions in a build that links the plain loops
// instead of the kernels (KALMIRA_PLAIN_SUMS): slow for large k, but nothing
// between the definition and the result.
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/plain_sums.h"

namespace kalmira {

extended BinomVertSumme(std::int32_t n, std::int32_t k, extended p)
{
    return plain::BinomVertSumme(n, k, p);
}

extended HypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    return plain::HypGeoVertSumme(n, NGr, M, k);
}

extended PoissonVertSumme(std::int32_t k, extended mu)
{
    return plain::PoissonVertSumme(k, mu);
}

extended GeoVertSumme(std::int32_t k, extended p)
{
    return plain::GeoVertSumme(k, p);
}

}  // namespace kalmira
