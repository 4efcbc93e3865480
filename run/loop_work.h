// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How much work each defined loop does, counted from its parameters alone:
// the rounded x87 operations (products, quotients and additions) each term
// needs, and what several terms share once (the Poisson sum's factorials);
// the factorials' and coefficients' guards, exponent bookkeeping and the final
// rounding are not counted, each at most a few operations per pass. The
// kernels that run in the program do at most this work, often much less
// (they skip terms that provably round to 0 and share more between terms),
// so the count bounds the loop's cost from above.
//
// The decision (decided_results.h) runs a loop only where this count is at
// most kLoopWorkLimit; above it, where the loop's bound proves its text but
// the accurate interval cannot tell which of two neighbouring texts the loop
// gives, it shows the correctly rounded text instead.

#include <cstdint>

namespace kalmira {

// 2 * 10^6 counted operations: the slowest loop per counted operation is the
// single binomial term, one dependent chain of products at the x87 unit's
// latency (2.4 ns an operation measured: BinomVert(6249999, 1874999, 0,3),
// 10^7 operations, 24 ms on one core; the sums run independent terms side by
// side at 0.13 to 0.3 ns), so a loop at the limit ends within about 5 ms
// (kalmira_bench --outputs 0 times each loop at 10^7).
inline constexpr double kLoopWorkLimit = 2e6;

// BinomVert: k' = min(k, n - k) passes of a quotient and three products,
// n - 2k' products by 1 - p, the final rounding: n + 2k' + 1.
double BinomVertWork(std::int32_t n, std::int32_t k);
// BinomVertSumme: the terms 0 .. min(k, n) and their additions.
double BinomVertSummeWork(std::int32_t n, std::int32_t k);
// HypGeoVert: three coefficients of 2 (k' - 1) operations each, the quotient
// and the product.
double HypGeoVertWork(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
// HypGeoVertSumme: k + 1 terms, each at most its largest coefficients' work,
// and their additions.
double HypGeoVertSummeWork(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
// PoissonVert: k! (k - 1 products), mu^k by the binary method (at most two
// products a bit), e^(-mu) (five steps), the product and the quotient.
double PoissonVertWork(std::int32_t k);
// PoissonVertSumme: the factorials 2! .. k! once (each from the one before),
// the terms' own work and their additions.
double PoissonVertSummeWork(std::int32_t k);
// GeoVert: (1 - p)^(k - 1) by the binary method and the product by p.
double GeoVertWork(std::int32_t k);
// GeoVertSumme: the terms 1 .. k and their additions.
double GeoVertSummeWork(std::int32_t k);

}  // namespace kalmira
