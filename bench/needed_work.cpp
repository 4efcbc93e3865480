// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/needed_work.h"

#include <algorithm>
#include <bit>
#include <set>
#include <utility>

#include "distributions/binomial_term.h"
#include "distributions/hypergeometric_refusals.h"

namespace kalmira::bench {

namespace {

// The in-order sum as a chain: each addition starts when the sum before it
// and its term are both ready.
class InOrderSum {
public:
    explicit InOrderSum(double addLatency) : addLatency(addLatency) {}

    void Add(double termReady) { ready = std::max(ready, termReady) + addLatency; }
    // `count` terms that are all ready before the sum reaches them.
    void AddReady(double count) { ready += count * addLatency; }
    double Ready() const { return ready; }

private:
    double addLatency;
    double ready = 0;
};

// When b^m is ready by IntPower's order with the squarings shared: the
// squaring b^(2^j) is ready after j multiplications, and the product takes
// the set bits of m in increasing order (the first one as it is).
double PowerReady(std::uint32_t m, double mulLatency)
{
    double ready = -1;
    for (int j = 0; m != 0; ++j, m >>= 1) {
        if ((m & 1u) == 0) continue;
        const double square = j * mulLatency;
        ready = ready < 0 ? square : std::max(ready, square) + mulLatency;
    }
    return std::max(ready, 0.0);
}

// The power's multiplications for every m of 0 .. maxM (see the header):
// squarings, the table's entries, the high bits of each m.
double PowerMultiplications(std::uint32_t maxM)
{
    if (maxM == 0) return 0;
    const double squarings = std::bit_width(maxM) - 1;
    // Entries 0 .. tableTop; 0 and the powers of two need no multiplication.
    const std::uint32_t tableTop = std::min(maxM, (1u << kLowPowerBits) - 1);
    const double table = static_cast<double>(tableTop) - std::bit_width(tableTop);
    // Every m with high part h multiplies by popcount(h) squarings, one fewer
    // when its low part is 0 (1 times a square is no operation).
    double high = 0;
    const std::uint32_t lastHigh = maxM >> kLowPowerBits;
    for (std::uint32_t h = 1; h <= lastHigh; ++h) {
        const double count =
            h < lastHigh ? double{1u << kLowPowerBits} : (maxM & ((1u << kLowPowerBits) - 1)) + 1.0;
        high += std::popcount(h) * count - 1;
    }
    return squarings + table + high;
}

// The longest a power's chain can be for exponents below 2^bits: one
// multiplication per squaring and per bit.
double LongestPowerChain(int bits, double mulLatency)
{
    return 2.0 * bits * mulLatency;
}

}  // namespace

NeededWork BinomialWork(std::int32_t n, std::int32_t k, extended p, const Latencies& latency)
{
    NeededWork work;
    InOrderSum sum(latency.add);
    for (std::int32_t i = 0; i <= k; ++i) {
        const BinomialTerm term = ReduceBinomial(n, i, p);
        if (BinomialNegligible(term)) continue;
        const double passes = term.k;
        const double passMuls = term.passExact ? 1 : 3;
        const double rest = term.stepFourExact ? 0 : static_cast<double>(n) - 2.0 * term.k;
        work.divs += passes;
        work.muls += passes * passMuls + rest;
        work.adds += 1;
        sum.Add(passes * (latency.div + passMuls * latency.mul) + rest * latency.mul);
    }
    work.chainNs = sum.Ready();
    return work;
}

NeededWork HypergeometricWork(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k,
                              const Latencies& latency)
{
    NeededWork work;
    std::set<std::pair<std::int32_t, std::int32_t>> coefficients;
    // C(a, b) once: its k' - 1 steps; returns when it is ready.
    const auto coefficient = [&](std::int32_t a, std::int32_t b) {
        const std::int32_t smaller = std::min(b, a - b);
        const double steps = std::max(smaller - 1, 0);
        if (coefficients.insert({a, smaller}).second) {
            work.muls += steps;
            work.divs += steps;
        }
        return steps * (latency.mul + latency.div);
    };
    const double whole = coefficient(NGr, n);
    InOrderSum sum(latency.add);
    for (std::int32_t i = 0; i <= k; ++i) {
        if (HypGeoRefusal(n, NGr, M, i) != HypRefusal::None) continue;
        const double a = coefficient(M, i);
        const double c = coefficient(NGr - M, n - i);
        work.divs += 1;
        work.muls += 1;
        work.adds += 1;
        sum.Add(std::max(std::max(a, whole) + latency.div, c) + latency.mul);
    }
    work.chainNs = sum.Ready();
    return work;
}

NeededWork PoissonWork(std::int32_t k, const Latencies& latency)
{
    NeededWork work;
    const auto last = static_cast<std::uint32_t>(k);
    work.muls += std::max(k - 1, 0);  // the factorials
    work.muls += PowerMultiplications(last);
    InOrderSum sum(latency.add);
    for (std::uint32_t i = 0; i <= last; ++i) {
        const double factorial = i < 2 ? 0 : (i - 1) * latency.mul;
        work.muls += 1;
        work.divs += 1;
        work.adds += 1;
        sum.Add(std::max(PowerReady(i, latency.mul) + latency.mul, factorial) + latency.div);
    }
    work.chainNs = sum.Ready();
    return work;
}

NeededWork GeometricWork(std::int32_t k, const Latencies& latency)
{
    NeededWork work;
    if (k < 1) return work;
    const auto lastM = static_cast<std::uint32_t>(k - 1);
    work.muls += PowerMultiplications(lastM) + k;  // and one by p a term
    work.adds += k;
    // Once the sum is past the longest a term can take, every later term is
    // ready before the sum reaches it.
    const double longest = LongestPowerChain(std::bit_width(lastM), latency.mul) + latency.mul;
    InOrderSum sum(latency.add);
    std::uint32_t m = 0;
    for (; m <= lastM && sum.Ready() <= longest; ++m) sum.Add(PowerReady(m, latency.mul) + latency.mul);
    sum.AddReady(static_cast<double>(lastM) + 1 - m);
    work.chainNs = sum.Ready();
    return work;
}

}  // namespace kalmira::bench
