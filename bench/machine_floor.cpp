// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/machine_floor.h"

#include <algorithm>

namespace kalmira::bench {

Latencies LatenciesOf(const X87Speed& speed)
{
    return {speed.add.latency, speed.mul.latency, speed.FastestDiv().latency};
}

namespace {

double Combined(double a, double b, bool overlap)
{
    return overlap ? std::max(a, b) : a + b;
}

double Throughput(const OpSpeed& op, Cores cores)
{
    return cores == Cores::One ? op.perCore : op.AllCores();
}

}  // namespace

Floor FloorOf(const NeededWork& work, const X87Speed& speed, Cores cores)
{
    const double adds = work.adds * Throughput(speed.add, cores);
    const double muls = work.muls * Throughput(speed.FastestMul(), cores);
    const double divs = work.divs * Throughput(speed.FastestDiv(), cores);
    const double rest = Combined(adds, muls, speed.addWithMul.Overlap());
    return {Combined(divs, rest, speed.divWithMul.Overlap()), work.chainNs};
}

}  // namespace kalmira::bench
