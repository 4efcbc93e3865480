// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/loop_work.h"

#include <algorithm>
#include <bit>

namespace kalmira {

namespace {

// The binary method for b^m: at most one squaring and one product per bit.
double PowerWork(std::int64_t m)
{
    return m <= 0 ? 0.0 : 2.0 * std::bit_width(static_cast<std::uint64_t>(m));
}

// BinomKoeff(a, b): 2 (b' - 1) operations for the reduced b' >= 2.
double CoefficientWork(std::int64_t a, std::int64_t b)
{
    const std::int64_t reduced = std::min(b, a - b);
    return reduced >= 2 ? 2.0 * static_cast<double>(reduced - 1) : 0.0;
}

// sum of j for j = a .. b (0 where b < a).
double SumOfRange(double a, double b)
{
    return b < a ? 0.0 : (a + b) * (b - a + 1) / 2;
}

}  // namespace

double BinomVertWork(std::int32_t n, std::int32_t k)
{
    if (k < 0 || k > n) return 0.0;
    const double reduced = std::min<std::int64_t>(k, std::int64_t{n} - k);
    return static_cast<double>(n) + 2 * reduced + 1;
}

// Term i costs n + 2 min(i, n - i) + 1; the sum of min(i, n - i) over
// i = 0 .. top is i below n/2 and n - i above.
double BinomVertSummeWork(std::int32_t n, std::int32_t k)
{
    if (k < 0 || n < 0) return 0.0;
    const std::int64_t top = std::min(k, n), half = n / 2;
    const double below = SumOfRange(0, static_cast<double>(std::min(top, half)));
    const double above =
        top > half ? SumOfRange(static_cast<double>(n - top), static_cast<double>(n - half - 1)) : 0.0;
    const double terms = static_cast<double>(top) + 1;
    return terms * (static_cast<double>(n) + 1) + 2 * (below + above) + static_cast<double>(top);
}

double HypGeoVertWork(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    return CoefficientWork(M, k) + CoefficientWork(NGr, n) +
           CoefficientWork(std::int64_t{NGr} - M, std::int64_t{n} - k) + 2;
}

// Each term's coefficients at most their largest over the terms: C(M, i) at
// most min(k, M / 2) reduced, C(NGr - M, n - i) at most min(n, (NGr - M) / 2),
// C(NGr, n) its own.
double HypGeoVertSummeWork(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    if (k < 0) return 0.0;
    const std::int64_t rest = std::int64_t{NGr} - M;
    const auto cap = [](std::int64_t reduced) {
        return reduced >= 2 ? 2.0 * static_cast<double>(reduced - 1) : 0.0;
    };
    const double term = cap(std::min<std::int64_t>(k, M / 2)) + cap(std::min<std::int64_t>(n, rest / 2)) +
                        CoefficientWork(NGr, n) + 2;
    const double terms = static_cast<double>(k) + 1;
    return terms * term + static_cast<double>(k);
}

double PoissonVertWork(std::int32_t k)
{
    if (k < 0) return 0.0;
    return std::max(0.0, static_cast<double>(k) - 1) + PowerWork(k) + 5 + 2;
}

double PoissonVertSummeWork(std::int32_t k)
{
    if (k < 0) return 0.0;
    const double factorials = std::max(0.0, static_cast<double>(k) - 1);
    return factorials + (static_cast<double>(k) + 1) * (PoissonVertWork(k) - factorials + 1);
}

double GeoVertWork(std::int32_t k)
{
    return k < 1 ? 0.0 : PowerWork(std::int64_t{k} - 1) + 2;
}

double GeoVertSummeWork(std::int32_t k)
{
    return k < 1 ? 0.0 : static_cast<double>(k) * (GeoVertWork(k) + 1);
}

}  // namespace kalmira
