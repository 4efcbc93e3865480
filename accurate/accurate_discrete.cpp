// SPDX-License-Identifier: GPL-3.0-or-later
// The accurate evaluator; the header lists the parts in order. The bounds of
// the functions it is built from are proven beside them (bounded/); what is
// proven here is how they combine. A logarithm-domain quantity carries an
// absolute bound, a value a relative one.
#include "accurate/accurate_discrete.h"

#include <algorithm>
#include <limits>

#include "accurate/fast_stage.h"
#include "bounded/exponentials.h"
#include "bounded/logarithms.h"
#include "bounded/outward_sum.h"

namespace kalmira::accurate {

namespace {

using namespace bounded;

const Wide kOne = One().value;

Value Exact(const Wide& w)
{
    return {w, 0.0};
}

// ---------------------------------------------------------------------------
// 1. Terms, by their logarithms.

Value BinomialTermWide(std::int64_t n, std::int64_t k, quad p)
{
    if (k < 0 || k > n) return Exact({});
    if (p == 0) return Exact(k == 0 ? kOne : Wide{});
    if (p == 1) return Exact(k == n ? kOne : Wide{});
    Logarithm L = LnChoose(n, k);
    if (k > 0) L = Add(L, Times(k, Ln(p)));
    if (n - k > 0) L = Add(L, Times(n - k, Ln1m(p).q));
    return Exp(L);
}

// mu < 2^50 (larger means are Negligible for every k < 2^32: k ln mu - mu
// < 2^32 * 35 - 2^50 < -2^49).
Value PoissonTermWide(std::int64_t k, quad mu)
{
    if (k < 0) return Exact({});
    if (mu == 0) return Exact(k == 0 ? kOne : Wide{});
    if (!(mu < quad(0x1p50))) return Negligible();
    Logarithm L = {-mu, 0.0};
    if (k > 0) L = Add(L, Times(k, Ln(mu)));
    return Exp(Sub(L, LnFactorial(k)));
}

struct HypSupport {
    std::int64_t low, high;
};
HypSupport Support(std::int64_t n, std::int64_t NGr, std::int64_t M)
{
    return {std::max<std::int64_t>(0, n - (NGr - M)), std::min(n, M)};
}

Value HypergeometricTermWide(std::int64_t n, std::int64_t NGr, std::int64_t M, std::int64_t k)
{
    const HypSupport s = Support(n, NGr, M);
    if (k < s.low || k > s.high) return Exact({});
    return Exp(Sub(Add(LnChoose(M, k), LnChoose(NGr - M, n - k)), LnChoose(NGr, n)));
}

// The staged entries' counts.
thread_local StageCounts stageCounts;

Value FromFast(const Value& v)
{
    ++stageCounts.fast;
    return v;
}

Value FromWide(const Value& v)
{
    ++stageCounts.wide;
    return v;
}

// ---------------------------------------------------------------------------
// 2. Sums.

// start * tail.sum (the sum at least 1, so the product stays in range).
Value Scaled(const Value& start, const Walk& tail)
{
    return Mul(start, {Normalized(tail.sum, 0), tail.rel});
}

}  // namespace

// ---------------------------------------------------------------------------
// The entries.

Value BinomialTerm(std::int32_t n, std::int32_t k, extended p)
{
    return BinomialTermWide(n, k, static_cast<quad>(p));
}

Value BinomialSum(std::int32_t n, std::int32_t k, extended p)
{
    if (k < 0) return Exact({});
    if (k >= n || p == 0) return Exact(kOne);
    if (p == 1) return Exact({});
    const quad pq = p;
    // 1 - p within u; the ratio's constant within 3u, each ratio within 5u.
    const quad q = 1 - pq;
    if (k == 0) return BinomialTermWide(n, 0, pq);
    // Down from k while t(k - 1) / t(k) = k q / ((n - k + 1) p) < 1 (k below
    // the mode); otherwise 1 minus the terms from k + 1 up.
    if (static_cast<quad>(k) * q < static_cast<quad>(n - k + 1) * pq) {
        const quad sigma = q / pq;
        const Walk tail = SumOutward(k, 0, -1, 5 * kU, [&](std::int64_t i) {
            return static_cast<quad>(i) * sigma / static_cast<quad>(std::int64_t{n} - i + 1);
        });
        return Scaled(BinomialTermWide(n, k, pq), tail);
    }
    const quad rho = pq / q;
    const Walk tail = SumOutward(std::int64_t{k} + 1, n, 1, 5 * kU, [&](std::int64_t i) {
        return static_cast<quad>(std::int64_t{n} - i) * rho / static_cast<quad>(i + 1);
    });
    return OneMinus(Scaled(BinomialTermWide(n, std::int64_t{k} + 1, pq), tail));
}

Value BinomialTerm(std::int32_t n, std::int32_t k, extended p, const Enough& enough)
{
    if (const auto fast = FastBinomialTerm(n, k, p); fast && enough(*fast)) return FromFast(*fast);
    return FromWide(BinomialTerm(n, k, p));
}

// The ends the wide stage gives exactly at once stay with it; k = 0 is a
// term.
Value BinomialSum(std::int32_t n, std::int32_t k, extended p, const Enough& enough)
{
    if (k < 0 || k >= n || !(p > 0 && p < 1)) return BinomialSum(n, k, p);
    if (k == 0) return BinomialTerm(n, 0, p, enough);
    if (const auto fast = FastBinomialSum(n, k, p); fast && enough(*fast)) return FromFast(*fast);
    return FromWide(BinomialSum(n, k, p));
}

Value HypergeometricTerm(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    return HypergeometricTermWide(n, NGr, M, k);
}

Value HypergeometricSum(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    const HypSupport s = Support(n, NGr, M);
    if (k < s.low) return Exact({});
    if (k >= s.high) return Exact(kOne);
    if (k == s.low) return HypergeometricTermWide(n, NGr, M, k);
    const std::int64_t rest = std::int64_t{NGr} - M - n;  // NGr - M - n
    // The ratios' integer products are exact (below 2^63 < 2^113); one
    // rounded quotient each.
    const auto up = [&](std::int64_t i) {
        return static_cast<quad>((M - i) * (n - i)) / static_cast<quad>((i + 1) * (rest + i + 1));
    };
    const auto down = [&](std::int64_t i) {
        return static_cast<quad>(i * (rest + i)) / static_cast<quad>((M - i + 1) * (n - i + 1));
    };
    if (down(k) < 1) {
        const Walk tail = SumOutward(k, s.low, -1, kU, down);
        return Scaled(HypergeometricTermWide(n, NGr, M, k), tail);
    }
    const Walk tail = SumOutward(std::int64_t{k} + 1, s.high, 1, kU, up);
    return OneMinus(Scaled(HypergeometricTermWide(n, NGr, M, std::int64_t{k} + 1), tail));
}

Value HypergeometricTerm(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k,
                         const Enough& enough)
{
    if (const auto fast = FastHypergeometricTerm(n, NGr, M, k); fast && enough(*fast)) return FromFast(*fast);
    return FromWide(HypergeometricTerm(n, NGr, M, k));
}

Value HypergeometricSum(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k,
                        const Enough& enough)
{
    const HypSupport s = Support(n, NGr, M);
    if (k < s.low || k >= s.high) return HypergeometricSum(n, NGr, M, k);
    if (k == s.low) return HypergeometricTerm(n, NGr, M, k, enough);
    if (const auto fast = FastHypergeometricSum(n, NGr, M, k); fast && enough(*fast)) return FromFast(*fast);
    return FromWide(HypergeometricSum(n, NGr, M, k));
}

Value PoissonTerm(std::int32_t k, extended mu)
{
    return PoissonTermWide(k, static_cast<quad>(mu));
}

Value PoissonSum(std::int32_t k, extended mu)
{
    if (k < 0) return Exact({});
    const quad m = mu;
    if (m == 0) return Exact(kOne);
    // P(X <= k) <= (k + 1) * the largest term, each below 2^(-2^49).
    if (!(m < quad(0x1p50))) return Negligible();
    if (static_cast<quad>(k) < m) {
        const Walk tail = SumOutward(k, 0, -1, kU, [&](std::int64_t i) { return static_cast<quad>(i) / m; });
        return Scaled(PoissonTermWide(k, m), tail);
    }
    const Walk tail = SumOutward(std::int64_t{k} + 1, std::numeric_limits<std::int64_t>::max(), 1, kU,
                                 [&](std::int64_t i) { return m / static_cast<quad>(i + 1); });
    return OneMinus(Scaled(PoissonTermWide(std::int64_t{k} + 1, m), tail));
}

Value PoissonSum(std::int32_t k, extended mu, const Enough& enough)
{
    if (const auto fast = FastPoissonSum(k, mu); fast && enough(*fast)) return FromFast(*fast);
    return FromWide(PoissonSum(k, mu));
}

Value GeometricTerm(std::int32_t k, extended p)
{
    if (k <= 0 || p == 0) return Exact({});
    if (p == 1) return Exact(k == 1 ? kOne : Wide{});
    const quad pq = p;
    Logarithm L = Ln(pq);
    if (k > 1) L = Add(L, Times(std::int64_t{k} - 1, Ln1m(pq).q));
    return Exp(L);
}

// 1 - (1 - p)^k = 1 - e^y, y = k ln(1 - p) <= 0, y within relative ry (ln(1 - p)
// within its relative bound, the product u more). For y >= -1/2 the series,
// otherwise 1 minus e^y (e^y <= 0.61, OneMinus's bound).
Value GeometricSum(std::int32_t k, extended p)
{
    if (k <= 0 || p == 0) return Exact({});
    if (p == 1) return Exact(kOne);
    const Ln1mResult l = Ln1m(static_cast<quad>(p));
    const quad y = static_cast<quad>(k) * l.q.v;
    const double ry = l.rel + kU;
    if (y >= quad(-0.5)) return OneMinusExpNegSmall(-y, ry);
    return OneMinus(Exp({y, ry * Mag(y)}));
}

Value GeometricTerm(std::int32_t k, extended p, const Enough& enough)
{
    if (const auto fast = FastGeometricTerm(k, p); fast && enough(*fast)) return FromFast(*fast);
    return FromWide(GeometricTerm(k, p));
}

Value GeometricSum(std::int32_t k, extended p, const Enough& enough)
{
    if (const auto fast = FastGeometricSum(k, p); fast && enough(*fast)) return FromFast(*fast);
    return FromWide(GeometricSum(k, p));
}

StageCounts& ThisThreadsStageCounts()
{
    return stageCounts;
}

}  // namespace kalmira::accurate
