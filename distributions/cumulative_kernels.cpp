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
#include "distributions/count_arithmetic.h"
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

// BinomVert's reduction of term i, exactly as the function does it, and
// whether the term lies in the plain range the lanes handle (0 <= i <= n with
// no wrap-around in 2k or n - 2k).
struct BinomTerm {
    std::int32_t k;
    bool reduced;
    bool plain;
};

BinomTerm ReduceBinom(std::int32_t n, std::int32_t i)
{
    BinomTerm t{i, false, false};
    if (n < WrapTwice(i)) {
        t.k = WrapSub(n, i);
        t.reduced = true;
    }
    const std::int64_t rest = std::int64_t{n} - 2 * std::int64_t{t.k};
    t.plain = n >= 0 && i >= 0 && i <= n && t.k >= 0 && i <= (1 << 30) && rest >= 0 &&
              rest == WrapSub(n, WrapTwice(t.k));
    return t;
}

// One step-3 pass of BinomVert on one lane.
inline void BinomPass(extended& r, std::int32_t k, std::int32_t j, extended nj, extended p, extended q)
{
    r = r / static_cast<extended>(k - j);
    r = r * nj;
    r = r * p;
    r = r * q;
}

// BinomVert's passes for up to four terms sharing n and the (reduced) p, with
// reduced counts k[0..lanes-1]. Each lane performs exactly its own term's
// operations in their order; the lanes only run side by side. With 0 < p < 1
// every factor is positive, so a lane that has become exactly 0 stays +0 and
// its remaining passes are skipped.
template <int Lanes>
std::array<extended, Lanes> BinomPasses(std::int32_t n, const std::array<std::int32_t, Lanes>& k, extended p)
{
    const extended q = 1.0L - p;
    const bool zeroStays = p > 0.0L && p < 1.0L;
    std::array<extended, Lanes> r;
    r.fill(1.0L);
    std::array<bool, Lanes> done{};
    const auto allZero = [&] {
        for (const extended v : r)
            if (v != 0.0L)
                return false;
        return true;
    };
    std::uint64_t poll = 0;

    // Step 3, side by side while every lane still has passes.
    const std::int32_t kMin = *std::min_element(k.begin(), k.end());
    std::int32_t j = 0;
    for (; j < kMin; ++j) {
        const auto nj = static_cast<extended>(n - j);
        for (int a = 0; a < Lanes; ++a)
            BinomPass(r[a], k[a], j, nj, p, q);
        if ((j & 0xFF) == 0xFF) {
            PollCancelEvery(poll);
            if (zeroStays && allZero())
                return r;
        }
    }
    // The lanes' own remaining passes of step 3.
    for (int a = 0; a < Lanes; ++a)
        for (std::int32_t jj = j; jj < k[a]; ++jj)
            BinomPass(r[a], k[a], jj, static_cast<extended>(n - jj), p, q);

    // Step 4: n - 2k factors 1 - p per lane, side by side as far as all have them.
    std::array<std::int32_t, Lanes> rest;
    for (int a = 0; a < Lanes; ++a)
        rest[a] = n - 2 * k[a];
    const std::int32_t restMin = *std::min_element(rest.begin(), rest.end());
    std::int32_t t = 0;
    for (; t < restMin; ++t) {
        for (int a = 0; a < Lanes; ++a)
            r[a] = q * r[a];
        if ((t & 0xFF) == 0xFF) {
            PollCancelEvery(poll);
            if (zeroStays && allZero())
                return r;
        }
    }
    for (int a = 0; a < Lanes; ++a) {
        for (std::int32_t tt = t; tt < rest[a]; ++tt) {
            r[a] = q * r[a];
            if ((tt & 0xFFFF) == 0xFFFF) {
                PollCancel();
                if (zeroStays && r[a] == 0.0L)
                    break;
            }
        }
        done[a] = true;
    }
    return r;
}

