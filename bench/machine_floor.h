// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The least time a sum can take on this machine: the larger of its longest
// chain (at the measured latencies) and its operations at the measured
// throughput. Divisions and the other operations count side by side where the
// mixed loop showed them overlapping and one after the other where it did
// not; additions and multiplications the same. Multiplications count at
// the quicker of the x87 unit alone and the x87 unit with the vector unit
// beside it (which the binomial sum uses for its step 4).

#include "bench/needed_work.h"
#include "bench/x87_speed.h"

namespace kalmira::bench {

Latencies LatenciesOf(const X87Speed& speed);

struct Floor {
    double opsNs = 0;
    double chainNs = 0;
    double Ns() const { return opsNs > chainNs ? opsNs : chainNs; }
    const char* SetBy() const { return opsNs > chainNs ? "ops" : "chain"; }
};

enum class Cores { One, All };

Floor FloorOf(const NeededWork& work, const X87Speed& speed, Cores cores);

}  // namespace kalmira::bench
