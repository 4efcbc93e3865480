// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cmath>

#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/binomial_term.h"
#include "distributions/cumulative_sums.h"
#include "distributions/kernel_support.h"
#include "distributions/term_engine.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

// One step-3 pass on one lane: r / (k - j) * (n - j) * pm * qm, the last two
// left out when they are +-1 (BinomialPasses' rule).
[[gnu::always_inline]] inline void BinomPass(extended& r, extended kj, extended nj, extended pm, extended qm,
                                             bool exact)
{
    r = r / kj;
    r = r * nj;
    if (!exact) {
        r = r * pm;
        r = r * qm;
    }
}

// BinomialPasses for four terms sharing n and the reduced p, side by side
// while all four have passes left, so that four independent chains keep the
// x87 unit busy; each lane still performs exactly its own term's operations
// in order, and then finishes alone. When a lane rescales does not matter
// (rescaling is exact); the bound of BinomialPasses holds for every lane.
// Written out with four scalars so that they stay in x87 registers.
std::array<BinomialState, 4> BinomPasses4(const std::array<BinomialTerm, 4>& t)
{
    const std::int32_t n = t[0].n;
    const extended pm = t[0].pSplit.significand;
    const extended qm = t[0].qSplit.significand;
    const bool exact = t[0].passExact;
    const std::int32_t k0 = t[0].k, k1 = t[1].k, k2 = t[2].k, k3 = t[3].k;
    extended r0 = 1.0L, r1 = 1.0L, r2 = 1.0L, r3 = 1.0L;
    std::array<std::int64_t, 4> shifts{};
    const std::int32_t kMin = std::min(std::min(k0, k1), std::min(k2, k3));
    const auto rescale = [&] {
        RescaleIfLarge(r0, shifts[0]);
        RescaleIfLarge(r1, shifts[1]);
        RescaleIfLarge(r2, shifts[2]);
        RescaleIfLarge(r3, shifts[3]);
    };
    // Chunks of 64 passes without a check inside, so that the inner loop
    // holds only the lanes and factors in registers; the rescaling after
    // each chunk keeps the bound of BinomialPasses.
    std::int32_t j = 0;
    std::uint32_t chunks = 0;
    while (j < kMin) {
        const std::int32_t end = std::min(kMin, j + 64);
        for (; j < end; ++j) {
            const auto nj = static_cast<extended>(n - j);
            BinomPass(r0, static_cast<extended>(k0 - j), nj, pm, qm, exact);
            BinomPass(r1, static_cast<extended>(k1 - j), nj, pm, qm, exact);
            BinomPass(r2, static_cast<extended>(k2 - j), nj, pm, qm, exact);
            BinomPass(r3, static_cast<extended>(k3 - j), nj, pm, qm, exact);
        }
        rescale();
        if ((++chunks & 0x3F) == 0) PollCancel();
    }
    rescale();
    std::array<BinomialState, 4> state{{{r0, shifts[0]}, {r1, shifts[1]}, {r2, shifts[2]}, {r3, shifts[3]}}};
    // Each lane's own remaining step-3 passes (at most three; step 4 is
    // left for later by starting it at its end), then step 4 side by side.
    const std::int32_t m0 = n - 2 * k0, m1 = n - 2 * k1, m2 = n - 2 * k2, m3 = n - 2 * k3;
    state[0] = BinomialPasses(t[0], state[0], j, m0, false);
    state[1] = BinomialPasses(t[1], state[1], j, m1, false);
    state[2] = BinomialPasses(t[2], state[2], j, m2, false);
    state[3] = BinomialPasses(t[3], state[3], j, m3, false);
    if (t[0].stepFourExact) return state;
    r0 = state[0].r, r1 = state[1].r, r2 = state[2].r, r3 = state[3].r;
    for (std::size_t l = 0; l < 4; ++l) shifts[l] = state[l].shifts;
    const std::int32_t mMin = std::min(std::min(m0, m1), std::min(m2, m3));
    // Step 4 in chunks of 1024 multiplications by |qm| < 2: far from the top
    // of the range between two rescalings.
    std::int32_t s = 0;
    while (s < mMin) {
        const std::int32_t end = std::min(mMin, s + 1024);
        for (; s < end; ++s) {
            r0 = qm * r0;
            r1 = qm * r1;
            r2 = qm * r2;
            r3 = qm * r3;
        }
        rescale();
        if ((++chunks & 0x3F) == 0) PollCancel();
    }
    rescale();
    state = {{{r0, shifts[0]}, {r1, shifts[1]}, {r2, shifts[2]}, {r3, shifts[3]}}};
    for (std::size_t l = 0; l < 4; ++l) state[l] = BinomialPasses(t[l], state[l], t[l].k, s, false);
    return state;
}

