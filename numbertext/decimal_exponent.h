// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decimal exponent of a value, decided exactly: the estimate from a
// logarithm is checked with integer arithmetic whenever it lies close to a
// power of ten, where a rounded logarithm cannot tell the sides apart.

#include <cstdint>

#include "x87/extended.h"

namespace kalmira {

// The sign of m * 2^e2 - 10^q, computed exactly.
int CompareWithPowerOfTen(unsigned __int128 m, int e2, int q);

// For a finite normal v > 0: the whole number E with 10^(E-1) <= v < 10^E.
int DecimalExponent(extended v);

// The 64-bit significand and the binary exponent of a finite v: v = m * 2^e2.
struct SignificandAndExponent {
    std::uint64_t m;
    int e2;
};
SignificandAndExponent Decompose(extended v);

}  // namespace kalmira
