// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/axis_ticks.h"

#include <cmath>
#include <cstdint>

#include "encoding/codepage.h"
#include "numbertext/number_texts.h"

namespace kalmira {

namespace {

// 10^n for n >= 0, exact up to 10^27 in extended.
extended TenTo(int n)
{
    extended power = 1;
    for (int i = 0; i < n; ++i) power = power * 10;
    return power;
}

}  // namespace

extended StepValue(RoundStep step, std::int64_t i)
{
    const extended multiple = static_cast<extended>(i * step.mantissa);
    if (step.exponent >= 0) return multiple * TenTo(step.exponent);
    return multiple / TenTo(-step.exponent);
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
    RoundStep step = RoundStepAtLeast((high - low) / (most - 1));
    if (wholeNumbers && step.exponent < 0) step = {1, 0};
    for (;;) {
        const extended size = StepValue(step);
        const auto first = static_cast<std::int64_t>(std::ceil(low / size));
        const auto last = static_cast<std::int64_t>(std::floor(high / size));
        if (last - first + 1 <= most) {
            AxisTicks ticks{step, {}};
            for (std::int64_t i = first; i <= last; ++i) ticks.values.push_back(StepValue(step, i));
            return ticks;
        }
        step = RoundStepAtLeast(size * 1.0000001L);
    }
}

std::string TickLabel(extended value)
{
    return Utf8FromCp1252(ReellAlsText(value, 15, 0));
}

}  // namespace kalmira
