// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "encoding/codepage.h"
#include "numbertext/number_texts.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

constexpr extended kLargestExtended = std::numeric_limits<extended>::max();
constexpr extended kSmallestNormal = std::numeric_limits<extended>::min();

// 10^n for n >= 0, exact up to 10^27 in extended; infinite from 10^4933 on.
extended TenTo(int n)
{
    extended power = 1;
    for (int i = 0; i < n && power <= kLargestExtended; ++i) power = power * 10;
    return power;
}

// Below 10^-4931 the divisor alone would be infinite: the step is divided
// by 10^4931 first and by the rest of the power then, which rounds twice,
// in a range where extended numbers have fewer digits anyway.
constexpr int kLargestDivisor = 4931;

// Multiples of a tick step up to this many steps from 0: i * mantissa stays
// exact in an int64 and in extended's 64 bits.
constexpr extended kMostSteps = 0x1p60L;

}  // namespace

extended StepValue(RoundStep step, std::int64_t i)
{
    const extended multiple = static_cast<extended>(i) * static_cast<extended>(step.mantissa);
    extended value = 0;
    if (step.exponent >= 0)
        value = multiple * TenTo(step.exponent);
    else if (-step.exponent <= kLargestDivisor)
        value = multiple / TenTo(-step.exponent);
    else
        value = multiple / TenTo(kLargestDivisor) / TenTo(-step.exponent - kLargestDivisor);
    // A step beyond the numbers is infinite, which its callers look for; the
    // overflow leaves no fault behind for the texts, which check each step.
    ClearFaultFlags();
    return value;
}

RoundStep RoundStepAtLeast(extended least)
{
    // Any step is at least nothing; 1 keeps the search below from running
    // down the decades for ever.
    if (!(least > 0)) return {1, 0};
    // 1. The decade: the smallest exponent e with 10^e >= least; then the
    // decade below may still hold a 2 or a 5 that is large enough.
    int exponent = 0;
    while (StepValue({1, exponent}) < least) ++exponent;
    while (StepValue({1, exponent - 1}) >= least) --exponent;
    // 2. 10^e >= least > 10^(e-1): try 2 and 5 times 10^(e-1) first.
    for (const int mantissa : {2, 5})
        if (StepValue({mantissa, exponent - 1}) >= least) return {mantissa, exponent - 1};
    return {1, exponent};
}

AxisTicks TicksOf(extended low, extended high, int most, bool wholeNumbers)
{
    // most ticks span most - 1 steps; a step of (high - low) / (most - 1)
    // may still put one more tick in when low lies on a multiple, so the
    // step grows until the count fits.
    // A single value (one k shown) has the step 1 and its one tick.
    // An end beyond the numbers, or a span that is not one, has no ticks.
    const extended span = high - low;
    if (!(std::isfinite(low) && std::isfinite(high) && std::isfinite(span) && span >= 0)) return {{1, 0}, {}};
    // Steps below the smallest normal number would be written "0": such a
    // span gets fewer ticks instead, or none.
    RoundStep step = RoundStepAtLeast(std::max(span / (most - 1), kSmallestNormal));
    if (wholeNumbers && step.exponent < 0) step = {1, 0};
    for (;;) {
        const extended size = StepValue(step);
        // A step beyond the numbers marks nothing.
        if (!(size > 0 && std::isfinite(size))) return {step, {}};
        const extended first = std::ceil(low / size);
        const extended last = std::floor(high / size);
        // Ends that many steps from 0 for so narrow a span (a span below the
        // spacing of numbers near it) have no multiples of the step to show.
        if (!(std::fabs(first) <= kMostSteps && std::fabs(last) <= kMostSteps)) return {step, {}};
        if (last - first + 1 <= most) {
            AxisTicks ticks{step, {}};
            for (auto i = static_cast<std::int64_t>(first); i <= static_cast<std::int64_t>(last); ++i)
                ticks.values.push_back(StepValue(step, i));
            return ticks;
        }
        step = RoundStepAtLeast(size * 1.0000001L);
        ClearFaultFlags();
    }
}

std::string TickLabel(extended value)
{
    return Utf8FromCp1252(ReellAlsText(value, 15, 0));
}

}  // namespace kalmira
