// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/cumulative_kernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UKombinatorikTools.h"
#include "distributions/binomial_term.h"
#include "distributions/count_arithmetic.h"
#include "distributions/hypergeometric_refusals.h"
#include "distributions/poisson_term.h"
#include "distributions/primitives.h"
#include "distributions/term_engine.h"
#include "numbertext/fpu_setting.h"

namespace kalmira {

namespace {

// True if any operation since the last ClearFaultFlags faulted; all values
// are computed before the flags are read.
template <std::size_t N>
bool AnyFault(const std::array<extended, N>& values)
{
    for (const extended v : values)
        asm volatile("" : : "f"(v));
    return FaultedBy(values[0]);
}

// ============================================================= Binomial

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
        if ((++chunks & 0x3F) == 0)
            PollCancel();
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
    if (t[0].stepFourExact)
        return state;
    r0 = state[0].r, r1 = state[1].r, r2 = state[2].r, r3 = state[3].r;
    for (std::size_t l = 0; l < 4; ++l)
        shifts[l] = state[l].shifts;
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
        if ((++chunks & 0x3F) == 0)
            PollCancel();
    }
    rescale();
    state = {{{r0, shifts[0]}, {r1, shifts[1]}, {r2, shifts[2]}, {r3, shifts[3]}}};
    for (std::size_t l = 0; l < 4; ++l)
        state[l] = BinomialPasses(t[l], state[l], t[l].k, s, false);
    return state;
}

