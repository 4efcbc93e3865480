// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// P(a <= X <= b) of the binomial, hypergeometric and geometric
// distributions exactly, as a fraction of natural numbers
// (bounded/natural.h): what decides a value that lies on a rounding
// boundary of its text, or on the q of a quantile (the median of n = 201,
// p = 1/2 is P(X <= 100) = 1/2 exactly). The extended p is a fraction
// P / 2^s with an odd P; the binomial terms are C(n, i) P^i (2^s - P)^(n - i)
// over 2^(s n), the hypergeometric ones C(M, i) C(NGr - M, n - i) over
// C(NGr, n), the geometric range (1 - p)^(a - 1) - (1 - p)^b.
//
// Where the integers would pass kMaxExactBits bits, p needs more than 96
// binary digits (s > 96, p below 2^-32), or the work would pass kMaxExactWork
// steps of one word, nothing: such a value is never a boundary in practice
// (a tie of a 12-digit text needs a denominator of at most 2^(13 - E) for
// a value below 10^E), and its bound decides it.

#include <cstdint>
#include <optional>

#include "bounded/natural.h"
#include "x87/extended.h"

namespace kalmira::accurate {

inline constexpr std::int64_t kMaxExactBits = std::int64_t{1} << 17;
inline constexpr std::int64_t kMaxExactWork = 60'000'000;

struct Fraction {
    bounded::Natural numerator, denominator;
};

// Binomial n >= 0, 0 <= p <= 1; a, b cut to 0 .. n.
std::optional<Fraction> ExactBinomialRange(std::int32_t n, extended p, std::int64_t a, std::int64_t b);
// Hypergeometric 0 <= M <= NGr, 0 <= n <= NGr; a, b cut to the support.
std::optional<Fraction> ExactHypergeometricRange(std::int32_t n, std::int32_t NGr, std::int32_t M,
                                                 std::int64_t a, std::int64_t b);
// Geometric 0 < p <= 1, a, b cut to 1 .. (b beyond 2^61: up to infinity).
std::optional<Fraction> ExactGeometricRange(extended p, std::int64_t a, std::int64_t b);

}  // namespace kalmira::accurate
