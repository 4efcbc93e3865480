// SPDX-License-Identifier: GPL-3.0-or-later
#include "questions/questions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "common/run_control.h"
#include "encoding/cp1252_literal.h"
#include "numbertext/number_texts.h"
#include "questions/continuous_ranges.h"
#include "questions/discrete_ranges.h"
#include "questions/proven_probability.h"
#include "run/accurate_text.h"
#include "x87/fpu_setting.h"

namespace kalmira::questions {

namespace {

using bounded::quad;
using bounded::Value;

constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();
// Poisson means above this would put the mode beyond the range of k.
constexpr extended kMaxPoissonMu = 1e9L;

// Texts are Windows-1252 ("…"_cp1252); µ is the micro sign, the mu the
// code page has.
constexpr char kNotProven[] =
    "Der Wert liegt zu nahe an einer Rundungsgrenze, um seine 12 Stellen sicher anzugeben";
// Where the bound itself is wider than the digits (a normal interval so
// narrow that the difference of its tails loses them).
constexpr const char* kNotAccurate =
    "Der Wert lässt sich hier nicht genau genug berechnen, um 12 Stellen sicher anzugeben"_cp1252;
// A bound below this is far narrower than the 12th digit (10^-12 of the
// value at the least): only a rounding boundary inside it leaves a text open.
constexpr double kNarrowBound = 1e-16;

[[noreturn]] void Refuse(const std::string& message)
{
    throw QuestionError(message);
}

std::string Real(extended value)
{
    return ReellKurzText(value);
}

// ---------------------------------------------------------------------------
// Proven texts.

// The text of a value known within its bound, rounded once from the exact
// value's digits (run/accurate_text.h): that of every value within the
// bound, where they all have the same.
std::optional<std::string> TextOf(const Value& v)
{
    if (const std::optional<AccurateText> t = CorrectlyRoundedText(v)) return t->text;
    return std::nullopt;
}

// The text of an exact value.
std::optional<std::string> TextOfExact(quad x)
{
    if (const std::optional<AccurateText> t = ExactText(bounded::FromQuad(x).value)) return t->text;
    return std::nullopt;
}

// The text of P(a <= X <= b) from its exact value: the plain sum where every
// step of it is exact in __float128 (quick), else the exact fraction where
// its integers stay small enough.
std::optional<std::string> ExactRangeText(const Parameters& parameters, std::int64_t a, std::int64_t b)
{
    if (const std::optional<quad> x = ExactDiscreteRange(parameters, a, b)) return TextOfExact(*x);
    if (const std::optional<accurate::Fraction> f = ExactDiscreteFraction(parameters, a, b))
        if (const std::optional<AccurateText> t = ExactText(f->numerator, f->denominator)) return t->text;
    return std::nullopt;
}

// The answer for a value, with the exact value's text asked for only where
// the bound does not settle it.
Probability Prove(const Value& v, const std::function<std::optional<std::string>()>& exactText = {})
{
    // The wide arithmetic may leave x87 flags behind (libgcc raises some
    // through the x87 status word, as where x - mu overflows and the score is
    // then formed from the halves); none of them is a fault of the answer,
    // and the texts' checked operations must not see them.
    ClearFaultFlags();
    std::optional<std::string> text = TextOf(v);
    if (!text && exactText) text = exactText();
    ClearFaultFlags();
    if (!text) Refuse(v.relError < kNarrowBound ? kNotProven : kNotAccurate);
    return {*text, bounded::ToDouble(v.value)};
}

// ---------------------------------------------------------------------------
// Points.

// A point as the nearest double, for drawing; beyond the double range the
// infinity a conversion would give, without the overflow flag it would leave
// for the next checked operation of the answer to raise.
double ForDrawing(extended v)
{
    if (std::fabs(v) > DBL_MAX)
        return v < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return static_cast<double>(v);
}

std::int64_t Integer(extended k)
{
    // Discrete points are read with GanzAusText; anything else is cut down.
    return static_cast<std::int64_t>(std::floor(k));
}

// ---------------------------------------------------------------------------
// Discrete quantile.

// Whether P(X <= k) >= q: decided from the bound, else from the exact sum;
// `strict` false takes the centre where neither decides (for drawing).
bool ReachesQ(const Parameters& parameters, std::int64_t k, extended q, bool strict)
{
    const Support s = DiscreteSupport(parameters);
    const Value f = DiscreteRange(parameters, s.low, k);
    const bounded::Wide target = bounded::FromExtended(q).value;
    const quad r = f.relError < 1 ? static_cast<quad>(f.relError) : quad(1);
    const bounded::Wide low = bounded::Normalized(f.value.m * (1 - r) * (1 - quad(0x1p-110)), f.value.e);
    const bounded::Wide high = bounded::Normalized(f.value.m * (1 + r) * (1 + quad(0x1p-110)), f.value.e);
    if (bounded::Compare(low, target) >= 0) return true;
    if (bounded::Compare(high, target) < 0) return false;
    if (const std::optional<quad> x = ExactDiscreteRange(parameters, s.low, k))
        return *x >= static_cast<quad>(q);
    if (const std::optional<accurate::Fraction> x = ExactDiscreteFraction(parameters, s.low, k)) {
        // q = m 2^e exactly (m < 2^113 from the wide value): x >= q as
        // numerator 2^-e >= m 2^113 denominator, both sides whole.
        bounded::Natural lhs = x->numerator, rhs = x->denominator;
        const unsigned __int128 bits = bounded::Bits(target.m);
        const unsigned __int128 one = static_cast<unsigned __int128>(1) << 112;
        rhs.MulWide(((bits & (one - 1)) | one));
        const std::int64_t shift = target.e - 113;
        if (shift >= 0)
            rhs.ShiftLeft(shift);
        else
            lhs.ShiftLeft(-shift);
        return Compare(lhs, rhs) >= 0;
    }
    if (strict)
        Refuse("Das Quantil lässt sich nicht sicher bestimmen: P(X <= "_cp1252 +
               GanzAlsText(static_cast<std::int32_t>(k)) + ") liegt zu nahe an q");
    return bounded::Compare(f.value, target) >= 0;
}

// Where the quantile is likely to be, only to start the search near it:
// the normal approximation with the distribution's mean and deviation
// (geometric: its closed form).
std::int64_t QuantileGuess(const Parameters& d, extended q)
{
    // z with P(Z > |z|) = min(q, 1 - q) by halving on the double erfc.
    const double tail = static_cast<double>(q < 0.5L ? q : 1.0L - q);
    double a = 0, b = 40;
    for (int i = 0; i < 60; ++i) {
        const double mid = (a + b) / 2;
        (0.5 * std::erfc(mid / std::sqrt(2.0)) > tail ? a : b) = mid;
    }
    const double z = q < 0.5L ? -a : a;
    double mean = 0, variance = 0;
    switch (d.group) {
        case FieldGroup::Binomial:
            mean = d.n * static_cast<double>(d.p);
            variance = mean * (1 - static_cast<double>(d.p));
            break;
        case FieldGroup::Hypergeometric: {
            const double share = d.NGr > 0 ? static_cast<double>(d.M) / d.NGr : 0.0;
            mean = d.n * share;
            variance = d.NGr > 1 ? mean * (1 - share) * (d.NGr - d.n) / (d.NGr - 1.0) : 0.0;
            break;
        }
        case FieldGroup::Poisson:
            mean = variance = static_cast<double>(d.mu);
            break;
        default: {
            const double l = std::log1p(-static_cast<double>(d.p));
            mean = l < 0 ? std::ceil(std::log1p(-static_cast<double>(q)) / l) : 1.0;
            break;
        }
    }
    const double guess = std::round(mean + z * std::sqrt(variance));
    return static_cast<std::int64_t>(std::clamp(guess, -1.0, 4e9));
}

std::int64_t DiscreteQuantile(const Parameters& parameters, extended q, bool strict)
{
    const Support s = DiscreteSupport(parameters);
    std::int64_t lo = s.low, hi = std::min(s.high, kMaxInt32);
    if (!ReachesQ(parameters, hi, q, strict)) {
        if (strict) Refuse("Das Quantil liegt über 2147483647"_cp1252);
        return hi;
    }
    // From the guess outward by doubling steps until the answer is
    // bracketed: a few sums instead of one per bit of the support.
    const std::int64_t guess = std::clamp(QuantileGuess(parameters, q), lo, hi);
    if (ReachesQ(parameters, guess, q, strict)) {
        hi = guess;
        for (std::int64_t step = 1; hi - step >= lo; step *= 2) {
            PollCancel();
            if (!ReachesQ(parameters, hi - step, q, strict)) {
                lo = hi - step + 1;
                break;
            }
            hi -= step;
        }
    } else {
        lo = guess + 1;
        for (std::int64_t step = 1; lo - 1 + step < hi; step *= 2) {
            PollCancel();
            if (ReachesQ(parameters, lo - 1 + step, q, strict)) {
                hi = lo - 1 + step;
                break;
            }
            lo = lo + step;
        }
    }
    while (lo < hi) {
        PollCancel();
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (ReachesQ(parameters, mid, q, strict))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void CheckQ(extended q)
{
    if (!(q > 0.0L && q < 1.0L))
        Refuse("q muss größer als 0 und kleiner als 1 sein, ist aber "_cp1252 + Real(q));
}

// ---------------------------------------------------------------------------
// Tables.

// from + i step where i step lies beyond the range and from below -i step
// may bring the sum back into it: in quad scaled by 2^-16 (i step exact there,
// i below 2^14), the sum rounded to quad and then to extended; infinity where
// it stays beyond the range.
extended SumBeyondTheRange(extended from, std::int32_t i, extended step)
{
    const quad scale = 0x1p-16;
    const quad sum =
        static_cast<quad>(from) * scale + static_cast<quad>(i) * (static_cast<quad>(step) * scale);
    if (sum > quad(LDBL_MAX) * scale) return std::numeric_limits<extended>::infinity();
    return static_cast<extended>(sum / scale);
}

// The rows' points, counted before anything is computed.
std::vector<extended> TablePoints(const Parameters& parameters, extended from, extended to, extended step)
{
    const bool discrete = IsDiscrete(parameters.group);
    const auto text = [&](extended v) {
        return discrete ? GanzAlsText(static_cast<std::int32_t>(v)) : Real(v);
    };
    if (from > to)
        Refuse("Der Anfang der Tabelle (" + text(from) + ") liegt hinter ihrem Ende (" + text(to) + ")");
    if (!(step > 0.0L)) Refuse("Die Schrittweite muss größer als 0 sein, ist aber "_cp1252 + text(step));
    const std::string tooMany = "Die Tabelle hätte mehr als "_cp1252 + GanzAlsText(kMaxTableRows) +
                                " Zeilen; so viele werden nicht berechnet";
    std::vector<extended> points;
    if (discrete) {
        const std::int64_t rows = (Integer(to) - Integer(from)) / Integer(step) + 1;
        if (rows > kMaxTableRows) Refuse(tooMany);
        for (std::int64_t i = 0; i < rows; ++i)
            points.push_back(static_cast<extended>(Integer(from) + i * Integer(step)));
        return points;
    }
    // x_i = from + i step, each rounded once. Where x_i rounds back to the
    // x before it, the row would repeat that one: the rows end there if it
    // was the last (to itself), else the step is too small for this x.
    for (std::int32_t i = 0;; ++i) {
        const extended product = static_cast<extended>(i) * step;
        const extended x = std::isinf(product) ? SumBeyondTheRange(from, i, step) : from + product;
        if (x > to) {
            // An x beyond the range overflowed on its way past the end: no
            // fault of the table, and nothing may be left for the rows'
            // checked operations to raise.
            ClearFaultFlags();
            break;
        }
        if (!points.empty() && x == points.back()) {
            if (x == to) break;
            Refuse("Die Schrittweite " + text(step) + " ist zu klein für x="_cp1252 + text(x) +
                   ": die nächste Zeile hätte dasselbe x"_cp1252);
        }
        if (static_cast<std::int32_t>(points.size()) >= kMaxTableRows) Refuse(tooMany);
        points.push_back(x);
    }
    return points;
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Parameters.

Parameters Binomial(std::int32_t n, extended p)
{
    Parameters r;
    r.group = FieldGroup::Binomial;
    r.n = n;
    r.p = p;
    return r;
}
Parameters Hypergeometric(std::int32_t n, std::int32_t NGr, std::int32_t M)
{
    Parameters r;
    r.group = FieldGroup::Hypergeometric;
    r.n = n;
    r.NGr = NGr;
    r.M = M;
    return r;
}
Parameters Poisson(extended mu)
{
    Parameters r;
    r.group = FieldGroup::Poisson;
    r.mu = mu;
    return r;
}
Parameters Geometric(extended p)
{
    Parameters r;
    r.group = FieldGroup::Geometric;
    r.p = p;
    return r;
}
Parameters Normal(extended mu, extended sigma)
{
    Parameters r;
    r.group = FieldGroup::Normal;
    r.mu = mu;
    r.sigma = sigma;
    return r;
}
Parameters Exponential(extended lambda)
{
    Parameters r;
    r.group = FieldGroup::Exponential;
    r.lambda = lambda;
    return r;
}

bool IsDiscrete(FieldGroup group)
{
    return group == FieldGroup::Binomial || group == FieldGroup::Hypergeometric ||
           group == FieldGroup::Poisson || group == FieldGroup::Geometric;
}

Parameters ReadParameters(const FieldTexts& fields, FieldGroup group)
{
    using enum Field;
    const FloatingPointScope floatingPoint;
    Parameters p;
    p.group = group;
    const auto integer = [&](Field f) { return GanzAusText(fields.Text(f)); };
    const auto real = [&](Field f) { return ReellAusText(fields.Text(f)); };
    // In the run's reading order.
    switch (group) {
        case FieldGroup::Binomial:
            p.n = integer(Edit_n_BinVert);
            p.p = real(Edit_p_BinVert);
            p.k = integer(Edit_k_BinVert);
            break;
        case FieldGroup::Hypergeometric:
            p.M = integer(Edit_M_Hyp);
            p.NGr = integer(Edit_NGross_Hyp);
            p.n = integer(Edit_nHyp);
            p.k = integer(Edit_kHyp);
            break;
        case FieldGroup::Poisson:
            p.mu = real(Edit_MuePoisson);
            p.k = integer(Edit_kPoisson);
            break;
        case FieldGroup::Geometric:
            p.p = real(Edit_p_GeoVert);
            p.k = integer(Edit_k_GeoVert);
            break;
        case FieldGroup::Normal:
            p.x = real(Edit_xNormalVert);
            p.mu = real(Edit_MueNormalVert);
            p.sigma = real(Edit_SigmNormalVert);
            break;
        case FieldGroup::Exponential:
            p.lambda = real(Edit_LambdaExpoVert);
            p.x = real(Edit_xExpoVert);
            break;
    }
    CheckParameters(p);
    return p;
}

void CheckParameters(const Parameters& p)
{
    const std::string between = " muss zwischen 0 und ";
    const std::string greater = " muss größer als 0 sein, ist aber "_cp1252;
    switch (p.group) {
        case FieldGroup::Binomial:
            if (p.n < 0) Refuse("n muss mindestens 0 sein, ist aber " + GanzAlsText(p.n));
            if (!(p.p >= 0.0L && p.p <= 1.0L)) Refuse("p" + between + "1 liegen, ist aber " + Real(p.p));
            break;
        case FieldGroup::Hypergeometric:
            if (p.M < 0 || p.M > p.NGr)
                Refuse("M" + between + "NGr=" + GanzAlsText(p.NGr) + " liegen, ist aber " + GanzAlsText(p.M));
            if (p.n < 0 || p.n > p.NGr)
                Refuse("n" + between + "NGr=" + GanzAlsText(p.NGr) + " liegen, ist aber " + GanzAlsText(p.n));
            break;
        case FieldGroup::Poisson:
            if (!(p.mu >= 0.0L && p.mu <= kMaxPoissonMu))
                Refuse("µ"_cp1252 + between + "1000000000 liegen, ist aber " + Real(p.mu));
            break;
        case FieldGroup::Geometric:
            if (!(p.p > 0.0L && p.p <= 1.0L))
                Refuse("p muss größer als 0 und höchstens 1 sein, ist aber "_cp1252 + Real(p.p));
            break;
        case FieldGroup::Normal:
            if (!(p.sigma > 0.0L)) Refuse("sigma" + greater + Real(p.sigma));
            break;
        case FieldGroup::Exponential:
            if (!(p.lambda > 0.0L)) Refuse("lambda" + greater + Real(p.lambda));
            break;
    }
}

// ---------------------------------------------------------------------------
// 3. Points.

extended ReadPoint(FieldGroup group, const std::string& text)
{
    const FloatingPointScope floatingPoint;
    if (IsDiscrete(group)) return static_cast<extended>(GanzAusText(text));
    return ReellAusText(text);
}

extended ReadProbability(const std::string& text)
{
    const FloatingPointScope floatingPoint;
    return ReellAusText(text);
}

// ---------------------------------------------------------------------------
// 4. Answers.

Probability Interval(const Parameters& parameters, extended a, extended b)
{
    const FloatingPointScope floatingPoint;
    CheckParameters(parameters);
    if (a > b) {
        const bool discrete = IsDiscrete(parameters.group);
        const auto text = [&](extended v) {
            return discrete ? GanzAlsText(static_cast<std::int32_t>(v)) : Real(v);
        };
        Refuse("Die untere Grenze a=" + text(a) + " ist größer als die obere Grenze b="_cp1252 + text(b));
    }
    if (!IsDiscrete(parameters.group)) return Prove(ContinuousRange(parameters, a, b));
    const std::int64_t ka = Integer(a), kb = Integer(b);
    return Prove(DiscreteRange(parameters, ka, kb), [&] { return ExactRangeText(parameters, ka, kb); });
}

Probability Upper(const Parameters& parameters)
{
    return UpperAt(parameters,
                   IsDiscrete(parameters.group) ? static_cast<extended>(parameters.k) : parameters.x);
}

Probability UpperAt(const Parameters& parameters, extended at)
{
    const FloatingPointScope floatingPoint;
    CheckParameters(parameters);
    if (!IsDiscrete(parameters.group)) return Prove(ContinuousUpper(parameters, at));
    const std::int64_t k = Integer(at), end = DiscreteSupport(parameters).high;
    return Prove(DiscreteRange(parameters, k, end), [&] { return ExactRangeText(parameters, k, end); });
}

Quantile QuantileOf(const Parameters& parameters, extended q)
{
    const FloatingPointScope floatingPoint;
    CheckParameters(parameters);
    CheckQ(q);
    if (IsDiscrete(parameters.group)) {
        const std::int64_t k = DiscreteQuantile(parameters, q, true);
        return {GanzAlsText(static_cast<std::int32_t>(k)), static_cast<double>(k)};
    }
    const extended x = ContinuousQuantile(parameters, q);
    if (!std::isfinite(x)) Refuse("Das Quantil liegt außerhalb des Zahlenbereichs"_cp1252);
    return {ReellAlsText(x, 12, 11), static_cast<double>(x)};
}

std::vector<TableRow> Table(const Parameters& parameters, extended from, extended to, extended step)
{
    std::vector<TableRow> rows;
    ForEachTableRow(parameters, from, to, step, [&](const TableRow& row) { rows.push_back(row); });
    return rows;
}

void ForEachTableRow(const Parameters& parameters, extended from, extended to, extended step,
                     const std::function<void(const TableRow&)>& each)
{
    const FloatingPointScope floatingPoint;
    CheckParameters(parameters);
    const std::vector<extended> points = TablePoints(parameters, from, to, step);
    const bool discrete = IsDiscrete(parameters.group);
    // Discrete: P(X <= k) from the first row on, each row's the one before
    // plus the terms between them, and P(X >= k) from the last row back the
    // same way: sums of positive values, whose bounds grow by a rounding a
    // row, and a few terms a row instead of a walk through the whole bulk.
    const Support s = DiscreteSupport(parameters);
    std::vector<Value> lower, upper;
    if (discrete) {
        const std::size_t last = points.size() - 1;
        lower.resize(points.size());
        upper.resize(points.size());
        lower[0] = DiscreteRange(parameters, s.low, Integer(points[0]));
        for (std::size_t i = 1; i <= last; ++i) {
            PollCancel();
            lower[i] = bounded::Add(
                lower[i - 1], DiscreteRange(parameters, Integer(points[i - 1]) + 1, Integer(points[i])));
        }
        upper[last] = DiscreteRange(parameters, Integer(points[last]), s.high);
        for (std::size_t i = last; i-- > 0;) {
            PollCancel();
            upper[i] = bounded::Add(
                upper[i + 1], DiscreteRange(parameters, Integer(points[i]), Integer(points[i + 1]) - 1));
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        PollCancel();
        const extended at = points[i];
        TableRow row;
        row.at = ForDrawing(at);
        if (discrete) {
            const std::int64_t k = Integer(at);
            row.atText = GanzAlsText(static_cast<std::int32_t>(k));
            row.point = Prove(DiscreteTerm(parameters, k), [&] { return ExactRangeText(parameters, k, k); });
            row.lower = Prove(lower[i], [&] { return ExactRangeText(parameters, s.low, k); });
            row.upper = Prove(upper[i], [&] { return ExactRangeText(parameters, k, s.high); });
        } else {
            row.atText = ReellAlsText(at, 12, 11);
            row.point = Prove(ContinuousDensity(parameters, at));
            row.lower = Prove(ContinuousLower(parameters, at));
            row.upper = Prove(ContinuousUpper(parameters, at));
        }
        each(row);
    }
}

// ---------------------------------------------------------------------------
// 5. For drawing.

double IntervalValue(const Parameters& parameters, extended k1, extended k2)
{
    if (k1 > k2) return 0.0;
    const FloatingPointScope floatingPoint;
    if (!IsDiscrete(parameters.group)) return bounded::ToDouble(ContinuousRange(parameters, k1, k2).value);
    return bounded::ToDouble(
        DiscreteRange(parameters, static_cast<std::int64_t>(std::ceil(k1)), Integer(k2)).value);
}

double PointValue(const Parameters& parameters, extended at)
{
    const FloatingPointScope floatingPoint;
    if (!IsDiscrete(parameters.group)) return bounded::ToDouble(ContinuousDensity(parameters, at).value);
    if (at != std::floor(at)) return 0.0;
    return bounded::ToDouble(DiscreteTerm(parameters, Integer(at)).value);
}

double QuantileValue(const Parameters& parameters, extended q)
{
    const FloatingPointScope floatingPoint;
    if (IsDiscrete(parameters.group)) return static_cast<double>(DiscreteQuantile(parameters, q, false));
    return static_cast<double>(ContinuousQuantile(parameters, q));
}

// ---------------------------------------------------------------------------
// The proof of a text, for callers that combine ranges themselves.

Probability ProvenProbability(const Value& value, const std::function<std::optional<quad>()>& exact)
{
    if (!exact) return Prove(value);
    return Prove(value, [&]() -> std::optional<std::string> {
        if (const std::optional<quad> x = exact()) return TextOfExact(*x);
        return std::nullopt;
    });
}

}  // namespace kalmira::questions