void BinomBlock(std::int32_t n, extended p, std::int64_t from, std::int64_t to, Block& block)
{
    // The term as BinomVert computes it, without its progress: the sum
    // reports its own.
    const auto plain = [&](std::int64_t i) {
        return Captured([&] { return BinomialTermValue<Checked>(n, static_cast<std::int32_t>(i), p, false); });
    };
    ForEachPart(from, to, [&](std::int64_t a, std::int64_t b) {
        if (!std::isfinite(p)) {
            for (std::int64_t i = a; i < b; ++i)
                block.Store(i, plain(i));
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
                if (BinomialNegligible(next))
                    break;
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
    });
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
    if (!std::isfinite(p) || n < 2)
        return range;
    // The highest k at which the exact terms still grow, with a margin of 2
    // for the rounding of this estimate.
    const auto rising = [n](extended side) {
        const extended a = std::fabs(side);
        const extended b = std::fabs(1.0L - side);
        if (!(a + b > 0.0L))
            return std::int64_t{-1};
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

// ============================================================= Powers

// b^m for many m by IntPower's binary method, sharing its work: the squarings
// b, b^2, b^4, ... are the same in every call, and so is the partial product
// over the lowest eight bits of m. Multiplying the partial products of the
// low bits first and the squarings of the high bits after, each in increasing
// bit order, is IntPower's own order of operations.
class PowerTables {
public:
    // Usable() is false for b = 0 or a non-finite b (the plain Power has its
    // own cases there) and when the low table itself faults.
    explicit PowerTables(extended b)
    {
        usable = std::isfinite(b) && b != 0.0L;
        if (!usable)
            return;
        squares[0] = b;
        for (int j = 1; j < 31; ++j) {
            ClearFaultFlags();
            squares[j] = squares[j - 1] * squares[j - 1];
            if (FaultedBy(squares[j])) {
                faultFrom = j;  // an exponent with its top bit here or above faults
                break;
            }
        }
        ClearFaultFlags();
        if (faultFrom <= 7) {
            usable = false;
            return;
        }
        for (unsigned low = 0; low < 256; ++low) {
            extended r = 1.0L;
            for (int j = 0; j < 8; ++j)
                if (low & (1u << j))
                    r = r * squares[j];
            lowProducts[low] = r;
        }
        if (FaultedBy(lowProducts[255]))
            usable = false;
        ClearFaultFlags();
    }

    // Whether b^m (m >= 0) comes from the tables without a fault of its own
    // squarings.
    bool Covers(std::int32_t m) const
    {
        return usable && m >= 0 &&
               (m == 0 || static_cast<int>(std::bit_width(static_cast<std::uint32_t>(m))) - 1 < faultFrom);
    }

    extended Power(std::int32_t m) const
    {
        const auto u = static_cast<std::uint32_t>(m);
        return HighTimes(lowProducts[u & 0xFF], u);
    }

    // b^m for every m of a run that shares all bits above the lowest eight:
    // the high squarings are the same for the whole run, so each power is its
    // low partial product times the same few factors, with no branch per term.
    // `each(m, power)` receives them in increasing m.
    template <class Each>
    void Powers(std::uint32_t firstM, std::uint32_t lastM, const Each& each) const
    {
        const std::uint32_t high = firstM & ~0xFFu;
        std::array<extended, 24> factors;
        int count = 0;
        for (int j = 8; (high >> j) != 0; ++j)
            if ((high >> j) & 1u)
                factors[static_cast<std::size_t>(count++)] = squares[j];
        for (std::uint32_t m = firstM; m <= lastM; ++m) {
            extended r = lowProducts[m & 0xFF];
            for (int f = 0; f < count; ++f)
                r = r * factors[static_cast<std::size_t>(f)];
            each(m, r);
        }
    }

private:
    extended HighTimes(extended r, std::uint32_t u) const
    {
        for (int j = 8; (u >> j) != 0; ++j)
            if ((u >> j) & 1u)
                r = r * squares[j];
        return r;
    }

    bool usable = false;
    int faultFrom = 31;
    std::array<extended, 31> squares{};
    std::array<extended, 256> lowProducts{};
};

// ScaledPower(b, m) for many m, sharing the squarings and the partial
// products of the lowest eight bits as PowerTables does; the scaled
// operations never fault, and their order is ScaledIntPower's.
class ScaledPowerTables {
public:
    explicit ScaledPowerTables(extended b)
    {
        squares[0] = Split(b);
        for (std::size_t j = 1; j < squares.size(); ++j)
            squares[j] = Times(squares[j - 1], squares[j - 1]);
        for (unsigned low = 0; low < 256; ++low) {
            ScaledProduct r;
            for (unsigned j = 0; j < 8; ++j)
                if (low & (1u << j))
                    r = Times(r, squares[j]);
            lowProducts[low] = r;
        }
    }

    ScaledProduct Power(std::uint32_t m) const
    {
        ScaledProduct r = lowProducts[m & 0xFF];
        for (unsigned j = 8; (m >> j) != 0; ++j)
            if ((m >> j) & 1u)
                r = Times(r, squares[j]);
        return r;
    }

private:
    std::array<ScaledProduct, 31> squares{};
    std::array<ScaledProduct, 256> lowProducts{};
};

// Runs `fast(i)` for the terms of [a, b) in chunks; a term it declines, and
// every term of a chunk in which any operation faulted, is computed by the
// plain term function instead.
template <class Fast, class Plain>
void ChunkedTerms(std::int64_t a, std::int64_t b, Block& block, const Fast& fast, const Plain& plain)
{
    constexpr std::int64_t kChunk = 256;
    std::array<bool, kChunk> declined{};
    for (std::int64_t c = a; c < b; c += kChunk) {
        const std::int64_t end = std::min(b, c + kChunk);
        ClearFaultFlags();
        for (std::int64_t i = c; i < end; ++i) {
            const std::optional<extended> v = fast(i);
            declined[static_cast<std::size_t>(i - c)] = !v;
            if (v)
                block.Value(i, *v);
        }
        const bool faulted = FaultedSoFar();
        for (std::int64_t i = c; i < end; ++i)
            if (faulted || declined[static_cast<std::size_t>(i - c)])
                block.Store(i, Captured([&] { return plain(i); }));
    }
}

// ============================================================= Hypergeometric

// BinomKoeff's steps 1 to 5 for one coefficient, exactly as the function does
// them: either its final value, or the start of its loop for the lanes.
struct Koeff {
    std::int32_t n = 0;
    std::int32_t k = 0;  // reduced
    bool finished = false;
    bool plain = false;  // finished, or a loop without wrap-around the lanes can run
    extended v = 0.0L;
};

Koeff PrepareKoeff(std::int32_t n, std::int32_t k)
{
    Koeff c;
    c.n = n;
    c.plain = true;
    if (k > n || k < 0) {  // refused without a message
        c.finished = true;
        return c;
    }
    if (std::int64_t{n} < 2 * std::int64_t{k})
        k = n - k;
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
bool KoeffLoops(const std::array<Koeff*, Lanes>& c)
{
    std::int32_t kMin = c[0]->k;
    for (const Koeff* x : c)
        kMin = std::min(kMin, x->k);
    std::array<extended, Lanes> v;
    for (std::size_t a = 0; a < Lanes; ++a)
        v[a] = c[a]->v;
    const auto step = [](extended& value, const Koeff& x, std::int32_t j) {
        if (Guarded && !(value < kGuardSafe))
            return false;
        value = value * static_cast<extended>(x.n - x.k + j);
        value = value / static_cast<extended>(j);
        return true;
    };
    std::int32_t j = 2;
    for (; j <= kMin; ++j)
        for (std::size_t a = 0; a < Lanes; ++a)
            if (!step(v[a], *c[a], j))
                return false;
    for (std::size_t a = 0; a < Lanes; ++a) {
        for (std::int32_t jj = j; jj <= c[a]->k; ++jj)
            if (!step(v[a], *c[a], jj))
                return false;
        c[a]->v = v[a];
        c[a]->finished = true;
    }
    return true;
}

// Finishes the unfinished coefficients of a group: four side by side when
// there are four, one by one otherwise.
bool FinishKoeffs(std::array<Koeff, 4>& group, int count)
{
    std::array<Koeff*, 4> open{};
    int n = 0;
    bool guarded = false;
    for (int l = 0; l < count; ++l) {
        Koeff& x = group[static_cast<std::size_t>(l)];
        if (!x.finished) {
            open[static_cast<std::size_t>(n++)] = &x;
            // Below this n, C(n, k) times any factor stays below kGuardSafe.
            guarded = guarded || x.n > 16319;
        }
    }
    if (n == 4)
        return guarded ? KoeffLoops<true, 4>(open) : KoeffLoops<false, 4>(open);
    for (int l = 0; l < n; ++l) {
        const std::array<Koeff*, 1> one{open[static_cast<std::size_t>(l)]};
        if (!(guarded ? KoeffLoops<true, 1>(one) : KoeffLoops<false, 1>(one)))
            return false;
    }
    return true;
}

bool HypRefused(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t i)
{
    return HypGeoRefusal(n, NGr, M, i) != HypRefusal::None;
}

void HypBlock(std::int32_t n, std::int32_t NGr, std::int32_t M, const TermOutcome& b, std::int64_t from,
              std::int64_t to, Block& block)
{
    const bool bPlain = b.meldungen.empty() && b.fault == Fault::None;
    const auto plain = [&](std::int64_t i) {
        return Captured([&] { return HypGeoVert(n, NGr, M, static_cast<std::int32_t>(i)); });
    };
    ForEachPart(from, to, [&](std::int64_t first, std::int64_t last) {
        std::uint64_t poll = 0;
        for (std::int64_t i = first; i < last;) {
            if ((++poll & 0x3F) == 0)
                PollCancel();
            if (!bPlain || HypRefused(n, NGr, M, static_cast<std::int32_t>(i))) {
                block.Store(i, plain(i));
                ++i;
                continue;
            }
            // Up to four terms that pass the check: C(M, i) side by side, then
            // C(NGr - M, n - i) side by side; C(NGr, n) is the same in all.
            std::array<Koeff, 4> a;
            std::array<Koeff, 4> c;
            int count = 0;
            bool lanesFit = true;
            while (count < 4 && i + count < last &&
                   !HypRefused(n, NGr, M, static_cast<std::int32_t>(i + count))) {
                const auto t = static_cast<std::int32_t>(i + count);
                a[static_cast<std::size_t>(count)] = PrepareKoeff(M, t);
                c[static_cast<std::size_t>(count)] = PrepareKoeff(WrapSub(NGr, M), WrapSub(n, t));
                lanesFit = lanesFit && a[static_cast<std::size_t>(count)].plain && c[static_cast<std::size_t>(count)].plain;
                ++count;
            }
            ClearFaultFlags();
            std::array<extended, 4> term{};
            bool fast = lanesFit && FinishKoeffs(a, count) && FinishKoeffs(c, count);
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
    });
}

}  // namespace

// ============================================================= the sums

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
        [&](std::int64_t from, std::int64_t to, Block& block) { BinomBlock(n, p, from, to, block); }, workBefore);
}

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
            s = SumInOrder(i, end, passes, [&](std::int64_t from, std::int64_t to, Block& block) {
                HypBlock(n, NGr, M, b, from, to, block);
            }, nullptr, s);
        i = end + 1;
    }
    return s;
}

