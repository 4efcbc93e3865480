// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>

#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UKombinatorikTools.h"
#include "distributions/count_arithmetic.h"
#include "distributions/hypergeometric_refusals.h"
#include "kernels/cumulative_sums.h"
#include "kernels/kernel_support.h"
#include "kernels/term_engine.h"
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

// Coefficients computed side by side: enough lanes that the x87 unit starts
// a division while the divisions of the other lanes are still running (a
// pass is a multiplication and a division, about 21 cycles of latency; one
// division can start every 5 cycles).
constexpr std::size_t kLanes = 5;

// The loops of step 6 for up to kLanes coefficients, side by side as long as
// all have passes, then each alone. Guarded: n is large enough for a product
// to come near the limit, so every step first checks the product against
// kGuardSafe; false when one came near (the term is then computed by the
// plain function).
template <bool Guarded, std::size_t Lanes>
bool CoefficientLoops(Coefficient* const* c)
{
    std::int32_t kMin = c[0]->k;
    for (std::size_t a = 0; a < Lanes; ++a) kMin = std::min(kMin, c[a]->k);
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

template <bool Guarded>
bool CoefficientLoopsOf(Coefficient* const* c, std::size_t lanes)
{
    switch (lanes) {
        case 1:
            return CoefficientLoops<Guarded, 1>(c);
        case 2:
            return CoefficientLoops<Guarded, 2>(c);
        case 3:
            return CoefficientLoops<Guarded, 3>(c);
        case 4:
            return CoefficientLoops<Guarded, 4>(c);
        default:
            return CoefficientLoops<Guarded, kLanes>(c);
    }
}

// The distinct coefficients of a group of terms that still need their loops.
// Two coefficients with the same n and reduced k run through exactly the same
// operations, so they have the same bits: each is computed once (in a
// symmetric case C(M, i) and C(NGr - M, n - i) are the same coefficient).
class OpenCoefficients {
public:
    // The coefficient to use for x: x itself, or an earlier one equal to it.
    Coefficient* Add(Coefficient& x)
    {
        if (x.finished) return &x;
        for (std::size_t o = 0; o < count; ++o)
            if (open[o]->n == x.n && open[o]->k == x.k) return open[o];
        open[count++] = &x;
        return &x;
    }

    // Runs the loops, kLanes coefficients at a time; false as soon as one
    // came near the limit.
    bool Finish()
    {
        for (std::size_t first = 0; first < count; first += kLanes) {
            const std::size_t lanes = std::min(kLanes, count - first);
            bool guarded = false;
            // Below this n, C(n, k) times any factor stays below kGuardSafe.
            for (std::size_t o = first; o < first + lanes; ++o) guarded = guarded || open[o]->n > 16319;
            if (!(guarded ? CoefficientLoopsOf<true>(&open[first], lanes)
                          : CoefficientLoopsOf<false>(&open[first], lanes)))
                return false;
        }
        return true;
    }

private:
    std::array<Coefficient*, 2 * kLanes> open{};
    std::size_t count = 0;
};

// About the loop passes of C(N, u) for u = 0 .. y - 1 (min(u, N - u) each),
// as a smooth count: the work of the coefficients of many terms at once.
double CoefficientPassesBelow(double N, double y)
{
    if (N < 0.0) return 0.0;
    y = std::clamp(y, 0.0, N + 1.0);
    const double half = N / 2.0;
    if (y <= half) return y * y / 2.0;
    return half * half - (N - y) * (N - y) / 2.0;
}

// The work of the terms 0 .. i - 1: the passes of C(M, t) and of
// C(NGr - M, n - t), the second left out where the two are the same
// coefficient (NGr = 2M, n = M), and a few steps per term besides.
double HypGeoWorkBefore(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int64_t i)
{
    const auto x = static_cast<double>(i);
    const double rest = WrapSub(NGr, M);
    double work = 4.0 * x + CoefficientPassesBelow(M, x);
    if (!(rest == M && n == M))
        work += CoefficientPassesBelow(rest, n + 1.0) - CoefficientPassesBelow(rest, n + 1.0 - x);
    return work;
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
        // Up to kLanes terms that pass the check, their coefficients C(M, i)
        // and C(NGr - M, n - i) side by side; C(NGr, n) is the same in all.
        std::array<Coefficient, kLanes> a;
        std::array<Coefficient, kLanes> c;
        std::array<Coefficient*, kLanes> aUsed{};
        std::array<Coefficient*, kLanes> cUsed{};
        OpenCoefficients open;
        std::size_t count = 0;
        bool lanesFit = true;
        while (count < kLanes && i + static_cast<std::int64_t>(count) < last &&
               !HypRefused(n, NGr, M, static_cast<std::int32_t>(i + static_cast<std::int64_t>(count)))) {
            const auto t = static_cast<std::int32_t>(i + static_cast<std::int64_t>(count));
            a[count] = PrepareCoefficient(M, t);
            c[count] = PrepareCoefficient(WrapSub(NGr, M), WrapSub(n, t));
            lanesFit = lanesFit && a[count].plain && c[count].plain;
            ++count;
        }
        for (std::size_t l = 0; l < count; ++l) aUsed[l] = open.Add(a[l]);
        for (std::size_t l = 0; l < count; ++l) cUsed[l] = open.Add(c[l]);
        ClearFaultFlags();
        std::array<extended, kLanes> term{};
        bool fast = lanesFit && open.Finish();
        if (fast) {
            for (std::size_t l = 0; l < count; ++l) {
                const extended q = aUsed[l]->v / b.value;
                term[l] = q * cUsed[l]->v;
            }
            fast = !AnyFault(term);
        }
        for (std::size_t l = 0; l < count; ++l) {
            const std::int64_t t = i + static_cast<std::int64_t>(l);
            if (fast)
                block.Value(t, term[l]);
            else
                block.Store(t, plain(t));
        }
        i += static_cast<std::int64_t>(count);
    }
}

}  // namespace

extended FastHypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    // C(NGr, n) is the same in every term: computed once, ahead, without
    // showing or raising anything (a term that uses it replays its outcome).
    bool ok;
    const TermOutcome b = Captured([&] { return BinomKoeff(NGr, n, ok); });
    // The work grows with the term: blocks and parts are cut by work.
    const auto workBefore = [&](std::int64_t i) { return HypGeoWorkBefore(n, NGr, M, i); };
    // The terms in stretches of the same refusal: a refused stretch is its
    // first term (its box and its 0), an accepted one is summed by the kernel.
    extended s = 0.0L;
    for (std::int64_t i = 0; i <= k;) {
        const std::int64_t end = EndOfSameRefusal(n, NGr, M, i, k);
        if (HypGeoRefusal(n, NGr, M, static_cast<std::int32_t>(i)) != HypRefusal::None)
            s = Checked::Add(s, HypGeoVert(n, NGr, M, static_cast<std::int32_t>(i)));
        else
            s = SumInOrder(
                i, end, (workBefore(end + 1) - workBefore(i)) / static_cast<double>(end + 1 - i),
                [&](std::int64_t from, std::int64_t to, Block& block) {
                    HypGeoBlock(n, NGr, M, b, from, to, block);
                },
                workBefore, s);
        i = end + 1;
    }
    return s;
}

}  // namespace kalmira
