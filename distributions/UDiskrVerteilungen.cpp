// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/UDiskrVerteilungen.h"

#include <cmath>

#include "common/meldung.h"
#include "distributions/UKombinatorikTools.h"
#include "distributions/binomial_term.h"
#include "distributions/count_arithmetic.h"
#include "distributions/hypergeometric_refusals.h"
#include "distributions/parameter_domains.h"
#include "distributions/poisson_term.h"
#include "numbertext/number_texts.h"
#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace kalmira {

extended BinomVert(std::int32_t n, std::int32_t k, extended p)
{
    // Outside the support the probability is 0 (the reduction would make k
    // negative, and step 4 would multiply in more factors than there are).
    if (k < 0 || k > n) return 0.0L;
    // Steps 1 to 4 as a scaled product, so that the running product cannot
    // leave the range on its way; the value is rounded once at the end.
    return BinomialTermValue<Checked>(n, k, p, true);
}

extended HypGeoVert(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    // 1. The three conditions, in 32-bit integers, in this order.
    if (HypGeoRefusal(n, NGr, M, k) != HypRefusal::None) {
        Meldung("M=" + GanzAlsText(M) + "  N=" + GanzAlsText(NGr) + "  n=" + GanzAlsText(n) +
                "  k=" + GanzAlsText(k) + "#13(M >= k) und (NGr - M >= n - k) und (NGr >= n) nicht beachtet");
        return 0.0L;
    }
    // 2. The division comes before the third coefficient: a refused C(NGr, n)
    // faults before C(NGr - M, n - k) is computed.
    bool ok;
    const extended a = BinomKoeff(M, k, ok);
    const extended b = BinomKoeff(NGr, n, ok);
    const extended q = Checked::Div(a, b);
    const extended c = BinomKoeff(WrapSub(NGr, M), WrapSub(n, k), ok);
    return Checked::Mul(q, c);
}

extended PoissonVert(std::int32_t k, extended mu)
{
    // A refused mean refuses the call before the factorial's guard can speak.
    if (RefusesPoissonMu(mu)) return 0.0L;
    if (k < 0) return 0.0L;
    // The factorial first: its message comes before any fault below.
    bool ok;
    const extended f = Fakultaet(k, ok);
    if (!ok || !(std::fabs(mu) < kPoissonNegligibleMu)) {
        if (ok && mu > 0.0L) return 0.0L;
        return PoissonPlain(k, mu, f);
    }
    // e^(-mu), mu^k and their quotient as scaled products: e^(-mu) may lie
    // below the range and mu^k above it although the term does not.
    return RoundedValue<Checked>(PoissonQuotient(ScaledExpMinus(mu), ScaledPower(mu, k), f));
}

extended GeoVert(std::int32_t k, extended p)
{
    if (RefusesGeoP(p)) return 0.0L;
    if (k <= 0) return 0.0L;
    const extended power = Power(Checked::Sub(1.0L, p), static_cast<extended>(k - 1));
    return Checked::Mul(power, p);
}

}  // namespace kalmira
