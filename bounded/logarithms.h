// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ln x, ln(1 - p) and 2 atanh(s) in the wide arithmetic (bounded/wide.h),
// each with a bound on its error that the code beside it proves; and ln m!
// with the remainder of Stirling's series, ln C(a, b).
//
// A logarithm-domain quantity carries an absolute bound (Logarithm): it goes
// into an exponential, where an absolute error becomes a relative one.
//
// Table of contents (logarithms.cpp, in this order):
//  1. Logarithms with their bounds; their sums and multiples.
//  2. 2 atanh(s) for |s| <= 0.1716.
//  3. ln x for x > 0 and ln(1 - p) for 0 <= p < 1.
//  4. ln m! by the product (m < 64) or Stirling's series with its bounded
//     remainder (m >= 64); ln C(a, b).

#include <cstdint>

#include "bounded/wide.h"

namespace kalmira::bounded {

// 1. A logarithm-domain quantity v and a bound e on its absolute error.
struct Logarithm {
    quad v;
    double e;
};
Logarithm Add(Logarithm a, Logarithm b);
Logarithm Sub(Logarithm a, Logarithm b);
// c a for an exact c (a count).
Logarithm Times(std::int64_t c, Logarithm a);

// 2. 2 atanh(s) for |s| <= 0.1716, s exact, within kTwoAtanhRel of itself.
inline constexpr double kTwoAtanhRel = 96 * kU;
quad TwoAtanh(quad s);

// 3. ln x for x > 0 (exact input).
Logarithm Ln(quad x);
// ln(1 - p) for 0 <= p < 1 (exact input); `rel` a relative bound where one
// is known (else negative).
struct Ln1mResult {
    Logarithm q;
    double rel;
};
Ln1mResult Ln1m(quad p);

// 4. ln m! for m >= 0; ln C(a, b) for 0 <= b <= a.
Logarithm LnFactorial(std::int64_t m);
Logarithm LnChoose(std::int64_t a, std::int64_t b);
// An upper bound of ln C(a, b), 0 <= b <= a, as a double.
double LnChooseUpper(std::int64_t a, std::int64_t b);

}  // namespace kalmira::bounded