void BinomBlock(std::int32_t n, extended p, std::int64_t from, std::int64_t to, Block& block)
{
    ForEachPart(from, to, [&](std::int64_t a, std::int64_t b) {
        for (std::int64_t i = a; i < b;) {
            const auto term = static_cast<std::int32_t>(i);
            const BinomTerm first = ReduceBinom(n, term);
            if (!first.plain) {
                block.Store(i, Captured([&] { return BinomVert(n, term, p); }));
                ++i;
                continue;
            }
            // Up to four plain terms on the same side of n/2 go side by side.
            std::array<std::int32_t, 4> k{first.k, 0, 0, 0};
            int lanes = 1;
            while (lanes < 4 && i + lanes < b) {
                const BinomTerm next = ReduceBinom(n, static_cast<std::int32_t>(i + lanes));
                if (!next.plain || next.reduced != first.reduced)
                    break;
                k[static_cast<std::size_t>(lanes++)] = next.k;
            }
            ClearFaultFlags();
            extended reducedP = p;
            Pin(reducedP);
            if (first.reduced)
                reducedP = 1.0L - reducedP;
            std::array<extended, 4> r{};
            if (lanes == 4) {
                r = BinomPasses<4>(n, k, reducedP);
            } else {
                for (int l = 0; l < lanes; ++l)
                    r[static_cast<std::size_t>(l)] =
                        BinomPasses<1>(n, {k[static_cast<std::size_t>(l)]}, reducedP)[0];
            }
            if (AnyFault(r)) {
                // Replayed by the plain function, which raises at the first fault.
                for (int l = 0; l < lanes; ++l) {
                    const auto t = static_cast<std::int32_t>(i + l);
                    block.Store(i + l, Captured([&] { return BinomVert(n, t, p); }));
                }
            } else {
                for (int l = 0; l < lanes; ++l)
                    block.Value(i + l, r[static_cast<std::size_t>(l)]);
            }
            i += lanes;
        }
    });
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
        usable_ = std::isfinite(b) && b != 0.0L;
        if (!usable_)
            return;
        squares_[0] = b;
        for (int j = 1; j < 31; ++j) {
            ClearFaultFlags();
            squares_[j] = squares_[j - 1] * squares_[j - 1];
            if (FaultedBy(squares_[j])) {
                faultFrom_ = j;  // an exponent with its top bit here or above faults
                break;
            }
        }
        ClearFaultFlags();
        if (faultFrom_ <= 7) {
            usable_ = false;
            return;
        }
        for (unsigned low = 0; low < 256; ++low) {
            extended r = 1.0L;
            for (int j = 0; j < 8; ++j)
                if (low & (1u << j))
                    r = r * squares_[j];
            low_[low] = r;
        }
        if (FaultedBy(low_[255]))
            usable_ = false;
        ClearFaultFlags();
    }

    // Whether b^m (m >= 0) comes from the tables without a fault of its own
    // squarings.
    bool Covers(std::int32_t m) const
    {
        return usable_ && m >= 0 &&
               (m == 0 || static_cast<int>(std::bit_width(static_cast<std::uint32_t>(m))) - 1 < faultFrom_);
    }

    extended Power(std::int32_t m) const
    {
        const auto u = static_cast<std::uint32_t>(m);
        extended r = low_[u & 0xFF];
        for (int j = 8; (u >> j) != 0; ++j)
            if ((u >> j) & 1u)
                r = r * squares_[j];
        return r;
    }

private:
    bool usable_ = false;
    int faultFrom_ = 31;
    std::array<extended, 31> squares_{};
    std::array<extended, 256> low_{};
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
    if (k > n) {  // refused without a message
        c.finished = true;
        return c;
    }
    if (n < WrapTwice(k))
        k = WrapSub(n, k);
    c.k = k;
    if (k == 0 || k == 1) {
        c.finished = true;
        c.v = k == 0 ? 1.0L : static_cast<extended>(n);
        return c;
    }
    c.v = static_cast<extended>(WrapAdd(WrapSub(n, k), 1));
    if (k < 2) {  // a negative k: no pass, the start is the value
        c.finished = true;
        return c;
    }
    c.plain = std::int64_t{n} >= 2 * std::int64_t{k};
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
    return M < i || WrapSub(NGr, M) < WrapSub(n, i) || n > NGr;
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
            PollCancelEvery(poll);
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
    const double passes = std::max(1.0, static_cast<double>(n) + static_cast<double>(std::max(k, 0)));
    return SumInOrder(0, k, passes,
                      [&](std::int64_t from, std::int64_t to, Block& block) { BinomBlock(n, p, from, to, block); });
}

extended FastHypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    if (k < 0)
        return 0.0L;
    // Once a term is refused because M < i, every later term is refused for
    // the same reason, and when n > NGr every term is: the first refused
    // term's box is shown, and the rest add exactly 0 without more boxes.
    std::int64_t last = k;
    if (n > NGr)
        last = 0;
    else if (M < k)
        last = std::max<std::int64_t>(std::int64_t{M} + 1, 0);
    // C(NGr, n) is the same in every term: computed once, ahead, without
    // showing or raising anything (a term that uses it replays its outcome).
    bool ok;
    const TermOutcome b = Captured([&] { return BinomKoeff(NGr, n, ok); });
    const double passes = 1.0 + std::min<double>(std::max(k, 0), std::max(M, 0)) / 2.0 +
                          std::max(0.0, static_cast<double>(n)) / 2.0;
    extended s = SumInOrder(0, last, passes, [&](std::int64_t from, std::int64_t to, Block& block) {
        HypBlock(n, NGr, M, b, from, to, block);
    });
    // The skipped terms would each add +0, which only turns a -0 into +0.
    if (last < k && s == 0.0L)
        s = 0.0L;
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
            ChunkedTerms(
                a, b, block,
                [&](std::int64_t i) -> std::optional<extended> {
                    const auto m = static_cast<std::int32_t>(i - 1);
                    if (!finite || !powers.Covers(m))
                        return std::nullopt;
                    return powers.Power(m) * p;
                },
                plain);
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

    // e^(-mu) is the same in every term; computed ahead without raising.
    const TermOutcome g = Captured([&] { return Exp(-mu); });
    const bool fast = std::isfinite(mu) && g.fault == Fault::None;
    const PowerTables powers(mu);
    return SumInOrder(0, last, 12.0, [&](std::int64_t from, std::int64_t to, Block& block) {
        ForEachPart(from, to, [&](std::int64_t a, std::int64_t b) {
            ChunkedTerms(
                a, b, block,
                [&](std::int64_t i) -> std::optional<extended> {
                    if (!fast || i == refusedFrom)
                        return std::nullopt;
                    const auto m = static_cast<std::int32_t>(i);
                    extended w;
                    if (mu == 0.0L)
                        w = m == 0 ? 1.0L : 0.0L;  // Power's own cases for the base 0
                    else if (powers.Covers(m))
                        w = powers.Power(m);
                    else
                        return std::nullopt;
                    return (g.value * w) / factorial[static_cast<std::size_t>(i)];
                },
                plain);
        });
    });
}

}  // namespace kalmira
