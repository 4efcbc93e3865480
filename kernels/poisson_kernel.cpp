// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UKombinatorikTools.h"
#include "distributions/parameter_domains.h"
#include "distributions/poisson_term.h"
#include "kernels/cumulative_sums.h"
#include "kernels/kernel_support.h"
#include "kernels/power_tables.h"
#include "x87/fpu_setting.h"
#include "x87/instructions.h"
#include "x87/primitives.h"

namespace kalmira {

namespace {

// Fakultaet(m) multiplies 2, 3, ..., m into 1 with the same guard before
// every factor, so its partial products and guard decisions are the same for
// every m: m! is the m-th of them, and once the guard refuses a factor it
// refuses it for every larger m. They are the same for every call too, so
// they are made once, in a table, and a term reads its factorial instead of
// multiplying it.

// 1755! is beyond extended's range, so the guard refuses 1755 at the latest.
constexpr std::int64_t kMostFactorials = 1755;

// Terms that share one scaling of their factorials and of their low powers
// (and, four runs to 256 terms, the squarings of mu): the kernel's unit of
// work between decisions.
constexpr std::int64_t kRunLength = 64;
constexpr std::int64_t RunEnd(std::int64_t m)
{
    return (m | (kRunLength - 1)) + 1;
}

// mu^m for m up to 1754 is a low power (the lowest eight bits of m) times
// the squarings mu^256, mu^512, mu^1024 of m's higher bits, at most two of
// them (1754 >> 8 is 110 in binary).
constexpr std::size_t kSquarings = 11;
constexpr std::size_t kMostHighSquarings = 2;
static_assert(std::bit_width(static_cast<std::uint64_t>(kMostFactorials - 1)) == kSquarings);
static_assert(((kMostFactorials - 1) >> 8) == 6);

// Fakultaet's guard for the factor j with the product r = (j - 1)!.
bool GuardRefuses(extended r, std::int64_t j)
{
    const auto factor = static_cast<extended>(j);
    return !(r < kGuardSafe) && Checked::Add(Log10(r), Log10(factor)) > Log10Grenze;
}

// The factorials 0!, 1!, ... that Fakultaet accepts, each the running
// product's exact bits, as double pairs scaled per run.
class Factorials {
public:
    static const Factorials& Table()
    {
        static const Factorials table;
        return table;
    }

    // The table holds m! for m below Count(): all factorials Fakultaet
    // accepts (it refuses m from there on), or none at all if they could
    // not be held exactly (they always can in the program's setting); from
    // Count() on the sum is the plain loop's.
    std::int64_t Count() const { return count; }

    // m! / 2^Shift(m), for m < Count(); the shift is the same for all terms
    // of a run.
    const DoublePair& Pair(std::int64_t m) const { return pairs[static_cast<std::size_t>(m)]; }
    std::int64_t Shift(std::int64_t m) const { return shifts[static_cast<std::size_t>(m / kRunLength)]; }

    // m! itself, for m < Count().
    extended Of(std::int64_t m) const { return TimesPowerOfTwo(Joined(Pair(m)), Shift(m)); }

private:
    // Fakultaet's loop, keeping every partial product. A run's factorials
    // span less than 2^700, so scaled by the first one's exponent plus 350
    // every high part lies within 2^+-350 and its rest (below 2^-52 of it)
    // is a normal double or 0.
    Factorials()
    {
        // Made by whichever call first needs it, in the program's
        // floating-point setting whatever the caller's.
        const unsigned short callersControlWord = ControlWord();
        EstablishFloatingPointSetting();
        extended r = 1.0L;
        for (std::int64_t m = 0; m < kMostFactorials; ++m) {
            if (m >= 2) {
                if (GuardRefuses(r, m)) break;
                // Below the guard's limit: no fault, no check needed.
                r = r * static_cast<extended>(m);
            }
            if (m % kRunLength == 0)
                shifts[static_cast<std::size_t>(m / kRunLength)] = Split(r).exponent + 350;
            const extended scaled = TimesPowerOfTwo(r, -Shift(m));
            DoublePair& pair = pairs[static_cast<std::size_t>(m)];
            StorePair(pair, scaled);
            const bool normal =
                std::fabs(pair.high) >= DBL_MIN && (pair.low == 0.0 || std::fabs(pair.low) >= DBL_MIN);
            if (!normal || Joined(pair) != scaled) {
                count = 0;
                break;
            }
            count = m + 1;
        }
        RestoreControlWord(callersControlWord);
    }

