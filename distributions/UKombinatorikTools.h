// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Factorial and binomial coefficient, guarded so that no product passes
// 10^Log10Grenze. A refusal returns 0 and clears ok; no caller reads ok.

#include <cstdint>

#include "x87/extended.h"

namespace kalmira {

// The largest decimal logarithm a guarded product may have.
inline constexpr extended Log10Grenze = 4932.0414L;

// n! (1 for n < 2). Refuses every n >= 1755 with the message
// "<n>! zu groß für extended".
extended Fakultaet(std::int32_t n, bool& ok);

// C(n, k) with k reduced to min(k, n - k). k < 0 or k > n: 0 without a
// message;
// too large: "<n> über <k> zu groß für extended".
extended BinomKoeff(std::int32_t n, std::int32_t k, bool& ok);

}  // namespace kalmira
