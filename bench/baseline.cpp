// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/baseline.h"

#include "distributions/UDiskrVerteilungen.h"
#include "distributions/hypergeometric_refusals.h"
#include "distributions/parameter_domains.h"
#include "numbertext/fpu_setting.h"

namespace kalmira::baseline {

namespace {
template <class Term>
extended PlainSum(std::int64_t first, std::int64_t last, const Term& term)
{
    extended s = 0.0L;
    for (std::int64_t i = first; i <= last; ++i)
        s = Checked::Add(s, term(static_cast<std::int32_t>(i)));
    return s;
}
}  // namespace

extended BinomVertSumme(std::int32_t n, std::int32_t k, extended p)
{
    return PlainSum(0, k, [&](std::int32_t i) { return kalmira::BinomVert(n, i, p); });
}

extended HypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    extended s = 0.0L;
    HypRefusal previous = HypRefusal::None;
    for (std::int64_t i = 0; i <= k; ++i) {
        const auto term = static_cast<std::int32_t>(i);
        const HypRefusal refusal = HypGeoRefusal(n, NGr, M, term);
        // Terms refused for the same condition as the term before show no box
        // and add nothing.
        if (refusal != HypRefusal::None && refusal == previous)
            continue;
        previous = refusal;
        s = Checked::Add(s, kalmira::HypGeoVert(n, NGr, M, term));
    }
    return s;
}

extended PoissonVertSumme(std::int32_t k, extended mu)
{
    // A refused mean shows its box once for the whole sum.
    if (RefusesPoissonMu(mu))
        return 0.0L;
    return PlainSum(0, k, [&](std::int32_t i) { return kalmira::PoissonVert(i, mu); });
}

extended GeoVertSumme(std::int32_t k, extended p)
{
    if (RefusesGeoP(p))
        return 0.0L;
    return PlainSum(1, k, [&](std::int32_t i) { return kalmira::GeoVert(i, p); });
}

}  // namespace kalmira::baseline
