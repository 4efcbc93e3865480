// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's counts of needed work, against counts made by hand from the
// rules in needed_work.h.
#include "bench/needed_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "bench/machine_floor.h"

namespace kalmira::bench {
namespace {

// Latencies of different orders, so that a chain that takes the wrong step
// shows in the total.
constexpr Latencies kLatency{1, 10, 100};

struct WorkCase {
    std::string name;
    std::function<NeededWork()> count;
    double adds, muls, divs, chainNs;
};

TEST(NeededWork, CountsByHand)
{
    const WorkCase cases[] = {
        // Terms i = 0..3 with k' = i, 3 multiplications a pass and 10 - 2i
        // multiplications of step 4: 10 + (3 + 8) + (6 + 6) + (9 + 4) fmul.
        // Term chains 100, 130 + 80, 260 + 60, 390 + 40; each ends after the
        // sum before it, so the chain is the last term's plus one addition.
        {"binomial (10, 3, 0.3)", [] { return BinomialWork(10, 3, 0.3L, kLatency); }, 4, 46, 6, 431},
        // 0.5 = 2^-1: the passes keep one multiplication, step 4 none.
        // Term chains 0, 110, 220, 330.
        {"binomial (10, 3, 0.5)", [] { return BinomialWork(10, 3, 0.5L, kLatency); }, 4, 6, 6, 331},
        // 2^-100000 rounds to 0: nothing is needed.
        {"binomial (100000, 0, 0.5)", [] { return BinomialWork(100000, 0, 0.5L, kLatency); }, 0, 0, 0, 0},
        // C(8, 4): 3 steps; C(4, 0), C(4, 1): none; C(4, 2) once although two
        // terms use it: 1 step; then 1 fdiv, 1 fmul, 1 fadd a term. Every
        // term waits for C(8, 4) (330), its division and multiplication (440),
        // then the three additions follow one another.
        {"hypergeometric (4, 8, 4, 2)", [] { return HypergeometricWork(4, 8, 4, 2, kLatency); }, 3, 7, 7,
         443},
        // Factorials 2! .. 5!: 4 fmul; squarings mu^2, mu^4: 2; table entries
        // 3 and 5: 2; 6 terms of 1 fmul. Term 5 waits for 5! (40) or for
        // mu^5 (mu * mu^4, 30) and its multiplication, then its division.
        {"Poisson 5", [] { return PoissonWork(5, kLatency); }, 6, 14, 6, 141},
        // m = 0 .. 2^21 + 2: 21 squarings, 2^21 - 22 table entries with two
        // or more bits, the high bit for m = 2^21 + 1 and 2^21 + 2, and
        // 2^21 + 3 multiplications by p.
        {"geometric 2^21 + 3", [] { return GeometricWork((1 << 21) + 3, kLatency); }, (1 << 21) + 3,
         double{1 << 22} + 4, 0, -1},
    };
    for (const WorkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NeededWork work = c.count();
        EXPECT_EQ(work.adds, c.adds);
        EXPECT_EQ(work.muls, c.muls);
        EXPECT_EQ(work.divs, c.divs);
        if (c.chainNs >= 0) {
            EXPECT_EQ(work.chainNs, c.chainNs);
        }
    }
}

// Many terms: the chain is the in-order sum, one addition a term, from the
// term that is ready latest for its place. Of the geometric terms m = 0 ..
// 10^6 - 1 that is m = 17 = 2^4 + 1: b^16 after four squarings (40), times b
// (50), times p (60), then 10^6 - 17 additions. Past the first few dozen
// terms the sum is never waiting.
TEST(NeededWork, LongSumsAreChainsOfAdditions)
{
    EXPECT_EQ(GeometricWork(1000000, kLatency).chainNs, 60 + 1000000 - 17);
}

}  // namespace
// The floor from the counts and the machine's figures, by hand: divisions and
// the rest side by side or added as the mixed loops showed, additions and
// multiplications likewise, multiplications at the quicker of the two fmul
// rows, one core or all, and the chain where it is longer.
TEST(MachineFloor, CombinesTheOperationsAsMeasured)
{
    const auto op = [](double perCore, double allCores) {
        OpSpeed s;
        s.latency = 1;
        s.perCore = perCore;
        s.allCoresWall = allCores;
        s.allCoresCpu = allCores + 1;  // the smaller of the two counts
        return s;
    };
    X87Speed speed;
    speed.add = op(2, 1);
    speed.mul = op(3, 1.5);
    speed.div = op(20, 10);
    speed.intDiv = op(16, 8);  // the quicker division
    speed.mulWithVector = speed.mul;
    NeededWork work;
    work.adds = 10;
    work.muls = 100;
    work.divs = 10;
    work.chainNs = 50;
    const auto mixed = [](bool overlap) {
        MixedSpeed m;
        m.measured = overlap ? 1 : 3;
        m.sideBySide = 1;
        m.takingTurns = 3;
        return m;
    };
    const struct {
        const char* what;
        bool divOverlap, addOverlap, vector;
        Cores cores;
        double opsNs;
    } rows[] = {
        // divs 160, adds 20, muls 300 on one core.
        {"one core, all side by side", true, true, false, Cores::One, 300},
        {"one core, adds and muls add up", true, false, false, Cores::One, 320},
        {"one core, all add up", false, false, false, Cores::One, 480},
        // divs 80, adds 10, muls 150 on all cores.
        {"all cores, divs apart", false, true, false, Cores::All, 230},
        // muls with the vector unit 1.2 (one core), 0.6 (all cores).
        {"one core, with the vector unit", true, true, true, Cores::One, 160},
        {"all cores, with the vector unit, all add up", false, false, true, Cores::All, 150},
    };
    for (const auto& row : rows) {
        speed.divWithMul = mixed(row.divOverlap);
        speed.addWithMul = mixed(row.addOverlap);
        speed.mulWithVector = row.vector ? op(1.2, 0.6) : speed.mul;
        const Floor floor = FloorOf(work, speed, row.cores);
        EXPECT_DOUBLE_EQ(floor.opsNs, row.opsNs) << row.what;
        EXPECT_EQ(floor.Ns(), std::max(row.opsNs, 50.0)) << row.what;
    }
    work.chainNs = 1000;
    EXPECT_STREQ(FloorOf(work, speed, Cores::One).SetBy(), "chain");
}

}  // namespace kalmira::bench
