// SPDX-License-Identifier: GPL-3.0-or-later
// Exact discrete ranges; the header says what and where.
#include "accurate/exact_discrete.h"

#include <algorithm>
#include <cmath>

namespace kalmira::accurate {

namespace {

using bounded::Natural;

constexpr std::int64_t kUnbounded = std::int64_t{1} << 61;

Fraction Zero()
{
    return {Natural(), Natural(1)};
}

// p in (0, 1) as P / 2^s with P odd (exact: p = m 2^(e - 64), m its 64-bit
// significand).
struct Dyadic {
    unsigned __int128 P;
    std::int64_t s;
};

Dyadic Split(extended p)
{
    int e = 0;
    const extended m = std::frexp(p, &e);  // p = m 2^e, m in [1/2, 1)
    auto M = static_cast<std::uint64_t>(std::ldexp(m, 64));
    std::int64_t s = 64 - std::int64_t{e};
    while ((M & 1) == 0) {
        M >>= 1;
        --s;
    }
    return {M, s};
}

// x^k by squaring.
Natural Power(unsigned __int128 x, std::int64_t k)
{
    Natural result(1), base(x);
    for (; k > 0; k >>= 1) {
        if (k & 1) result = result * base;
        if (k > 1) base = base * base;
    }
    return result;
}

// C(x, y) by the recurrence C(x, j + 1) = C(x, j) (x - j) / (j + 1), each
// quotient exact.
Natural Choose(std::int64_t x, std::int64_t y)
{
    if (y < 0 || y > x) return Natural();
    y = std::min(y, x - y);
    Natural c(1);
    for (std::int64_t j = 0; j < y; ++j) {
        c.MulU64(static_cast<std::uint64_t>(x - j));
        c.DivWide(static_cast<unsigned __int128>(j + 1));
    }
    return c;
}

}  // namespace

std::optional<Fraction> ExactBinomialRange(std::int32_t n, extended p, std::int64_t a, std::int64_t b)
{
    a = std::max<std::int64_t>(a, 0);
    b = std::min<std::int64_t>(b, n);
    if (a > b) return Zero();
    if (p == 0.0L || p == 1.0L) {
        const std::int64_t at = p == 0.0L ? 0 : n;
        return Fraction{Natural(a <= at && at <= b ? 1 : 0), Natural(1)};
    }
    // p = 1/2 and n odd: X and n - X have the same distribution, so each
    // half of the support holds exactly 1/2, whatever n.
    if (p == 0.5L && n % 2 == 1 && ((a == 0 && b == n / 2) || (a == n / 2 + 1 && b == n)))
        return Fraction{Natural(1), Natural(2)};
    const Dyadic d = Split(p);
    if (d.s > 96) return std::nullopt;
    const std::int64_t bits = d.s * n + n + 64;
    if (bits > kMaxExactBits || (b + n / 2 + 1) * (bits / 32 + 1) > kMaxExactWork) return std::nullopt;
    const unsigned __int128 P = d.P;
    const unsigned __int128 Q = (static_cast<unsigned __int128>(1) << d.s) - P;
    // T_a = C(n, a) P^a Q^(n - a), then T_(i+1) = T_i (n - i) P / ((i + 1) Q),
    // exact: the product of the first three is C(n, i + 1) (i + 1) P^(i+1)
    // Q^(n - i), and n - i >= 1 factors Q remain.
    Natural term = Choose(n, a) * Power(P, a) * Power(Q, n - a);
    Natural sum = term;
    for (std::int64_t i = a; i < b; ++i) {
        term.MulU64(static_cast<std::uint64_t>(n - i)).MulWide(P);
        term.DivWide(static_cast<unsigned __int128>(i + 1));
        term.DivWide(Q);
        sum += term;
    }
    return Fraction{sum, Natural::PowerOfTwo(d.s * n)};
}

std::optional<Fraction> ExactHypergeometricRange(std::int32_t n, std::int32_t NGr, std::int32_t M,
                                                 std::int64_t a, std::int64_t b)
{
    const std::int64_t rest = std::int64_t{NGr} - M;
    a = std::max<std::int64_t>({a, 0, std::int64_t{n} - rest});
    b = std::min<std::int64_t>({b, n, M});
    if (a > b) return Zero();
    // Half the items marked and n odd: X and n - X have the same
    // distribution (swap marked and unmarked); n half the items and M odd:
    // X and M - X (swap drawn and left). Either way each half of the
    // support holds exactly 1/2.
    const std::int64_t low = std::max<std::int64_t>(0, std::int64_t{n} - rest), high = std::min(n, M);
    const bool symmetric =
        (2 * std::int64_t{M} == NGr && n % 2 == 1) || (2 * std::int64_t{n} == NGr && M % 2 == 1);
    if (symmetric && ((a == low && b == (low + high) / 2) || (a == (low + high) / 2 + 1 && b == high)))
        return Fraction{Natural(1), Natural(2)};
    // Every coefficient is at most 2^NGr.
    const std::int64_t words = NGr / 32 + 2;
    if (NGr > kMaxExactBits || (b - a + NGr) * words > kMaxExactWork) return std::nullopt;
    // T_i = C(M, i) C(rest, n - i); T_(i+1) = T_i (M - i)(n - i) / ((i + 1)
    // (rest - n + i + 1)), exact as a whole (the product is T_(i+1) times
    // the divisor). Both products stay below 2^62.
    Natural term = Choose(M, a) * Choose(rest, n - a);
    Natural sum = term;
    for (std::int64_t i = a; i < b; ++i) {
        term.MulU64(static_cast<std::uint64_t>((M - i) * (n - i)));
        term.DivWide(static_cast<unsigned __int128>((i + 1) * (rest - n + i + 1)));
        sum += term;
    }
    return Fraction{sum, Choose(NGr, n)};
}

std::optional<Fraction> ExactGeometricRange(extended p, std::int64_t a, std::int64_t b)
{
    a = std::max<std::int64_t>(a, 1);
    if (a > b) return Zero();
    if (p == 1.0L) return Fraction{Natural(a == 1 ? 1 : 0), Natural(1)};
    const Dyadic d = Split(p);
    if (d.s > 96) return std::nullopt;
    const unsigned __int128 Q = (static_cast<unsigned __int128>(1) << d.s) - d.P;
    // (1 - p)^(a - 1) = Q^(a - 1) / 2^(s (a - 1)); to infinity that is all.
    if (b >= kUnbounded) {
        if (d.s * (a - 1) > kMaxExactBits) return std::nullopt;
        return Fraction{Power(Q, a - 1), Natural::PowerOfTwo(d.s * (a - 1))};
    }
    if (d.s * b > kMaxExactBits) return std::nullopt;
    // Q^(a-1) 2^(s (b - a + 1)) - Q^b over 2^(s b).
    Natural head = Power(Q, a - 1);
    head.ShiftLeft(d.s * (b - a + 1));
    head -= Power(Q, b);
    return Fraction{head, Natural::PowerOfTwo(d.s * b)};
}

}  // namespace kalmira::accurate