    std::int64_t count = 0;
    std::array<DoublePair, kMostFactorials> pairs;
    std::array<std::int64_t, (kMostFactorials + kRunLength - 1) / kRunLength> shifts;
};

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
// (a low power, from a table), then the squarings for the higher bits (their
// significands only), each rounded once as in ScaledIntPower. The low powers
// and the factorials are kept as double pairs, each scaled by a power of two
// that is the same for a whole run; those scalings and the exponents of the
// squarings go into e^(-mu), which is one factor for the run. A term is then
// a few multiplications and one division. Whether every result stayed normal
// is read from the flags (StayedNormal) after the runs, never assumed.
class PlainTerms {
public:
    // For the terms 0 .. last, last below factorials.Count(). Leaves the
    // flags cleared for AddRuns.
    PlainTerms(extended mu, std::int64_t last, const Factorials& factorials) : factorials(factorials)
    {
        if (!(mu > 0.0L && mu < kPoissonNegligibleMu) || last < 0) return;
        g = ScaledExpMinus(mu);
        const ScaledProduct split = Split(mu);
        for (std::size_t block = 0; block < blockShifts.size(); ++block)
            blockShifts[block] =
                -split.exponent * static_cast<std::int64_t>(block * kRunLength + kRunLength / 2);
        const auto highest = static_cast<std::uint32_t>(last);
        lowCount = std::min<std::size_t>(lowPairs.size(), std::size_t{highest} + 1);
        // The squarings in plain arithmetic, checked by the flags of the
        // terms that use them.
        ClearFlagsIfSetBeforeReading();
        plainSquares[0] = mu;
        Pin(plainSquares[0]);
        const std::size_t plainCount = std::min<std::size_t>(8, std::bit_width(highest));
        for (std::size_t j = 1; j < plainCount; ++j)
            plainSquares[j] = plainSquares[j - 1] * plainSquares[j - 1];
        // The higher squarings as scaled products go on from the last plain
        // one, which must then be what ScaledIntPower has: a normal number.
        // mu > 0 and the squarings move away from 1, so it is the one that
        // leaves the range first.
        if (std::bit_width(highest) > 8) {
            const extended lastPlain = plainSquares[7];
            if (!(lastPlain >= 0x1p-16382L && lastPlain <= std::numeric_limits<extended>::max())) return;
            const ScaledProduct square = Split(lastPlain);
            squares[8] = Times(square, square);
            for (std::size_t j = 9; j < std::bit_width(highest); ++j)
                squares[j] = Times(squares[j - 1], squares[j - 1]);
        }
        usable = true;
    }

    bool Usable() const { return usable; }

    // Adds the terms from .. to - 1 to s in increasing order, run by run,
    // with the flags read once at the end (reading them waits for every
    // operation to finish). Expects no flag of StayedNormal set, and leaves
    // none set unless it returns `from`. Returns where it stopped: `to`, or
    // the first run whose e^(-mu) times its scalings is no normal number;
    // `from`, with s unchanged, if any result faulted or left the normal
    // range, or if the low powers the first run needs cannot be made.
    std::int64_t AddRuns(std::int64_t from, std::int64_t to, extended& s)
    {
        // Every later run finds the low powers it needs made by the runs
        // before it.
        if (lowBuilt < LowPowersNeeded(from) && !BuildLowPowers(LowPowersNeeded(from))) return from;
        const std::size_t builtBefore = lowBuilt;
        extended sum = s;
        Pin(sum);
        std::int64_t m = from;
        while (m < to) {
            const std::int64_t end = std::min(to, RunEnd(m));
            if (!AddRunUnchecked(m, end, sum)) break;
            m = end;
        }
        // The sum is the last result of every term.
        if (!StayedNormal(sum)) {
            lowBuilt = builtBefore;
            return from;
        }
        s = sum;
        return m;
    }

private:
    // A squaring of mu as a scaled product, written only where needed.
    struct Square {
        extended significand;
        std::int64_t exponent;
        Square& operator=(const ScaledProduct& p)
        {
            significand = p.significand;
            exponent = p.exponent;
            return *this;
        }
        operator ScaledProduct() const { return {significand, exponent}; }
    };