extended FastGeoVertSumme(std::int32_t k, extended p)
{
    if (k <= 0)
        return 0.0L;
    const auto plain = [&](std::int64_t i) { return GeoVert(static_cast<std::int32_t>(i), p); };
    // The plain GeoVert forms 1 - p afresh in every term; it is the same value
    // each time and cannot fault for a finite p.
    const bool finite = std::isfinite(p);
    const extended q = finite ? 1.0L - p : 0.0L;
    const PowerTables powers(q);
    return SumInOrder(1, k, 8.0, [&](std::int64_t from, std::int64_t to, Block& block) {
        ForEachPart(from, to, [&](std::int64_t a, std::int64_t b) {
            // Term i is (1 - p)^(i - 1) * p; runs of 256 exponents share their
            // high bits.
            for (std::int64_t run = a; run < b;) {
                const auto m = static_cast<std::uint32_t>(run - 1);
                const std::int64_t end = std::min<std::int64_t>(b, run + (256 - (m & 0xFF)));
                const auto lastM = static_cast<std::uint32_t>(end - 2);
                if (finite && powers.Covers(static_cast<std::int32_t>(lastM))) {
                    ClearFaultFlags();
                    powers.Powers(m, lastM, [&](std::uint32_t mm, extended w) { block.Value(mm + 1, w * p); });
                    if (!FaultedSoFar()) {
                        run = end;
                        continue;
                    }
                }
                for (std::int64_t i = run; i < end; ++i)
                    block.Store(i, Captured([&] { return plain(i); }));
                run = end;
            }
        });
    });
}

