// SPDX-License-Identifier: GPL-3.0-or-later
#include "questions/discrete_ranges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "accurate/accurate_discrete.h"
#include "bounded/exponentials.h"
#include "bounded/logarithms.h"
#include "bounded/outward_sum.h"
#include "common/run_control.h"
#include "questions/questions.h"

namespace kalmira::questions {

namespace {

using bounded::kU;
using bounded::quad;
using bounded::Value;

constexpr std::int64_t kUnbounded = std::int64_t{1} << 62;
constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();

using namespace bounded;

// ---------------------------------------------------------------------------
// The walk away from the start term (SumOutward, bounded/outward_sum.h).

// P(a <= X <= b) as start term m (the mode cut to [a, b]) times the walks
// down to a and up to b. The walks go away from the mode, so their terms
// fall from 1 and no quad overflows. Their sum down + (up - 1): up - 1 and
// the sum round once each (u of the sum each).
template <class Term, class Down, class Up>
Value RangeFromMode(std::int64_t a, std::int64_t b, std::int64_t mode, double ratioRel, const Term& term,
                    const Down& down, const Up& up)
{
    const std::int64_t m = std::clamp(mode, a, b);
    const Value start = term(m);
    const Walk lower = SumOutward(m, a, -1, ratioRel, down);
    const Walk upper = SumOutward(m, b, 1, ratioRel, up);
    const quad s = lower.sum + (upper.sum - 1);
    const double rel = (lower.rel * Mag(lower.sum) + upper.rel * Mag(upper.sum)) / Mag(s) + 2 * kU;
    return bounded::Mul(start, {bounded::FromQuad(s).value, rel * 1.01});
}

Value Point(std::int64_t at, std::int64_t a, std::int64_t b)
{
    return a <= at && at <= b ? bounded::One() : bounded::Zero();
}

std::int32_t ToInt32(std::int64_t k)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(k, -1, kMaxInt32));
}

// ---------------------------------------------------------------------------
// One function per distribution.

Value BinomialRange(std::int32_t n, extended p, std::int64_t a, std::int64_t b)
{
    if (p == 0.0L) return Point(0, a, b);
    if (p == 1.0L) return Point(n, a, b);
    const quad pq = p;
    // 1 - p within u; p / q and q / p within 3u, each ratio within 5u.
    const quad q = 1 - pq;
    const quad rho = pq / q, sigma = q / pq;
    // (n + 1) p is exact in quad (31 + 64 bits).
    const auto mode = static_cast<std::int64_t>(static_cast<quad>(std::int64_t{n} + 1) * pq);
    return RangeFromMode(
        a, b, std::min<std::int64_t>(mode, n), 5 * kU,
        [&](std::int64_t m) { return accurate::BinomialTerm(n, static_cast<std::int32_t>(m), p); },
        [&](std::int64_t i) {
            return static_cast<quad>(i) * sigma / static_cast<quad>(std::int64_t{n} - i + 1);
        },
        [&](std::int64_t i) {
            return static_cast<quad>(std::int64_t{n} - i) * rho / static_cast<quad>(i + 1);
        });
}

Value HypergeometricRange(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int64_t a, std::int64_t b)
{
    const Support s = {std::max<std::int64_t>(0, std::int64_t{n} - (NGr - M)), std::min(n, M)};
    if (s.low == s.high) return Point(s.low, a, b);
    const std::int64_t rest = std::int64_t{NGr} - M - n;
    // The integer products are below 2^63 and exact in quad; one rounded
    // quotient each.
    const std::int64_t mode = (std::int64_t{n} + 1) * (std::int64_t{M} + 1) / (std::int64_t{NGr} + 2);
    return RangeFromMode(
        a, b, std::clamp(mode, s.low, s.high), kU,
        [&](std::int64_t m) { return accurate::HypergeometricTerm(n, NGr, M, static_cast<std::int32_t>(m)); },
        [&](std::int64_t i) {
            return static_cast<quad>(i * (rest + i)) / static_cast<quad>((M - i + 1) * (n - i + 1));
        },
        [&](std::int64_t i) {
            return static_cast<quad>((M - i) * (n - i)) / static_cast<quad>((i + 1) * (rest + i + 1));
        });
}