void BinomBlock(std::int32_t n, extended p, std::int64_t a, std::int64_t b, Block& block)
{
    // The term as BinomVert computes it, without its progress: the sum
    // reports its own.
    const auto plain = [&](std::int64_t i) {
        return Captured(
            [&] { return BinomialTermValue<Checked>(n, static_cast<std::int32_t>(i), p, false); });
    };
    if (!std::isfinite(p)) {
        for (std::int64_t i = a; i < b; ++i) block.Store(i, plain(i));
        return;
    }
    for (std::int64_t i = a; i < b;) {
        const BinomialTerm first = ReduceBinomial(n, static_cast<std::int32_t>(i), p);
        if (BinomialNegligible(first)) {
            block.Value(i, BinomialZero(first));
            ++i;
            continue;
        }
        // Up to four terms on the same side of n/2 that are not
        // negligible go side by side.
        const bool reduced = 2 * i > n;
        std::array<BinomialTerm, 4> terms{first, first, first, first};
        int lanes = 1;
        while (lanes < 4 && i + lanes < b && (2 * (i + lanes) > n) == reduced) {
            const BinomialTerm next = ReduceBinomial(n, static_cast<std::int32_t>(i + lanes), p);
            if (BinomialNegligible(next)) break;
            terms[static_cast<std::size_t>(lanes++)] = next;
        }
        // Fewer than four terms still go side by side, the last one
        // repeated: the lanes cost the time of one chain, not four.
        for (std::size_t l = static_cast<std::size_t>(lanes); l < 4; ++l)
            terms[l] = terms[static_cast<std::size_t>(lanes - 1)];
        const std::array<BinomialState, 4> state = BinomPasses4(terms);
        // Only the final rounding can fault (a value above the range).
        ClearFaultFlags();
        std::array<extended, 4> r{};
        for (std::size_t l = 0; l < static_cast<std::size_t>(lanes); ++l)
            r[l] = RoundedValue<Unchecked>(BinomialValue(terms[l], state[l]));
        const bool faulted = AnyFault(r);
        for (int l = 0; l < lanes; ++l) {
            if (faulted)
                block.Store(i + l, plain(i + l));
            else
                block.Value(i + l, r[static_cast<std::size_t>(l)]);
        }
        i += lanes;
    }
}

// The largest i in [0, top] for which negligible(i) holds, or -1: a binary
// search that keeps only values it has seen to be negligible.
template <class Negligible>
std::int64_t LastNegligible(std::int64_t top, const Negligible& negligible)
{
    std::int64_t lo = -1;
    std::int64_t hi = top;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo + 1) / 2;
        if (negligible(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The terms of BinomVertSumme(n, ., p) outside [first, last] are provably
// below half the smallest denormal: each rounds to +-0 and adds nothing, so
// the sum need not visit them. On each side of n/2 a term is computed with
// one p (reduced on the upper side) as C(n, k) |p|^k |q|^(n - k), which grows
// with k as long as k + 1 <= (n + 1) |p| / (|p| + |q|); a term there that
// BinomialNegligible proves negligible therefore bounds every term further
// out on its side, whose rounding errors are bounded the same way.
struct TermRange {
    std::int64_t first;
    std::int64_t last;
};

TermRange BinomRelevantTerms(std::int32_t n, extended p)
{
    TermRange range{0, n};
    if (!std::isfinite(p) || n < 2) return range;
    // The highest k at which the exact terms still grow, with a margin of 2
    // for the rounding of this estimate.
    const auto rising = [n](extended side) {
        const extended a = std::fabs(side);
        const extended b = std::fabs(1.0L - side);
        if (!(a + b > 0.0L)) return std::int64_t{-1};
        return static_cast<std::int64_t>(std::floor((static_cast<extended>(n) + 1.0L) * a / (a + b))) - 2;
    };
    // Lower side: i <= n / 2, unreduced.
    const std::int64_t lowTop = std::min<std::int64_t>(rising(p), n / 2);
    range.first = 1 + LastNegligible(lowTop, [&](std::int64_t i) {
                      return BinomialNegligible(ReduceBinomial(n, static_cast<std::int32_t>(i), p));
                  });
    // Upper side: i > n / 2, reduced to k = n - i with 1 - p.
    const extended reducedP = 1.0L - p;
    const std::int64_t highTop = std::min<std::int64_t>(rising(reducedP), (std::int64_t{n} - 1) / 2);
    const std::int64_t k = LastNegligible(highTop, [&](std::int64_t kk) {
        return BinomialNegligible(ReduceBinomial(n, static_cast<std::int32_t>(n - kk), p));
    });
    range.last = std::int64_t{n} - k - 1;
    return range;
}

}  // namespace

extended FastBinomVertSumme(std::int32_t n, std::int32_t k, extended p)
{
    // Terms above n are 0 and add nothing: s is never -0, so s + 0 is s.
    k = std::min(k, n);
    const double passes = std::max(1.0, static_cast<double>(n) + static_cast<double>(std::max(k, 0)));
    // Term j takes about n + 2 min(j, n - j) operations (k' passes of four,
    // n - 2k' of one): the progress follows that sum.
    const auto workBefore = [n](std::int64_t i) {
        const double nn = std::max(0, n);
        const double h = std::floor(nn / 2.0);
        const double x = std::clamp(static_cast<double>(i), 0.0, nn + 1.0);
        double minSum;  // sum of min(j, n - j) for j < x
        if (x <= h + 1.0)
            minSum = (x - 1.0) * x / 2.0;
        else
            minSum = h * (h + 1.0) / 2.0 + ((nn - h - 1.0) * (nn - h) - (nn - x) * (nn - x + 1.0)) / 2.0;
        return nn * x + 2.0 * std::max(minSum, 0.0) + std::max(0.0, static_cast<double>(i) - x);
    };
    const TermRange relevant = BinomRelevantTerms(n, p);
    return SumInOrder(
        relevant.first, std::min<std::int64_t>(k, relevant.last), passes,
        [&](std::int64_t from, std::int64_t to, Block& block) { BinomBlock(n, p, from, to, block); },
        workBefore);
}

extended plain::BinomVertSumme(std::int32_t n, std::int32_t k, extended p)
{
    extended s = 0.0L;
    for (std::int64_t i = 0; i <= k; ++i) s = Checked::Add(s, BinomVert(n, static_cast<std::int32_t>(i), p));
    return s;
}

}  // namespace kalmira