extended FastPoissonVertSumme(std::int32_t k, extended mu)
{
    if (k < 0)
        return 0.0L;
    const auto plain = [&](std::int64_t i) { return PoissonVert(static_cast<std::int32_t>(i), mu); };

    // Fakultaet(i) multiplies 2, 3, ..., i into 1 with the same guard before
    // every factor, so its partial products and guard decisions are the same
    // for every i: i! is the i-th of them, and once the guard refuses a factor
    // it refuses it for every larger i.
    std::vector<extended> factorial{1.0L, 1.0L};
    std::int64_t refusedFrom = -1;
    for (std::int64_t j = 2; j <= k; ++j) {
        const extended r = factorial.back();
        const auto factor = static_cast<extended>(j);
        if (!(r < kGuardSafe) && Checked::Add(Log10(r), Log10(factor)) > Log10Grenze) {
            refusedFrom = j;
            break;
        }
        factorial.push_back(Checked::Mul(r, factor));
    }
    // A refused factorial is a box followed by a division by 0: that term
    // ends the sum, and nothing after it is ever reached.
    const std::int64_t last = refusedFrom >= 0 ? refusedFrom : k;

    // e^(-mu) is the same in every term; below kPoissonNegligibleMu it
    // cannot fault, and from there on the plain function is quick.
    const bool fast = std::fabs(mu) < kPoissonNegligibleMu;
    const ScaledProduct g = fast ? ScaledExpMinus(mu) : ScaledProduct{};
    const ScaledPowerTables powers(fast && mu != 0.0L ? mu : 1.0L);
    return SumInOrder(0, last, 12.0, [&](std::int64_t from, std::int64_t to, Block& block) {
        ForEachPart(from, to, [&](std::int64_t a, std::int64_t b) {
            ChunkedTerms(
                a, b, block,
                [&](std::int64_t i) -> std::optional<extended> {
                    if (!fast || i == refusedFrom)
                        return std::nullopt;
                    const auto m = static_cast<std::int32_t>(i);
                    // ScaledPower's own cases for m = 0 and the base 0.
                    const ScaledProduct w = m == 0 || mu == 0.0L ? ScaledPower(mu, m)
                                                                  : powers.Power(static_cast<std::uint32_t>(m));
                    return RoundedValue<Unchecked>(PoissonQuotient(g, w, factorial[static_cast<std::size_t>(i)]));
                },
                plain);
        });
    });
}

}  // namespace kalmira