Value PoissonRange(extended mu, std::int64_t a, std::int64_t b)
{
    if (mu == 0.0L) return Point(0, a, b);
    const quad m = mu;
    // mu <= 10^9, so the mode is an int32.
    const auto mode = static_cast<std::int64_t>(m);
    return RangeFromMode(
        a, b, mode, kU,
        [&](std::int64_t k) { return accurate::PoissonTerm(static_cast<std::int32_t>(k), mu); },
        [&](std::int64_t i) { return static_cast<quad>(i) / m; },
        [&](std::int64_t i) { return m / static_cast<quad>(i + 1); });
}

// -ln(1 - p) for 0 < p < 1 as a value: below 2^-16000 it is p within p
// relatively; otherwise Ln1m's quad within 300u (96u below p = 1/4; above,
// 2u (34 + |l|) + |e| 2^-126 absolute against |l| >= ln(4/3)).
Value MinusLn1m(extended p)
{
    if (p < 0x1p-16000L) return {bounded::FromExtended(p).value, 1e-300};
    return {bounded::FromQuad(-bounded::Ln1m(static_cast<quad>(p)).q.v).value, 300 * kU};
}

// P(a <= X <= b) = (1 - p)^(a - 1) (1 - (1 - p)^(b - a + 1)), a >= 1; for
// b at the support's end (1 - p)^(a - 1) alone.
Value GeometricRange(extended p, std::int64_t a, std::int64_t b)
{
    if (p == 1.0L) return Point(1, a, b);
    const Value l = MinusLn1m(p);
    const Value head = bounded::ExpNegOf(bounded::Mul(bounded::FromQuad(static_cast<quad>(a - 1)), l));
    if (b >= kUnbounded) return head;
    const Value tail =
        bounded::OneMinusExpNegOf(bounded::Mul(bounded::FromQuad(static_cast<quad>(b - a + 1)), l));
    return bounded::Mul(head, tail);
}

// ---------------------------------------------------------------------------
// The exact sums: every step checked to be exact.

// Error-free checks of the four operations (no fused multiply-add: the
// product's error by Veltkamp's splitting, 2^57 + 1 for 113 bits). A value
// below 2^-16000 counts as inexact (the splitting's parts would leave the
// normal range).
class ExactArithmetic {
public:
    bool exact = true;

    quad Add(quad a, quad b)
    {
        const quad s = a + b;
        const quad bb = s - a;
        const quad err = (a - (s - bb)) + (b - bb);
        Require(err == 0 && Finite(s));
        return s;
    }
    quad Mul(quad a, quad b)
    {
        const quad p = a * b;
        if (a == 0 || b == 0) return p;
        Require(Finite(p) && Abs(p) >= quad(0x1p-16000L));
        if (!exact) return p;
        quad ah, al, bh, bl;
        Split(a, ah, al);
        Split(b, bh, bl);
        const quad err = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
        Require(err == 0);
        return p;
    }
    quad Div(quad a, quad b)
    {
        const quad q = a / b;
        ExactArithmetic check;
        const quad back = check.Mul(q, b);
        Require(check.exact && back == a);
        return q;
    }

private:
    void Require(bool ok) { exact = exact && ok; }
    static bool Finite(quad x) { return Mag(x) < 1e300; }
    static void Split(quad a, quad& hi, quad& lo)
    {
        const quad c = (quad(0x1p57) + 1) * a;
        hi = c - (c - a);
        lo = a - hi;
    }
};

