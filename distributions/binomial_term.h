// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One binomial term, C(n, k) p^k (1 - p)^(n - k), as BinomVert computes it:
// reduced to the smaller side of n/2, then k passes of
// r / (k - j) * (n - j) * p * (1 - p) and n - 2k passes of (1 - p) * r, all
// as a scaled product. Shared by BinomVert and the cumulative kernel so both
// give the same bits.

#include <cstdint>

#include "distributions/scaled_product.h"
#include "x87/extended.h"

namespace kalmira {

// A term inside the support (0 <= k <= n) after the reduction, with p and
// 1 - p split into significand and exponent once: multiplying by the
// significand and adding the exponent is the same rounding as multiplying by
// the factor.
struct BinomialTerm {
    std::int32_t n = 0;
    std::int32_t k = 0;  // 0 <= k <= n / 2
    extended p = 0.0L;   // after the reduction
    ScaledProduct pSplit;
    ScaledProduct qSplit;  // of 1 - p
    // A significand of +-1 (p or 1 - p a power of two, for example 0.5) makes
    // its multiplications exact: only their signs remain. Step 4 is then
    // exact, and so are step 3's two multiplications when both are.
    bool stepFourExact = false;
    bool passExact = false;
};

// Step 1: k := n - k and p := 1 - p when n < 2k (in exact integers).
// Requires 0 <= k <= n and a finite p.
BinomialTerm ReduceBinomial(std::int32_t n, std::int32_t k, extended p);

// Whether the term's value is provably below half the smallest denormal, so
// that it rounds to 0 (see the bound in the source).
bool BinomialNegligible(const BinomialTerm& term);

// The signed 0 a negligible term rounds to: the sign of p^k (1 - p)^(n - k).
extended BinomialZero(const BinomialTerm& term);

// Steps 3 and 4 from pass j of step 3 and pass t of step 4 on, starting from
// the significand r and the count of rescalings already made (the kernel's
// lanes hand a term over midway). Polls for a stopped run every 65536
// passes; with reportProgress, also reports the share of the work done.
struct BinomialState {
    extended r = 1.0L;
    std::int64_t shifts = 0;  // exponent collected by rescaling
};
BinomialState BinomialPasses(const BinomialTerm& term, BinomialState state, std::int32_t j, std::int32_t t,
                             bool reportProgress);

// The passes' result with the exponents of p and 1 - p added back.
ScaledProduct BinomialValue(const BinomialTerm& term, const BinomialState& state);

// The whole term for 0 <= k <= n and a finite p, rounded into extended.
template <class Ops>
extended BinomialTermValue(std::int32_t n, std::int32_t k, extended p, bool reportProgress)
{
    const BinomialTerm term = ReduceBinomial(n, k, p);
    if (BinomialNegligible(term)) return BinomialZero(term);
    return RoundedValue<Ops>(BinomialValue(term, BinomialPasses(term, {}, 0, 0, reportProgress)));
}

}  // namespace kalmira
