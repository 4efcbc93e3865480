// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UKombinatorikTools.h"
#include "distributions/cumulative_sums.h"
#include "distributions/kernel_support.h"
#include "distributions/parameter_domains.h"
#include "distributions/plain_sum.h"
#include "distributions/poisson_term.h"
#include "distributions/power_tables.h"
#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace kalmira {

namespace {

// Fakultaet(m) multiplies 2, 3, ..., m into 1 with the same guard before
// every factor, so its partial products and guard decisions are the same for
// every m: m! is the m-th of them, and once the guard refuses a factor it
// refuses it for every larger m (1755 and on). The sum therefore carries one
// running factorial from term to term, asking the guard once per factor.

// The factor term m multiplies into the running factorial: m! = (m - 1)! * m,
// with 0! = 1! = 1 (a multiplication by 1 is exact).
inline extended FactorialStep(std::int64_t m) { return static_cast<extended>(std::max<std::int64_t>(m, 1)); }

// How many terms from m on (at most `count`) have a factor the guard passes
// without its logarithms, given r = (m - 1)!: every product r * j on the way
// stays below 2^kGuardPassesBelow. Each factor is below 2^bits and r below
// 2^(e + 1). Terms 0 and 1 have no guard (Fakultaet's step 1) and leave r at 1.
std::int64_t GuardFreeTerms(extended r, std::int64_t m, std::int64_t count)
{
    const std::int64_t unguarded = std::clamp<std::int64_t>(2 - m, 0, count);
    const int bits = std::max(1, static_cast<int>(std::bit_width(static_cast<std::uint64_t>(m + count - 1))));
    const std::int64_t room = std::int64_t{kGuardPassesBelow} - (Split(r).exponent + 1);
    return unguarded + std::clamp<std::int64_t>(room / bits, 0, count - unguarded);
}

// Fakultaet's guard for the factor j with the product r = (j - 1)!.
bool GuardRefuses(extended r, std::int64_t j)
{
    const auto factor = static_cast<extended>(j);
    return !(r < kGuardSafe) && Checked::Add(Log10(r), Log10(factor)) > Log10Grenze;
}

// A term whose factorial the guard accepts, exactly as PoissonVert computes
// it from that factorial, raising where it raises.
class ExactTerms {
public:
    explicit ExactTerms(extended mu) : mu(mu), scaled(mu >= 0.0L && mu < kPoissonNegligibleMu) {}

    extended operator()(std::int64_t m, extended factorial)
    {
        // A refused or undefined mean: the plain function, with its box.
        if (mu < 0.0L || std::isnan(mu)) return PoissonVert(static_cast<std::int32_t>(m), mu);
        if (!scaled) return 0.0L;
        if (!g) g = ScaledExpMinus(mu);
        const auto i = static_cast<std::uint32_t>(m);
        ScaledProduct w;
        if (i == 0 || mu == 0.0L) {
            w = ScaledPower(mu, static_cast<std::int32_t>(i));
        } else {
            if (!powers) powers.emplace(mu);
            w = powers->Power(i);
        }
        return RoundedValue<Checked>(PoissonQuotient(*g, w, factorial));
    }

private:
    extended mu;
    bool scaled;
    // Made when first needed.
    std::optional<ScaledProduct> g;
    std::optional<ScaledPowerTables> powers;
};

// The same terms in plain extended arithmetic, for 0 < mu < 2^32.
//
// PoissonVert keeps e^(-mu), mu^m and their quotient by m! as scaled
// products so that nothing leaves the range on the way. Scaling by a power of
// two is exact, and an operation on normal numbers rounds the same at any
// scale; so wherever every result stays normal, plain arithmetic on values
// scaled by suitable powers of two gives the same bits. mu^m is taken apart
// as ScaledIntPower builds it: the product over the lowest eight bits of m
// (a plain power, from a table), then the squarings for the higher bits
// (their significands only), each rounded once as in ScaledIntPower; the
// exponents of those squarings go into e^(-mu), which is one factor for a
// whole run of 256 terms. A term is then a few multiplications and one
// division. Whether every result stayed normal is read from the flags
// (StayedNormal) after a run, never assumed.
class PlainTerms {
public:
    // For the terms 0 .. last. Leaves the flags cleared for AddRun.
    PlainTerms(extended mu, std::int64_t last)
    {
        if (!(mu > 0.0L && mu < kPoissonNegligibleMu) || last < 0) return;
        usable = true;
        g = ScaledExpMinus(mu);
        const auto highest = static_cast<std::uint32_t>(std::min<std::int64_t>(last, 0x7FFFFFFF));
        squares[0] = Split(mu);
        for (std::size_t j = 1; j < std::bit_width(highest); ++j) squares[j] = Times(squares[j - 1], squares[j - 1]);
        lowCount = std::min<std::size_t>(lowPowers.size(), std::size_t{highest} + 1);
        // The squarings for the low powers in plain arithmetic; the first run
        // of terms checks them with its own results.
        ClearFlagsBeforeReading();
        plainSquares[0] = mu;
        Pin(plainSquares[0]);
        for (std::size_t j = 1; j < std::bit_width(lowCount - 1); ++j)
            plainSquares[j] = plainSquares[j - 1] * plainSquares[j - 1];
    }

