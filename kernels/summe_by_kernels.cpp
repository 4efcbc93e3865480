// SPDX-License-Identifier: GPL-3.0-or-later
// The program's cumulative functions when the kernels are linked: the domain
// check the definition makes once for the whole sum, then the kernel.
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/parameter_domains.h"
#include "kernels/cumulative_sums.h"

namespace kalmira {

extended BinomVertSumme(std::int32_t n, std::int32_t k, extended p)
{
    return FastBinomVertSumme(n, k, p);
}

extended HypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    return FastHypGeoVertSumme(n, NGr, M, k);
}

extended PoissonVertSumme(std::int32_t k, extended mu)
{
    // Before any term: the kernel never sees a refused mean.
    if (RefusesPoissonMu(mu)) return 0.0L;
    return FastPoissonVertSumme(k, mu);
}

extended GeoVertSumme(std::int32_t k, extended p)
{
    if (RefusesGeoP(p)) return 0.0L;
    return FastGeoVertSumme(k, p);
}

}  // namespace kalmira