    // The low powers the run from `from` needs before it starts: those below
    // it in the first 256 terms, which make their own on the way, all later.
    std::size_t LowPowersNeeded(std::int64_t from) const
    {
        return from < 256 ? static_cast<std::size_t>(from) : lowCount;
    }

    // The terms of one run without reading the flags, given the low powers
    // it needs. False, with nothing done, if e^(-mu) times the run's
    // scalings is no normal number.
    [[gnu::always_inline]] bool AddRunUnchecked(std::int64_t from, std::int64_t to, extended& sum)
    {
        const auto high = static_cast<std::uint32_t>(from) >> 8;
        std::array<extended, kMostHighSquarings> factors;
        std::size_t count = 0;
        std::int64_t exponent = g.exponent - factorials.Shift(from) - BlockShift(from);
        for (std::size_t j = 0; (high >> j) != 0; ++j) {
            if (((high >> j) & 1u) == 0) continue;
            factors[count++] = squares[j + 8].significand;
            exponent += squares[j + 8].exponent;
        }
        if (exponent < -16382 || exponent > 16383) return false;
        const extended scale = TimesPowerOfTwo(g.significand, exponent);
        if (high == 0 && lowBuilt < static_cast<std::size_t>(to)) {
            extended s = sum;
            MakeLowPowers(static_cast<std::size_t>(from), static_cast<std::size_t>(to),
                          [&](std::size_t m, extended power) {
                              AddTerm(static_cast<std::int64_t>(m), scale, power, s);
                          });
            sum = s;
            lowBuilt = static_cast<std::size_t>(to);
            return true;
        }
        switch (count) {
            case 0:
                Terms<0>(from, to, scale, factors, sum);
                break;
            case 1:
                Terms<1>(from, to, scale, factors, sum);
                break;
            default:
                Terms<2>(from, to, scale, factors, sum);
                break;
        }
        return true;
    }

    // One term: the quotient by the factorial from the table, added to the sum.
    void AddTerm(std::int64_t m, extended scale, extended power, extended& sum) const
    {
        const extended product = scale * power;
        sum = sum + product / Joined(factorials.Pair(m));
    }

    // The loop of a run with the Count squarings' significands in registers.
    template <std::size_t Count>
    [[gnu::always_inline]] void Terms(std::int64_t from, std::int64_t to, extended scale,
                                      const std::array<extended, kMostHighSquarings>& factors,
                                      extended& sum) const
    {
        std::array<extended, Count> f;
        for (std::size_t c = 0; c < Count; ++c) f[c] = factors[c];
        extended s = sum;
        for (std::int64_t m = from; m < to; ++m) {
            extended power = Joined(lowPairs[static_cast<std::size_t>(m) & 0xFF]);
            for (std::size_t c = 0; c < Count; ++c) power = power * f[c];
            AddTerm(m, scale, power, s);
        }
        sum = s;
    }

    // The low powers are scaled by 2^BlockShift(j), the same for each run
    // of their exponents j: about 1 in the middle of the run, so that each
    // is well within the range of a double pair.
    std::int64_t BlockShift(std::int64_t m) const
    {
        return blockShifts[static_cast<std::size_t>((m & 0xFF) / kRunLength)];
    }

