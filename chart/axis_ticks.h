// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tick marks of an axis at round numbers: multiples of a step 1, 2 or 5
// times a power of ten, labelled with the program's number texts.

#include <string>
#include <vector>

#include "x87/extended.h"

namespace kalmira {

// mantissa * 10^exponent, mantissa 1, 2 or 5.
struct RoundStep {
    int mantissa;
    int exponent;
};

// The smallest round step that is at least `least`; 1 for least <= 0.
RoundStep RoundStepAtLeast(extended least);

// The step's value, and i steps: (i * mantissa) * 10^exponent, rounded once.
extended StepValue(RoundStep step, std::int64_t i = 1);

// The ticks of [low, high] (low <= high): every multiple of the smallest
// round step that puts at most `most` ticks (>= 2) there, from the first
// multiple >= low to the last <= high. `wholeNumbers` keeps the step at 1 or
// more (an axis of k). The step is at least the smallest normal extended
// (the texts write anything below it as "0"), so a narrower span gets fewer
// ticks, or none. None either where an end or the span lies beyond the
// largest extended, or the span is too narrow for the size of its ends.
struct AxisTicks {
    RoundStep step;
    std::vector<extended> values;
};
AxisTicks TicksOf(extended low, extended high, int most, bool wholeNumbers = false);

// A tick's label, UTF-8: ReellAlsText with 15 digits, so that the one
// rounding of StepValue never shows ("0,3", not "0,300000000000000001").
std::string TickLabel(extended value);

}  // namespace kalmira
