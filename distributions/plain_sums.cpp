// SPDX-License-Identifier: GPL-3.0-or-later
// The cumulative functions as they are defined: complete single-term calls
// added in increasing order (AddInOrder), after the one check of a real
// parameter's domain.
#include "distributions/plain_sums.h"

#include "distributions/UDiskrVerteilungen.h"
#include "distributions/hypergeometric_refusals.h"
#include "distributions/parameter_domains.h"
#include "distributions/plain_sum.h"
#include "x87/fpu_setting.h"

namespace kalmira {

extended plain::BinomVertSumme(std::int32_t n, std::int32_t k, extended p)
{
    return AddInOrder(0, k, [&](std::int32_t i) { return BinomVert(n, i, p); });
}

extended plain::HypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    extended s = 0.0L;
    HypRefusal previous = HypRefusal::None;
    for (std::int64_t i = 0; i <= k; ++i) {
        const auto term = static_cast<std::int32_t>(i);
        const HypRefusal refusal = HypGeoRefusal(n, NGr, M, term);
        // Terms refused for the same condition as the term before show no box
        // and add nothing.
        if (refusal != HypRefusal::None && refusal == previous) continue;
        previous = refusal;
        s = Checked::Add(s, HypGeoVert(n, NGr, M, term));
    }
    return s;
}

extended plain::PoissonVertSumme(std::int32_t k, extended mu)
{
    // A refused mean shows its box once for the whole sum.
    if (RefusesPoissonMu(mu)) return 0.0L;
    return AddInOrder(0, k, [&](std::int32_t i) { return PoissonVert(i, mu); });
}

extended plain::GeoVertSumme(std::int32_t k, extended p)
{
    // A refused p shows its box once for the whole sum.
    if (RefusesGeoP(p)) return 0.0L;
    return AddInOrder(1, k, [&](std::int32_t i) { return GeoVert(i, p); });
}

}  // namespace kalmira
