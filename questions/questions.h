// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions after P(X = k) and P(X <= k), for all six distributions with
// the window's parameters: P(a <= X <= b), the upper tail, the quantile and a
// table of the distribution. Toolkit-free; the window, its chart and
// kalmira-calc all ask here. Texts are read and written with the decimal
// separator of the calling thread (DecimalSeparator(),
// numbertext/decimal_separator.h): a caller that needs another holds a
// RunSeparator while it asks.
//
// Every probability text is the exact value's, rounded to the 12 significant
// digits the window shows (ReellAlsText(value, 12, 11)): it comes from an
// evaluator with proven error bounds and is given only where both ends of
// the bound give the same text. Where they do not (a value within about
// 10^-25 of a rounding boundary), the question is refused with a message
// rather than a digit shown that is not proven.
//
// Table of contents:
//  1. The error a question refuses with, and the limits it names.
//  2. The parameters, read from the field texts of one group.
//  3. A point on the axis, read from a text (an integer k or a real x).
//  4. The answers: interval, upper tail, quantile, table.
//  5. Cheap values for drawing (no proven text).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "run/fields.h"
#include "x87/errors.h"
#include "x87/extended.h"

namespace kalmira::questions {

// ---------------------------------------------------------------------------
// 1. Refusals.

// A question that cannot be answered: a parameter outside its domain, a > b,
// q outside (0, 1), too many table rows, a value whose text cannot be proven.
// The message is German, Windows-1252, without the period the error box adds
// (run/error_box_text.h gives the box's text for every error).
class QuestionError : public Exception {
public:
    using Exception::Exception;
};

// A table has at most this many rows.
inline constexpr std::int32_t kMaxTableRows = 10000;

// ---------------------------------------------------------------------------
// 2. Parameters.

// One distribution's parameters as the run reads them. Only the members of
// `group` are meaningful:
//   Binomial        n, p, k
//   Hypergeometric  M, NGr, n, k
//   Poisson         mu, k
//   Geometric       p, k
//   Normal          x, mu, sigma
//   Exponential     lambda, x
struct Parameters {
    FieldGroup group = FieldGroup::Binomial;
    std::int32_t n = 0;
    std::int32_t M = 0;
    std::int32_t NGr = 0;
    std::int32_t k = 0;
    extended p = 0.0L;
    extended mu = 0.0L;
    extended sigma = 0.0L;
    extended lambda = 0.0L;
    extended x = 0.0L;
};

// Parameters set by hand, one group each (unchecked: CheckParameters checks).
Parameters Binomial(std::int32_t n, extended p);
Parameters Hypergeometric(std::int32_t n, std::int32_t NGr, std::int32_t M);
Parameters Poisson(extended mu);
Parameters Geometric(extended p);
Parameters Normal(extended mu, extended sigma);
Parameters Exponential(extended lambda);

// True for the binomial, hypergeometric, Poisson and geometric groups.
bool IsDiscrete(FieldGroup group);

// The group's parameter fields read with the run's scans (GanzAusText,
// ReellAusText), in the run's order. A text that does not scan
// throws the run's EConvertError (the same text the run's error box shows);
// a value outside the domain throws QuestionError:
//   binomial n >= 0, 0 <= p <= 1; hypergeometric 0 <= M <= NGr,
//   0 <= n <= NGr; Poisson 0 <= mu <= 10^9; geometric 0 < p <= 1;
//   normal sigma > 0 (x, mu finite); exponential lambda > 0, x finite.
Parameters ReadParameters(const FieldTexts& fields, FieldGroup group);

// The same check for parameters set by hand (QuestionError if refused).
void CheckParameters(const Parameters& parameters);

// ---------------------------------------------------------------------------
// 3. Points.

// A bound of an interval, a table's end or its step, read from a text: for a
// discrete group an integer (GanzAusText), for a continuous one a real
// (ReellAusText). Throws the scan's EConvertError.
extended ReadPoint(FieldGroup group, const std::string& text);

// A probability q for the quantile (ReellAusText); throws the scan's
// EConvertError.
extended ReadProbability(const std::string& text);

// ---------------------------------------------------------------------------
// 4. Answers. Each checks its parameters first (QuestionError) and gives
// either its complete answer or throws: never part of one. Every function
// here (5. too) computes with the run's floating-point setting
// (EstablishFloatingPointSetting) and leaves no x87 fault flag set.

// A probability: the shown text (Windows-1252, proven, ReellAlsText(.., 12,
// 11) form) and a plain double near the
// value, for drawing.
struct Probability {
    std::string text;
    double value = 0.0;
};

// P(a <= X <= b); a > b is refused. Discrete: a and b integers (any, the
// support cuts them); continuous: P(a <= X <= b) = P(a < X < b).
Probability Interval(const Parameters& parameters, extended a, extended b);

// P(X >= k) at the group's k (discrete), P(X > x) at its x (continuous),
// computed directly, never as 1 - P(X <= k) where that would cancel.
Probability Upper(const Parameters& parameters);

// The same at another point.
Probability UpperAt(const Parameters& parameters, extended at);

// The quantile for 0 < q < 1 (else refused). Discrete: the smallest k with
// P(X <= k) >= q, decided exactly (text GanzAlsText(k)); refused if it lies
// beyond 2147483647. Continuous: the x with P(X <= x) = q, within one unit of
// its 12th digit (text ReellAlsText(x, 12, 11)).
struct Quantile {
    std::string text;
    double value = 0.0;
};
Quantile QuantileOf(const Parameters& parameters, extended q);

// A table from `from` to `to` (from <= to) at `step` > 0 (discrete: an
// integer step, usually 1): rows at from, from + step, ... up to to, at most
// kMaxTableRows (more is refused before anything is computed). No x comes
// twice: where from + i step rounds back to the x before it, the rows end if
// that x is `to`, else the step is refused as too small there.
//   discrete:   at = k, point = P(X = k), lower = P(X <= k), upper = P(X >= k)
//   continuous: at = x, point = density f(x), lower = P(X <= x),
//               upper = P(X > x)
// A continuous row's x is from + i * step rounded once to extended; its text
// is ReellAlsText(x, 12, 11), the density's text proven as the
// probabilities' are; `at` is x as the nearest double (infinite beyond the
// double range).
struct TableRow {
    std::string atText;
    double at = 0.0;
    Probability point;
    Probability lower;
    Probability upper;
};
std::vector<TableRow> Table(const Parameters& parameters, extended from, extended to, extended step);

// The same rows handed to `each` one at a time, in order, as each is
// proven, and not kept: a caller that writes them out holds one row, not the
// table. A refusal or a fault in a row throws after the rows before it were
// handed on.
void ForEachTableRow(const Parameters& parameters, extended from, extended to, extended step,
                     const std::function<void(const TableRow&)>& each);

// ---------------------------------------------------------------------------
// 5. For drawing: plain doubles, cheap, no text proven (their error is far
// below a pixel, within about 10^-15 of the value plus 10^-300).

// P(k1 <= X <= k2) (continuous: P(k1 <= X <= k2) = P(k1 < X < k2)); 0 when
// k1 > k2. Parameters must have passed CheckParameters.
double IntervalValue(const Parameters& parameters, extended k1, extended k2);

// P(X = k) (discrete) or the density at x (continuous), for drawing bars or
// the curve.
double PointValue(const Parameters& parameters, extended at);

// The quantile as QuantileOf finds it, as a double (0 < q < 1).
double QuantileValue(const Parameters& parameters, extended q);

}  // namespace kalmira::questions