    // Makes the low powers m .. end - 1 (below 256), each the power without
    // its top bit times that bit's square, the binary method's order, and
    // hands each to use(m, power) as it is made. The factor for each group
    // of powers with the same top bit and the same scalings is made once.
    template <class Use>
    [[gnu::always_inline]] void MakeLowPowers(std::size_t m, std::size_t end, const Use& use)
    {
        if (m == 0) {
            const extended one = TimesPowerOfTwo(1.0L, BlockShift(0));
            StorePair(lowPairs[0], one);
            use(0, one);
            ++m;
        }
        while (m < end) {
            const std::size_t top = std::bit_width(m) - 1;
            const std::size_t bit = std::size_t{1} << top;
            const std::size_t groupEnd =
                std::min({end, 2 * bit, static_cast<std::size_t>(RunEnd(static_cast<std::int64_t>(m)))});
            const std::int64_t rescale =
                BlockShift(static_cast<std::int64_t>(m)) - BlockShift(static_cast<std::int64_t>(m - bit));
            const extended factor = TimesPowerOfTwo(plainSquares[top], rescale);
            for (; m < groupEnd; ++m) {
                const extended power = Joined(lowPairs[m - bit]) * factor;
                StorePair(lowPairs[m], power);
                use(m, power);
            }
        }
    }

    // The low powers lowBuilt .. needed - 1 on their own, with their own
    // check (so only before a run of terms starts); false (and no plain
    // terms from then on) if one left the range.
    bool BuildLowPowers(std::size_t needed)
    {
        ClearFlagsBeforeReading();
        extended last = 0.0L;
        MakeLowPowers(lowBuilt, needed, [&](std::size_t, extended power) { last = power; });
        usable = StayedNormal(last);
        if (usable) lowBuilt = needed;
        return usable;
    }

    const Factorials& factorials;
    bool usable = false;
    ScaledProduct g;
    std::array<std::int64_t, 256 / kRunLength> blockShifts;
    std::array<extended, 8> plainSquares;    // written up to the highest bit of the low powers
    std::array<Square, kSquarings> squares;  // written from 8 up to the highest bit of the last term
    std::array<DoublePair, 256> lowPairs;    // written up to lowBuilt
    std::size_t lowCount = 0;                // the low powers the terms need
    std::size_t lowBuilt = 0;                // the low powers made and checked so far
};

}  // namespace

extended FastPoissonVertSumme(std::int32_t k, extended mu)
{
    if (k < 0) return 0.0L;
    // The first refused factorial (1755) shows its box and raises: that
    // term ends the sum. So a sum has at most 1755 terms to compute, a few
    // microseconds of work: they are computed in order on this thread, with
    // no threads to start and no terms to keep.
    const Factorials& factorials = Factorials::Table();
    const std::int64_t last = std::min<std::int64_t>(k, factorials.Count() - 1);
    ExactTerms exact(mu);
    PlainTerms plain(mu, last, factorials);
    extended s = 0.0L;
    std::int64_t m = 0;
    PollCancel();
    // Most sums in plain arithmetic from the first term to the last, the
    // flags read once; the rest, or all after a result that left the normal
    // range, run by run.
    if (plain.Usable()) m = plain.AddRuns(0, last + 1, s);
    while (m <= last) {
        PollCancel();
        const std::int64_t end = std::min(last + 1, RunEnd(m));
        bool added = false;
        if (plain.Usable()) {
            ClearFlagsBeforeReading();
            added = plain.AddRuns(m, end, s) == end;
            // The checked operations below must not see a fault of the run.
            if (!added) ClearFaultFlags();
        }
        if (!added) {
            // Where a result left the normal range, the terms one by one as
            // the plain loop adds them, raising where it raises.
            for (std::int64_t i = m; i < end; ++i) s = Checked::Add(s, exact(i, factorials.Of(i)));
        }
        ReportFraction(static_cast<double>(end) / (static_cast<double>(k) + 1.0));
        m = end;
    }
    // From the first refused factorial on, the plain loop's terms. The plain
    // function shows the box, then raises: mu^k overflows, e^(-mu) is
    // invalid for an infinite mean, or the division by the refused 0
    // faults. No mean PoissonVertSumme lets through gets past that term.
    // (Where the table holds no factorials this loop is the whole plain
    // loop.)
    for (std::int64_t i = factorials.Count(); i <= k; ++i) {
        PollCancel();
        s = Checked::Add(s, PoissonVert(static_cast<std::int32_t>(i), mu));
        ReportFraction(static_cast<double>(i + 1) / (static_cast<double>(k) + 1.0));
    }
    return s;
}

}  // namespace kalmira
