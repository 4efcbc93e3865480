// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/baseline.h"

#include "distributions/UDiskrVerteilungen.h"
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
    return PlainSum(0, k, [&](std::int32_t i) { return kalmira::HypGeoVert(n, NGr, M, i); });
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
