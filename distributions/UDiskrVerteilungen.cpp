// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/UDiskrVerteilungen.h"

#include "common/meldung.h"
#include "common/run_control.h"
#include "distributions/UKombinatorikTools.h"
#include "distributions/cumulative_kernels.h"
#include "distributions/count_arithmetic.h"
#include "distributions/hypergeometric_refusals.h"
#include "distributions/primitives.h"
#include "numbertext/fpu_setting.h"
#include "numbertext/number_texts.h"

namespace kalmira {

namespace {

// Steps 2 to 5 of BinomVert, after the reduction.
template <class Ops>
extended BinomVertPasses(std::int32_t n, std::int32_t k, extended p)
{
    // 2.
    extended r = 1.0L;
    Pin(r);
    // 3. k passes building the coefficient with k factors p and 1 - p. A
    // stopped run is noticed every 65536 passes (n may be 2^31).
    std::uint64_t poll = 0;
    for (std::int32_t j = 0; j < k; ++j) {
        PollCancelEvery(poll);
        r = Ops::Div(r, static_cast<extended>(WrapSub(k, j)));
        r = Ops::Mul(r, static_cast<extended>(WrapSub(n, j)));
        r = Ops::Mul(r, p);
        r = Ops::Mul(r, Ops::Sub(1.0L, p));
    }
    // 4. The remaining n - 2k factors 1 - p.
    const std::int32_t rest = WrapSub(n, WrapTwice(k));
    for (std::int32_t i = 0; i < rest; ++i) {
        PollCancelEvery(poll);
        r = Ops::Mul(Ops::Sub(1.0L, p), r);
    }
    return r;
}

}  // namespace

extended BinomVert(std::int32_t n, std::int32_t k, extended p)
{
    // 1. Only this copy of p changes.
    if (n < WrapTwice(k)) {
        k = WrapSub(n, k);
        p = Checked::Sub(1.0L, p);
    }
    // The passes have no side effect, so they run without per-operation
    // checks; a fault anywhere replays them checked to raise at the first one.
    ClearFaultFlags();
    Pin(p);
    const extended fast = BinomVertPasses<Unchecked>(n, k, p);
    if (!FaultedBy(fast))
        return fast;
    ClearFaultFlags();
    return BinomVertPasses<Checked>(n, k, p);
}

extended BinomVertSumme(std::int32_t n, std::int32_t k, extended p) { return FastBinomVertSumme(n, k, p); }

extended HypGeoVert(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    // 1. The three conditions, in 32-bit integers, in this order.
    if (HypGeoRefusal(n, NGr, M, k) != HypRefusal::None) {
        Meldung("M=" + GanzAlsText(M) + "  N=" + GanzAlsText(NGr) + "  n=" + GanzAlsText(n) +
                "  k=" + GanzAlsText(k) +
                "#13(M >= k) und (NGr - M >= n - k) und (NGr >= n) nicht beachtet");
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

extended HypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    return FastHypGeoVertSumme(n, NGr, M, k);
}

extended PoissonVert(std::int32_t k, extended mu)
{
    // The factorial first: its message comes before any fault below.
    bool ok;
    const extended f = Fakultaet(k, ok);
    const extended w = Power(mu, static_cast<extended>(k));
    const extended g = Exp(-mu);
    return Checked::Div(Checked::Mul(g, w), f);
}

extended PoissonVertSumme(std::int32_t k, extended mu) { return FastPoissonVertSumme(k, mu); }

extended GeoVert(std::int32_t k, extended p)
{
    if (k <= 0)
        return 0.0L;
    const extended power = Power(Checked::Sub(1.0L, p), static_cast<extended>(k - 1));
    return Checked::Mul(power, p);
}

extended GeoVertSumme(std::int32_t k, extended p) { return FastGeoVertSumme(k, p); }

}  // namespace kalmira