    bool Usable() const { return usable; }

    // Adds the terms from .. to - 1, which share all bits above the lowest
    // eight, to s in increasing order, carrying the running factorial r
    // along; the guard passes all their factors. Expects no flag of
    // StayedNormal set, and leaves none set when it returns true. False, with
    // r and s unchanged, if any result faulted or left the normal range, or
    // if e^(-mu) times the run's exponents is no normal number.
    bool AddRun(std::int64_t from, std::int64_t to, extended& r, extended& s)
    {
        if (lowBuilt < LowPowersNeeded(from) && !BuildLowPowers(LowPowersNeeded(from))) return false;
        const std::size_t builtBefore = lowBuilt;
        Run run{r, s};
        Pin(run.factorial);
        Pin(run.sum);
        if (!AddRunUnchecked(from, to, run)) return false;
        // The factorial comes first in every term, so the sum is the last result.
        if (!StayedNormal(run.sum)) {
            lowBuilt = builtBefore;
            return false;
        }
        r = run.factorial;
        s = run.sum;
        return true;
    }

    // AddRun for the runs from m on whose factors the guard passes unasked,
    // one after the other, with the flags read once at the end (reading them
    // waits for every operation to finish): m, r and s then stand after the
    // last of those runs. False, with nothing changed, if any result left
    // the normal range; AddRun then goes run by run.
    bool AddGuardFreeRuns(std::int64_t k, std::int64_t& m, extended& r, extended& s)
    {
        const std::size_t builtBefore = lowBuilt;
        Run run{r, s};
        Pin(run.factorial);
        Pin(run.sum);
        std::int64_t i = m;
        while (i <= k) {
            std::int64_t end = std::min<std::int64_t>(k + 1, (i | 0xFF) + 1);
            end = i + GuardFreeTerms(run.factorial, i, end - i);
            if (end == i || !AddRunUnchecked(i, end, run)) break;
            i = end;
        }
        if (!StayedNormal(run.sum)) {
            lowBuilt = builtBefore;
            return false;
        }
        m = i;
        r = run.factorial;
        s = run.sum;
        return true;
    }

private:
    struct Run {
        extended factorial;
        extended sum;
    };

    // The low powers the run from `from` needs before it starts: those below
    // it in the first run, which makes its own on the way, all later.
    std::size_t LowPowersNeeded(std::int64_t from) const
    {
        return from < 256 ? static_cast<std::size_t>(from) : lowCount;
    }

    // The terms of a run without reading the flags. False, with nothing
    // done, if e^(-mu) times the run's exponents is no normal number or the
    // low powers it needs are not made.
    bool AddRunUnchecked(std::int64_t from, std::int64_t to, Run& run)
    {
        if (lowBuilt < LowPowersNeeded(from)) return false;
        const auto high = static_cast<std::uint32_t>(from) >> 8;
        std::array<extended, 24> factors;
        std::size_t count = 0;
        std::int64_t exponent = g.exponent;
        for (std::size_t j = 0; (high >> j) != 0; ++j) {
            if (((high >> j) & 1u) == 0) continue;
            factors[count++] = squares[j + 8].significand;
            exponent += squares[j + 8].exponent;
        }
        if (exponent < -16382 || exponent > 16383) return false;
        const extended scale = TimesPowerOfTwo(g.significand, exponent);
        if (high == 0 && lowBuilt < static_cast<std::size_t>(to)) {
            run = TermsBuildingLowPowers(from, to, scale, run);
            lowBuilt = static_cast<std::size_t>(to);
            return true;
        }
        switch (count) {
            case 0: run = Terms<0>(from, to, scale, factors, run); break;
            case 1: run = Terms<1>(from, to, scale, factors, run); break;
            case 2: run = Terms<2>(from, to, scale, factors, run); break;
            default: run = Terms<24>(from, to, scale, factors, run, count); break;
        }
        return true;
    }

    // One term: the running factorial, then the quotient added to the sum.
    static void AddTerm(std::int64_t m, extended scale, extended power, Run& run)
    {
        run.factorial = run.factorial * FactorialStep(m);
        const extended product = scale * power;
        run.sum = run.sum + product / run.factorial;
    }

    // The loop of AddRun with the squarings' significands in registers
    // (Count of them; 24 for runs with more, with `count` of them used).
    template <std::size_t Count>
    Run Terms(std::int64_t from, std::int64_t to, extended scale, const std::array<extended, 24>& factors, Run run,
              std::size_t count = Count) const
    {
        std::array<extended, Count> f;
        for (std::size_t c = 0; c < Count; ++c) f[c] = factors[c];
        for (std::int64_t m = from; m < to; ++m) {
            extended power = lowPowers[static_cast<std::size_t>(m) & 0xFF];
            for (std::size_t c = 0; c < count; ++c) power = power * f[c];
            AddTerm(m, scale, power, run);
        }
        return run;
    }

