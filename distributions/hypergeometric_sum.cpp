// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>

#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UKombinatorikTools.h"
#include "distributions/count_arithmetic.h"
#include "distributions/cumulative_sums.h"
#include "distributions/hypergeometric_refusals.h"
#include "distributions/kernel_support.h"
#include "distributions/term_engine.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

// BinomCoefficient's steps 1 to 5 for one coefficient, exactly as the function does
// them: either its final value, or the start of its loop for the lanes.
struct Coefficient {
    std::int32_t n = 0;
    std::int32_t k = 0;  // reduced
    bool finished = false;
    bool plain = false;  // finished, or a loop without wrap-around the lanes can run
    extended v = 0.0L;
};

Coefficient PrepareCoefficient(std::int32_t n, std::int32_t k)
{
    Coefficient c;
    c.n = n;
    c.plain = true;
    if (k > n || k < 0) {  // refused without a message
        c.finished = true;
        return c;
    }
    if (std::int64_t{n} < 2 * std::int64_t{k}) k = n - k;
    c.k = k;
    if (k == 0 || k == 1) {
        c.finished = true;
        c.v = k == 0 ? 1.0L : static_cast<extended>(n);
        return c;
    }
    c.v = static_cast<extended>(n - k + 1);
    return c;
}

// The loops of step 6 for coefficients sharing n, side by side as long as all
// have passes. Guarded: n is large enough for a product to come near the
// limit, so every step first checks the product against kGuardSafe; false
// when one came near (the term is then computed by the plain function).
template <bool Guarded, std::size_t Lanes>
bool CoefficientLoops(const std::array<Coefficient*, Lanes>& c)
{
    std::int32_t kMin = c[0]->k;
    for (const Coefficient* x : c) kMin = std::min(kMin, x->k);
    std::array<extended, Lanes> v;
    for (std::size_t a = 0; a < Lanes; ++a) v[a] = c[a]->v;
    const auto step = [](extended& value, const Coefficient& x, std::int32_t j) {
        if (Guarded && !(value < kGuardSafe)) return false;
        value = value * static_cast<extended>(x.n - x.k + j);
        value = value / static_cast<extended>(j);
        return true;
    };
    std::int32_t j = 2;
    for (; j <= kMin; ++j)
        for (std::size_t a = 0; a < Lanes; ++a)
            if (!step(v[a], *c[a], j)) return false;
    for (std::size_t a = 0; a < Lanes; ++a) {
        for (std::int32_t jj = j; jj <= c[a]->k; ++jj)
            if (!step(v[a], *c[a], jj)) return false;
        c[a]->v = v[a];
        c[a]->finished = true;
    }
    return true;
}

// Finishes the unfinished coefficients of a group: four side by side when
// there are four, one by one otherwise.
bool FinishCoefficients(std::array<Coefficient, 4>& group, int count)
{
    std::array<Coefficient*, 4> open{};
    int n = 0;
    bool guarded = false;
    for (int l = 0; l < count; ++l) {
        Coefficient& x = group[static_cast<std::size_t>(l)];
        if (!x.finished) {
            open[static_cast<std::size_t>(n++)] = &x;
            // Below this n, C(n, k) times any factor stays below kGuardSafe.
            guarded = guarded || x.n > 16319;
        }
    }
    if (n == 4) return guarded ? CoefficientLoops<true, 4>(open) : CoefficientLoops<false, 4>(open);
    for (int l = 0; l < n; ++l) {
        const std::array<Coefficient*, 1> one{open[static_cast<std::size_t>(l)]};
        if (!(guarded ? CoefficientLoops<true, 1>(one) : CoefficientLoops<false, 1>(one))) return false;
    }
    return true;
}

bool HypRefused(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t i)
{
    return HypGeoRefusal(n, NGr, M, i) != HypRefusal::None;
}

void HypGeoBlock(std::int32_t n, std::int32_t NGr, std::int32_t M, const TermOutcome& b, std::int64_t first,
                 std::int64_t last, Block& block)
{
    const bool bPlain = b.meldungen.empty() && b.fault == Fault::None;
    const auto plain = [&](std::int64_t i) {
        return Captured([&] { return HypGeoVert(n, NGr, M, static_cast<std::int32_t>(i)); });
    };
    std::uint64_t poll = 0;
    for (std::int64_t i = first; i < last;) {
        if ((++poll & 0x3F) == 0) PollCancel();
        if (!bPlain || HypRefused(n, NGr, M, static_cast<std::int32_t>(i))) {
            block.Store(i, plain(i));
            ++i;
            continue;
        }
        // Up to four terms that pass the check: C(M, i) side by side, then
        // C(NGr - M, n - i) side by side; C(NGr, n) is the same in all.
        std::array<Coefficient, 4> a;
        std::array<Coefficient, 4> c;
        int count = 0;
        bool lanesFit = true;
        while (count < 4 && i + count < last &&
               !HypRefused(n, NGr, M, static_cast<std::int32_t>(i + count))) {
            const auto t = static_cast<std::int32_t>(i + count);
            a[static_cast<std::size_t>(count)] = PrepareCoefficient(M, t);
            c[static_cast<std::size_t>(count)] = PrepareCoefficient(WrapSub(NGr, M), WrapSub(n, t));
            lanesFit = lanesFit && a[static_cast<std::size_t>(count)].plain &&
                       c[static_cast<std::size_t>(count)].plain;
            ++count;
        }
        ClearFaultFlags();
        std::array<extended, 4> term{};
        bool fast = lanesFit && FinishCoefficients(a, count) && FinishCoefficients(c, count);
        if (fast) {
            for (int l = 0; l < count; ++l) {
                const extended q = a[static_cast<std::size_t>(l)].v / b.value;
                term[static_cast<std::size_t>(l)] = q * c[static_cast<std::size_t>(l)].v;
            }
            fast = !AnyFault(term);
        }
        for (int l = 0; l < count; ++l) {
            if (fast)
                block.Value(i + l, term[static_cast<std::size_t>(l)]);
            else
                block.Store(i + l, plain(i + l));
        }
        i += count;
    }
}

}  // namespace

extended FastHypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    // C(NGr, n) is the same in every term: computed once, ahead, without
    // showing or raising anything (a term that uses it replays its outcome).
    bool ok;
    const TermOutcome b = Captured([&] { return BinomKoeff(NGr, n, ok); });
    const double passes = 1.0 + std::min<double>(std::max(k, 0), std::max(M, 0)) / 2.0 +
                          std::max(0.0, static_cast<double>(n)) / 2.0;
    // The terms in stretches of the same refusal: a refused stretch is its
    // first term (its box and its 0), an accepted one is summed by the kernel.
    extended s = 0.0L;
    for (std::int64_t i = 0; i <= k;) {
        const std::int64_t end = EndOfSameRefusal(n, NGr, M, i, k);
        if (HypGeoRefusal(n, NGr, M, static_cast<std::int32_t>(i)) != HypRefusal::None)
            s = Checked::Add(s, HypGeoVert(n, NGr, M, static_cast<std::int32_t>(i)));
        else
            s = SumInOrder(
                i, end, passes,
                [&](std::int64_t from, std::int64_t to, Block& block) {
                    HypGeoBlock(n, NGr, M, b, from, to, block);
                },
                nullptr, s);
        i = end + 1;
    }
    return s;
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

}  // namespace kalmira