// C(a, b) as an integer below 2^113 (exact in quad), or nothing.
std::optional<unsigned __int128> Choose(std::int64_t a, std::int64_t b)
{
    if (b < 0 || b > a) return 0;
    b = std::min(b, a - b);
    const unsigned __int128 limit = static_cast<unsigned __int128>(1) << 113;
    unsigned __int128 c = 1;
    for (std::int64_t i = 0; i < b; ++i) {
        // c (a - i) stays below 2^113 * 2^31 < 2^128; the quotient is exact.
        c = c * static_cast<unsigned __int128>(a - i) / static_cast<unsigned __int128>(i + 1);
        if (c >= limit) return std::nullopt;
    }
    return c;
}

// An integer below 2^113 as a quad, exactly: two 56-bit halves, each an
// int64 (the conversions the discrete evaluator uses too), and a sum that
// fits the 113 bits.
quad ToQuad(unsigned __int128 c)
{
    const auto high = static_cast<std::int64_t>(c >> 56);
    const auto low = static_cast<std::int64_t>(c & ((static_cast<unsigned __int128>(1) << 56) - 1));
    return static_cast<quad>(high) * quad(0x1p56) + static_cast<quad>(low);
}

constexpr std::int64_t kMaxExactTerms = 4096;

std::optional<quad> ExactBinomial(std::int32_t n, extended p, std::int64_t a, std::int64_t b)
{
    a = std::max<std::int64_t>(a, 0);
    b = std::min<std::int64_t>(b, n);
    if (a > b) return quad(0);
    if (n > 20000 || b - a >= kMaxExactTerms) return std::nullopt;
    ExactArithmetic x;
    const quad pq = p;
    const quad q = x.Add(1, -pq);
    // p^j for j <= b, q^j for j <= n - a.
    std::vector<quad> pw(static_cast<std::size_t>(b) + 1), qw(static_cast<std::size_t>(n - a) + 1);
    pw[0] = qw[0] = 1;
    for (std::size_t j = 1; j < pw.size() && x.exact; ++j) pw[j] = x.Mul(pw[j - 1], pq);
    for (std::size_t j = 1; j < qw.size() && x.exact; ++j) qw[j] = x.Mul(qw[j - 1], q);
    quad sum = 0;
    std::uint64_t polls = 0;
    for (std::int64_t j = a; j <= b && x.exact; ++j) {
        PollCancelEvery(polls);
        const auto c = Choose(n, j);
        if (!c) return std::nullopt;
        const quad term =
            x.Mul(x.Mul(ToQuad(*c), pw[static_cast<std::size_t>(j)]), qw[static_cast<std::size_t>(n - j)]);
        sum = x.Add(sum, term);
    }
    return x.exact ? std::optional<quad>(sum) : std::nullopt;
}

std::optional<quad> ExactHypergeometric(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int64_t a,
                                        std::int64_t b)
{
    a = std::max<std::int64_t>(a, std::max<std::int64_t>(0, std::int64_t{n} - (NGr - M)));
    b = std::min<std::int64_t>(b, std::min(n, M));
    if (a > b) return quad(0);
    if (b - a >= kMaxExactTerms) return std::nullopt;
    const auto total = Choose(NGr, n);
    if (!total) return std::nullopt;
    ExactArithmetic x;
    quad sum = 0;
    for (std::int64_t j = a; j <= b && x.exact; ++j) {
        const auto c1 = Choose(M, j), c2 = Choose(NGr - M, n - j);
        if (!c1 || !c2) return std::nullopt;
        sum = x.Add(sum, x.Mul(ToQuad(*c1), ToQuad(*c2)));
    }
    const quad value = x.Div(sum, ToQuad(*total));
    return x.exact ? std::optional<quad>(value) : std::nullopt;
}

// q^e by squaring, every product checked.
quad ExactPower(ExactArithmetic& x, quad q, std::int64_t e)
{
    quad result = 1, base = q;
    while (e > 0 && x.exact) {
        if (e & 1) result = x.Mul(result, base);
        e >>= 1;
        if (e > 0) base = x.Mul(base, base);
    }
    return result;
}

