// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/binomial_term.h"

#include <cmath>

#include "common/run_control.h"

namespace kalmira {

BinomialTerm ReduceBinomial(std::int32_t n, std::int32_t k, extended p)
{
    BinomialTerm term;
    term.n = n;
    term.k = k;
    term.p = p;
    Pin(term.p);
    if (std::int64_t{n} < 2 * std::int64_t{k}) {
        term.k = n - k;
        term.p = 1.0L - term.p;
    }
    term.pSplit = Split(term.p);
    term.qSplit = Split(1.0L - term.p);
    term.stepFourExact = std::fabs(term.qSplit.significand) == 1.0L;
    term.passExact = term.stepFourExact && std::fabs(term.pSplit.significand) == 1.0L;
    return term;
}

bool BinomialNegligible(const BinomialTerm& term)
{
    // The value is C(n, k) |p|^k |q|^(n - k) with q = 1 - p. The scaled
    // product rounds at most 4k + (n - 2k) < 2^32 times, each time by a
    // factor of at most 1 + 2^-64, so it stays below twice that value. With
    // C(n, k) <= n^n / (k^k (n - k)^(n - k)) its base-2 logarithm is below
    //   k log2(n / k) + (n - k) log2(n / (n - k)) + k log2|p| + (n - k) log2|q| + 1.
    // Each term is below 2^46 in size and is evaluated in extended with a
    // relative error of a few 2^-64, so the evaluation is off by far less
    // than the 8 bits of margin below. Under -16446 - 8 the rounded product
    // is below 2^-16446, half the smallest denormal, and rounds to 0.
    const std::int64_t n = term.n;
    const std::int64_t k = term.k;
    const std::int64_t m = n - k;
    const extended p = std::fabs(term.p);
    const extended q = std::fabs(1.0L - term.p);
    if ((k > 0 && p == 0.0L) || (m > 0 && q == 0.0L)) return true;  // exactly 0
    extended bound = 1.0L;
    if (k > 0)
        bound += static_cast<extended>(k) *
                 (std::log2(static_cast<extended>(n) / static_cast<extended>(k)) + std::log2(p));
    if (m > 0)
        bound += static_cast<extended>(m) *
                 (std::log2(static_cast<extended>(n) / static_cast<extended>(m)) + std::log2(q));
    return bound < -16446.0L - 8.0L;
}

extended BinomialZero(const BinomialTerm& term)
{
    const bool negative = (std::signbit(term.p) && (term.k & 1) != 0) !=
                          (std::signbit(1.0L - term.p) && ((term.n - term.k) & 1) != 0);
    return negative ? -0.0L : 0.0L;
}

BinomialState BinomialPasses(const BinomialTerm& term, BinomialState state, std::int32_t j, std::int32_t t,
                             bool reportProgress)
{
    const std::int32_t n = term.n;
    const std::int32_t k = term.k;
    const std::int32_t rest = n - 2 * k;
    const extended pm = term.pSplit.significand;
    const extended qm = term.qSplit.significand;
    // Work in units of one operation, for the progress.
    const double passWork = term.passExact ? 2.0 : 4.0;
    const double stepWork = term.stepFourExact ? 0.0 : 1.0;
    const double allWork = passWork * k + stepWork * rest;
    extended r = state.r;
    std::int64_t shifts = state.shifts;
    const auto checkpoint = [&](double done) {
        PollCancel();
        if (reportProgress && allWork > 0.0) ReportFraction(done / allWork);
    };
    // 3. Every pass multiplies r by (n - j) / (k - j) * pm * qm, between 1
    // and 2^33 in size, so r stays at least 1 and the rescaling every 64
    // passes keeps it far from the top of the range.
    for (; j < k; ++j) {
        r = r / static_cast<extended>(k - j);
        r = r * static_cast<extended>(n - j);
        if (!term.passExact) {
            r = r * pm;
            r = r * qm;
        }
        if ((j & 0x3F) == 0x3F) {
            RescaleIfLarge(r, shifts);
            if ((j & 0xFFFF) == 0xFFFF) checkpoint(passWork * j);
        }
    }
    // 4. Multiplying by +-1 changes nothing but the sign.
    if (!term.stepFourExact) {
        for (; t < rest; ++t) {
            r = qm * r;
            if ((t & 0x3F) == 0x3F) {
                RescaleIfLarge(r, shifts);
                if ((t & 0xFFFF) == 0xFFFF) checkpoint(passWork * k + t);
            }
        }
    }
    return {r, shifts};
}

ScaledProduct BinomialValue(const BinomialTerm& term, const BinomialState& state)
{
    const std::int64_t k = term.k;
    const std::int64_t rest = std::int64_t{term.n} - 2 * k;
    extended r = state.r;
    // The signs of the factors the passes left out.
    if (term.passExact && term.pSplit.significand * term.qSplit.significand < 0.0L && (k & 1) != 0) r = -r;
    if (term.stepFourExact && term.qSplit.significand < 0.0L && (rest & 1) != 0) r = -r;
    return {r,
            state.shifts + k * (term.pSplit.exponent + term.qSplit.exponent) + rest * term.qSplit.exponent};
}

}  // namespace kalmira