    // The loop of the first run, which makes each low power where it first
    // needs it: the power without its top bit times that bit's square, the
    // binary method's order.
    Run TermsBuildingLowPowers(std::int64_t from, std::int64_t to, extended scale, Run run)
    {
        auto m = static_cast<std::size_t>(from);
        const auto end = static_cast<std::size_t>(to);
        if (m == 0) {
            lowPowers[0] = 1.0L;
            AddTerm(0, scale, 1.0L, run);
            ++m;
        }
        while (m < end) {
            const std::size_t top = std::bit_width(m) - 1;
            const std::size_t bit = std::size_t{1} << top;
            const extended square = plainSquares[top];
            for (const std::size_t levelEnd = std::min(end, 2 * bit); m < levelEnd; ++m) {
                const extended power = lowPowers[m - bit] * square;
                lowPowers[m] = power;
                AddTerm(static_cast<std::int64_t>(m), scale, power, run);
            }
        }
        return run;
    }

    // The low powers lowBuilt .. needed - 1 on their own, with their own
    // check; false (and no plain terms from then on) if one left the range.
    bool BuildLowPowers(std::size_t needed)
    {
        ClearFlagsBeforeReading();
        lowPowers[0] = 1.0L;
        for (std::size_t m = std::max<std::size_t>(lowBuilt, 1); m < needed; ++m) {
            const std::size_t top = std::bit_width(m) - 1;
            lowPowers[m] = lowPowers[m - (std::size_t{1} << top)] * plainSquares[top];
        }
        usable = StayedNormal(lowPowers[needed - 1]);
        if (usable) lowBuilt = needed;
        return usable;
    }

    bool usable = false;
    ScaledProduct g;
    std::array<ScaledProduct, 31> squares;  // written up to the highest bit of the last term
    std::array<extended, 8> plainSquares;  // written up to the highest bit of the low powers
    std::array<extended, 256> lowPowers;  // written up to lowBuilt
    std::size_t lowCount = 0;  // the low powers the terms need
    std::size_t lowBuilt = 0;  // the low powers made and checked so far
};

}  // namespace

extended FastPoissonVertSumme(std::int32_t k, extended mu)
{
    if (k < 0) return 0.0L;
    // The refused factorial of term 1755 shows its box and divides by 0: that
    // term ends the sum. So a sum has at most 1755 terms to compute, a few
    // microseconds of work: they are computed in order on this thread, with
    // no threads to start and no terms to keep.
    ExactTerms exact(mu);
    PlainTerms plain(mu, std::min(k, 1754));
    // Clearing the flags takes longer than a dozen terms: they are cleared
    // only after something set them.
    bool flagsClear = plain.Usable();
    extended r = 1.0L;  // (m - 1)!, then m!
    extended s = 0.0L;
    std::int64_t m = 0;
    PollCancel();
    // Most sums in plain arithmetic from the first term to the last, the
    // flags read once; the rest, or all after a result that left the normal
    // range, run by run.
    if (plain.Usable() && !plain.AddGuardFreeRuns(k, m, r, s)) ClearFlagsBeforeReading();
    while (m <= k) {
        PollCancel();
        std::int64_t end = std::min<std::int64_t>(std::int64_t{k} + 1, (m | 0xFF) + 1);
        end = m + GuardFreeTerms(r, m, end - m);
        if (end == m) {
            // The guard has to look at this factor.
            if (GuardRefuses(r, m)) {
                // The plain function shows the box and divides by 0, which
                // raises for every mean but an undefined one (NaN / 0 is a
                // quiet NaN); there the plain loop goes on.
                for (std::int64_t i = m; i <= k; ++i)
                    s = Checked::Add(s, PoissonVert(static_cast<std::int32_t>(i), mu));
                return s;
            }
            end = m + 1;
        }
        bool added = false;
        if (plain.Usable()) {
            if (!flagsClear) ClearFlagsBeforeReading();
            added = plain.AddRun(m, end, r, s);
            flagsClear = added;
            // The checked operations below must not see a fault of the run.
            if (!added) ClearFaultFlags();
        }
        if (!added) {
            // Where a result left the normal range, the terms one by one as
            // the plain loop adds them, raising where it raises.
            for (std::int64_t i = m; i < end; ++i) {
                r = Checked::Mul(r, FactorialStep(i));
                s = Checked::Add(s, exact(i, r));
            }
            flagsClear = false;
        }
        ReportFraction(static_cast<double>(end) / (static_cast<double>(k) + 1.0));
        m = end;
    }
    return s;
}

extended plain::PoissonVertSumme(std::int32_t k, extended mu)
{
    // A refused mean shows its box once for the whole sum.
    if (RefusesPoissonMu(mu)) return 0.0L;
    return AddInOrder(0, k, [&](std::int32_t i) { return PoissonVert(i, mu); });
}

}  // namespace kalmira