std::optional<quad> ExactGeometric(extended p, std::int64_t a, std::int64_t b)
{
    a = std::max<std::int64_t>(a, 1);
    if (a > b) return quad(0);
    ExactArithmetic x;
    const quad q = x.Add(1, -static_cast<quad>(p));
    const quad head = ExactPower(x, q, a - 1);
    if (b >= kUnbounded) return x.exact ? std::optional<quad>(head) : std::nullopt;
    const quad value = x.Add(head, -ExactPower(x, q, b));
    return x.exact ? std::optional<quad>(value) : std::nullopt;
}

}  // namespace

Support DiscreteSupport(const Parameters& parameters)
{
    switch (parameters.group) {
        case FieldGroup::Binomial:
            return {0, parameters.n};
        case FieldGroup::Hypergeometric:
            return {std::max<std::int64_t>(0, std::int64_t{parameters.n} - (parameters.NGr - parameters.M)),
                    std::min(parameters.n, parameters.M)};
        case FieldGroup::Poisson:
            return {0, kUnbounded};
        case FieldGroup::Geometric:
            return {1, kUnbounded};
        default:
            return {0, -1};
    }
}

Value DiscreteRange(const Parameters& parameters, std::int64_t a, std::int64_t b)
{
    const Support s = DiscreteSupport(parameters);
    a = std::max(a, s.low);
    b = std::min(b, s.high);
    if (a > b) return bounded::Zero();
    switch (parameters.group) {
        case FieldGroup::Binomial:
            return BinomialRange(parameters.n, parameters.p, a, b);
        case FieldGroup::Hypergeometric:
            return HypergeometricRange(parameters.n, parameters.NGr, parameters.M, a, b);
        case FieldGroup::Poisson:
            return PoissonRange(parameters.mu, a, b);
        case FieldGroup::Geometric:
            return GeometricRange(parameters.p, a, b);
        default:
            return {bounded::One().value, kInf};
    }
}

Value DiscreteTerm(const Parameters& parameters, std::int64_t k)
{
    const Support s = DiscreteSupport(parameters);
    if (k < s.low || k > s.high || k > kMaxInt32) return bounded::Zero();
    const std::int32_t k32 = ToInt32(k);
    switch (parameters.group) {
        case FieldGroup::Binomial:
            return accurate::BinomialTerm(parameters.n, k32, parameters.p);
        case FieldGroup::Hypergeometric:
            return accurate::HypergeometricTerm(parameters.n, parameters.NGr, parameters.M, k32);
        case FieldGroup::Poisson:
            return accurate::PoissonTerm(k32, parameters.mu);
        case FieldGroup::Geometric:
            return accurate::GeometricTerm(k32, parameters.p);
        default:
            return {bounded::One().value, kInf};
    }
}

std::optional<quad> ExactDiscreteRange(const Parameters& parameters, std::int64_t a, std::int64_t b)
{
    if (a > b) return quad(0);
    switch (parameters.group) {
        case FieldGroup::Binomial:
            return ExactBinomial(parameters.n, parameters.p, a, b);
        case FieldGroup::Hypergeometric:
            return ExactHypergeometric(parameters.n, parameters.NGr, parameters.M, a, b);
        case FieldGroup::Geometric:
            return ExactGeometric(parameters.p, a, b);
        default:
            return std::nullopt;
    }
}

std::optional<accurate::Fraction> ExactDiscreteFraction(const Parameters& parameters, std::int64_t a,
                                                        std::int64_t b)
{
    switch (parameters.group) {
        case FieldGroup::Binomial:
            return accurate::ExactBinomialRange(parameters.n, parameters.p, a, b);
        case FieldGroup::Hypergeometric:
            return accurate::ExactHypergeometricRange(parameters.n, parameters.NGr, parameters.M, a, b);
        case FieldGroup::Geometric:
            return accurate::ExactGeometricRange(parameters.p, a, b);
        default:
            return std::nullopt;
    }
}

}  // namespace kalmira::questions
