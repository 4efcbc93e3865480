// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What this machine's x87 unit does, measured by loops that do exactly what
// their names say: every loop is inline assembly that keeps its values in the
// eight x87 registers and stores nothing while it runs (the division by a
// whole number reloads its chains every 1000 passes, outside its loop, as
// they would otherwise leave the range). All loops run in the program's own
// floating-point setting (64-bit significand), the one the kernels run in;
// the division's speed depends on it.

#include <algorithm>
#include <string>

namespace kalmira::bench {

// Nanoseconds of one operation.
struct OpSpeed {
    double latency = 0;  // one dependent chain, one core
    double perCore = 0;  // seven independent chains, one core
    // Seven chains on every core at once, started together, per operation of
    // all cores: from the wall time to the last thread's end, and from the
    // longest thread CPU time (the same on an idle machine; under load the
    // wall time also counts other programs' turns).
    double allCoresWall = 0;
    double allCoresCpu = 0;
    double AllCores() const { return std::min(allCoresWall, allCoresCpu); }
};

// Two kinds of operation in one loop on one core, against what their separate
// speeds predict if the units work side by side or take turns.
struct MixedSpeed {
    std::string what;        // e.g. "3 fdiv + 8 fmul"
    double measured = 0;     // ns per pass
    double sideBySide = 0;   // predicted ns per pass if the kinds overlap
    double takingTurns = 0;  // predicted ns per pass if their times add
    // Whether the measured pass is nearer the overlapping prediction.
    bool Overlap() const { return measured < (sideBySide + takingTurns) / 2; }
};

struct X87Speed {
    unsigned cores = 1;
    OpSpeed add, mul;
    OpSpeed div;     // by a full 64-bit significand
    OpSpeed intDiv;  // by a small whole number (30011), as in r / (k - j)
    MixedSpeed divWithMul;
    MixedSpeed addWithMul;
    // Multiplications rounded to 64 bits on the x87 unit with the vector unit
    // beside it, where the processor has one (vectorUnit); else fmul's.
    bool vectorUnit = false;
    OpSpeed mulWithVector;
    double tscGHz = 0;  // time-stamp counter ticks per ns, measured against the steady clock

    // The quicker of the two divisions in every figure: a floor must not
    // count a division as slower than the machine can make it.
    OpSpeed FastestDiv() const;
    // The same for the multiplications, with or without the vector unit.
    OpSpeed FastestMul() const;
};

// Runs all loops (about two seconds). Single-core figures are the thread's
// CPU time, the least of several repetitions, so a loaded machine inflates
// them little; the all-core figures the least of several repetitions.
X87Speed MeasureX87Speed();

// The measurements as a markdown table, with time-stamp-counter ticks beside
// the nanoseconds (ticks of the constant-rate counter, not core cycles).
std::string X87SpeedTable(const X87Speed& speed);

}  // namespace kalmira::bench
