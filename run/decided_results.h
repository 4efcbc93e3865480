// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decision per result: for the binomial, hypergeometric, Poisson and
// geometric P(X = k) and P(X <= k), the text comes from the accurate
// evaluator (accurate/accurate_discrete.h) wherever that settles it,
// and the defined loop runs only where nothing else can.
//
// With x the exact value, A the accurate value (|A - x| <= a x) and the
// defined arithmetic's a-priori bound |loop - x| <= s x + eta (below, one
// function per output, derived beside it), every value the loop can give
// lies in I = [A (1 - a)(1 - s) - eta, A (1 + a)(1 + s) + eta]:
//  1. If both ends of I (rounded outward to extended) give the same text,
//     that is the loop's text (ReellAlsText is monotone in the value), and
//     also the exact value's, which lies in I: it is written without running
//     the loop.
//  2. Otherwise, if the bound is at most half a unit of the text's last
//     digit (s x + eta <= 0.5 * 10^(E - 12), with 10^(E-1) at most the lowest
//     end of I, so that no value the loop can give is written with finer
//     digits), the loop is sound and runs as today: its text, bit for bit;
//     but only where its work (loop_work.h, counted from the parameters) is
//     at most kLoopWorkLimit. Above it the correctly rounded text is written
//     instead: the loop's text is within one unit of it, and differs from it
//     only where the loop's own text is not correctly rounded.
//  3. Otherwise the loop may show wrong digits: the accurate value's text,
//     rounded once from the exact value (run/accurate_text.h); where a tie
//     point of that text lies within the accurate bound, the loop after all
//     (within its work limit).
// The accurate value comes in two stages (accurate_discrete.h): the steps
// apply to the fast stage's value where its interval decides them, else to
// the wide stage's (see DecideFrom in the source).
// Parameters outside the evaluator's domain (p outside [0, 1] or not a
// number, k outside the support of a term, k < 0 or n < 0 for the binomial
// sum, k < 1 for the geometric functions; for the hypergeometric functions
// any term the parameter check refuses, k > n, and any coefficient whose
// guard could come near its limit; for the Poisson functions mu < 0, mu at
// least 2^32 (the loop's 0 at once), k < 0 and k > 1754 (the factorial's
// refusal); all decided from the parameters) go to
// the loop as they are, so every message box, refusal and error, and its
// order, stays the loop's; in the domain none of these functions shows a box
// or faults. The Poisson loop's e^(-mu) rests on the x87 unit's f2xm1, whose
// documented accuracy (less than one unit in the last place) its bound uses.

#include <cstdint>

#include "accurate/accurate_discrete.h"
#include "x87/extended.h"

namespace kalmira {

enum class DecidedBy {
    Outside,       // outside the domain: the loop as it is (boxes, errors)
    Loop,          // the loop sound and needed (2.)
    LoopText,      // the loop's text, known without running it (1.)
    AccurateText,  // the loop not sound: the accurate value's text, rounded once (3.)
    RoundedText,   // the loop sound but too long: the correctly rounded text (2.)
};

struct Decided {
    extended value;  // a value whose ReellAlsText(value, 12, 11) is the text
    DecidedBy by;
};

// With runLoop false (for the benchmark), a result that needs the loop
// comes back as a NaN with DecidedBy::Loop or Outside instead.
Decided DecideBinomVert(std::int32_t n, std::int32_t k, extended p, bool runLoop = true);
Decided DecideBinomVertSumme(std::int32_t n, std::int32_t k, extended p, bool runLoop = true);
Decided DecideHypGeoVert(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k,
                         bool runLoop = true);
Decided DecideHypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k,
                              bool runLoop = true);
Decided DecidePoissonVert(std::int32_t k, extended mu, bool runLoop = true);
Decided DecidePoissonVertSumme(std::int32_t k, extended mu, bool runLoop = true);
Decided DecideGeoVert(std::int32_t k, extended p, bool runLoop = true);
Decided DecideGeoVertSumme(std::int32_t k, extended p, bool runLoop = true);

// The defined arithmetic's a-priori bound for one output in the domain:
// |loop - x| <= rel * x + 2^log2Eta (rel = infinity: no useful bound).
struct LoopBound {
    double rel;
    double log2Eta;
};
LoopBound BinomVertBound(std::int32_t n, std::int32_t k, extended p);
LoopBound BinomVertSummeBound(std::int32_t n, std::int32_t k, extended p);
// The hypergeometric bounds hold where Decide* takes the decision (no
// refusal, no coefficient guard near its limit; see the source).
LoopBound HypGeoVertBound(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
LoopBound HypGeoVertSummeBound(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
LoopBound PoissonVertBound(std::int32_t k, extended mu);
LoopBound PoissonVertSummeBound(std::int32_t k, extended mu);
LoopBound GeoVertBound(std::int32_t k, extended p);
LoopBound GeoVertSummeBound(std::int32_t k, extended p);

// Step 2's test for an accurate value a and a loop bound b: s x + eta at most
// half a unit of the last digit at the lowest end of I, for every x in a's
// interval (false where a or b says too little).
bool LoopBoundProvesText(const accurate::Value& a, const LoopBound& b);

}  // namespace kalmira
