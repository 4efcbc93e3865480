// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numeric primitives the distributions are built on, each carried out the
// way the x87 unit does it so that every result is reproducible bit for bit.
// All raise EInvalidOp / EZeroDivide / EOverflow at their first fault.

#include <cstdint>

#include "x87/extended.h"
#include "x87/fpu_setting.h"

namespace kalmira {

// b^m by the binary method from the lowest bit; 1 / b^|m| for m < 0.
template <class Ops>
extended IntPowerSteps(extended b, std::int32_t m)
{
    if (m == 0) return 1.0L;
    std::uint32_t a = m < 0 ? 0u - static_cast<std::uint32_t>(m) : static_cast<std::uint32_t>(m);
    extended result = 1.0L;
    extended x = b;
    for (;;) {
        const bool bit = (a & 1u) != 0;
        a >>= 1;
        if (bit) {
            result = Ops::Mul(result, x);
            if (a == 0) break;
        }
        x = Ops::Mul(x, x);
    }
    if (m < 0) result = Ops::Div(1.0L, result);
    return result;
}

// IntPowerSteps, run fast and replayed step by step only if it faulted.
extended IntPower(extended b, std::int32_t m);

// b^w: 1 for w = 0, 0 for b = 0 and w > 0, IntPower for whole w within 32
// bits, e^(w ln b) otherwise.
extended Power(extended b, extended w);

// e^x as ((2^f - 1) + 1) * 2^u with y = x * log2(e), u = y rounded, f = y - u;
// +0 for x <= -2^20, where the rounded result is 0 anyway (the steps would
// overflow in x * log2(e) for x below about -8.2E4931).
extended Exp(extended x);

// The two parts of Exp before the scaling: g = (2^f - 1) + 1 and the whole u.
struct ExpParts {
    extended g;
    extended u;
};
ExpParts ExpSplit(extended x);

// log10(2) * log2(x) in one rounding (fyl2x).
extended Log10(extended x);

// ln(2) * log2(x) in one rounding.
extended Ln(extended x);

// Correctly rounded square root (fsqrt).
extended Sqrt(extended x);

}  // namespace kalmira
