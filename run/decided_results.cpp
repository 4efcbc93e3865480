// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/decided_results.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "accurate/accurate_discrete.h"
#include "bounded/logarithms.h"
#include "bounded/wide.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/hypergeometric_refusals.h"
#include "distributions/poisson_term.h"
#include "numbertext/decimal_exponent.h"
#include "numbertext/number_texts.h"
#include "run/accurate_text.h"
#include "run/loop_work.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

using quad = __float128;

constexpr double kInf = std::numeric_limits<double>::infinity();
// u = 2^-64, the rounding unit of extended; every rounding multiplies by
// (1 + d), |d| <= u, and |ln(1 + d)| <= u / (1 - u) < kUPrime.
constexpr double kU = 0x1p-64;
constexpr double kUPrime = 0x1.0000000000001p-64;
// Half the smallest denormal: the absolute error of one rounding into the
// denormal range (the relative bound above holds for normal results only).
constexpr double kLog2HalfDenormal = -16446;

// |ln(1 + d)| <= d / (1 - d) for 0 <= d < 1; rounded up (double roundings).
double LogFactor(double d)
{
    return d >= 0.5 ? kInf : d / (1 - d) * (1 + 1e-15);
}

double Mag(quad x)
{
    return static_cast<double>(x < 0 ? -x : x);
}

// |a - (1 - p)| / (1 - p) for the extended a = 1 - p as the loop rounds it,
// 0 < p < 1. a - 1 is exact in quad (a >= 2^-49, or else a = 1 - p exactly and
// a - 1 = -p); the sum and the quotient round within 2^-112, the double
// conversion within 2^-53: * (1 + 1e-15). 10^-300 covers a difference below
// the double range (there n * 10^-300 is far under u).
double DeviationFromOneMinus(extended a, extended p)
{
    const quad d = (static_cast<quad>(a) - 1) + static_cast<quad>(p);
    return Mag(d / (1 - static_cast<quad>(p))) * (1 + 1e-15) + 1e-300;
}

// |a - p| / p for an extended a meant to be p > 0.
double DeviationFrom(extended a, extended p)
{
    const quad d = static_cast<quad>(a) - static_cast<quad>(p);
    return Mag(d / static_cast<quad>(p)) * (1 + 1e-15) + 1e-300;
}

// gamma_j = j u / (1 - j u), rounded up: an in-order sum of j + 1 positive
// terms is within gamma_j times their sum.
double Gamma(double j)
{
    return j * kU >= 0.5 ? kInf : j * kU / (1 - j * kU) * (1 + 1e-15);
}

double ExpBound(double lambda)
{
    return lambda > 1 ? kInf : std::expm1(lambda) * (1 + 1e-12);
}

bool InUnitInterval(extended p)
{
    return p >= 0.0L && p <= 1.0L;
}

// ---------------------------------------------------------------------------
// The binomial term's bound.
//
// BinomVert (computed as a scaled product that rounds every step
// exactly as the plain steps would, then once into extended) reduces to
// k' = min(k, n - k) with P = p, or P = fl(1 - p) when n < 2k, forms
// Q = fl(1 - P) (the same value in every pass), and multiplies
// C(n, k') P^k' Q^(n - k') together in 4k' + (n - 2k') = n + 2k' roundings
// (k' passes of a division, a product by n - j, by P and by Q; n - 2k'
// products by Q), then rounds once more into extended. The integers
// k - j and n - j are exact. Against the exact x = C(n, k) p^k (1 - p)^(n-k)
// = C(n, k') p'^k' q'^(n - k') (p' = p, q' = 1 - p, or p' = 1 - p, q' = p):
//   ln(loop / x) = k' ln(P / p') + (n - k') ln(Q / q') + sum of the
//                  n + 2k' + 1 rounding logarithms,
//   |ln(loop / x)| <= Lambda = k' L(dP) + (n - k') L(dQ) + (n + 2k' + 1) u',
// with dP = |P/p' - 1|, dQ = |Q/q' - 1| measured at run time from the
// actual P and Q, L(d) = d / (1 - d) >= |ln(1 + d)|, u' = u / (1 - u). So
// |loop - x| <= (e^Lambda - 1) x while the result is normal; the last
// rounding into the denormal range adds at most 2^-16446 instead (the scaled
// product never leaves the range before it), and so does a term the kernel
// proves below half the smallest denormal and gives as 0.
// For p = 0 and p = 1 every step is exact (products by 0 and 1; with k' = 0
// no division runs, and otherwise a factor 0 makes the result 0).
double BinomialLambda(std::int64_t n, std::int64_t kReduced, double dP, double dQ)
{
    const double kr = static_cast<double>(kReduced), nn = static_cast<double>(n);
    return kr * LogFactor(dP) + (nn - kr) * LogFactor(dQ) + (nn + 2 * kr + 1) * kUPrime;
}

struct BinomialDeviations {
    double plainQ;    // dQ of an unreduced term (dP = 0)
    double reducedP;  // dP of a reduced term
    double reducedQ;  // dQ of a reduced term
};

BinomialDeviations Deviations(extended p)
{
    const extended q = 1.0L - p;   // as BinomVert forms it
    const extended qq = 1.0L - q;  // 1 - P after the reduction
    return {DeviationFromOneMinus(q, p), DeviationFromOneMinus(q, p), DeviationFrom(qq, p)};
}

}  // namespace

LoopBound BinomVertBound(std::int32_t n, std::int32_t k, extended p)
{
    if (p == 0.0L || p == 1.0L) return {0.0, -kInf};
    const BinomialDeviations d = Deviations(p);
    const double lambda = std::int64_t{n} < 2 * std::int64_t{k}
                              ? BinomialLambda(n, n - k, d.reducedP, d.reducedQ)
                              : BinomialLambda(n, k, 0.0, d.plainQ);
    return {ExpBound(lambda), kLog2HalfDenormal};
}

// The binomial sum: BinomVertSumme adds the m = min(k, n) + 1 terms
// i = 0 .. min(k, n) in increasing order (terms above n are 0 and add
// exactly). Each term v_i is within (e^Lambda_i - 1) T_i + 2^-16446, and the
// in-order sum within gamma_(m-1) of the sum of the v_i:
//   |loop - x| <= (e^Lmax - 1) x + gamma_(m-1) e^Lmax x + (m + 1) 2^-16446
// (the last from m terms' eta times 1 + gamma). Lambda_i is linear in i on
// each side of n/2 (unreduced i <= n/2: k' = i; reduced i > n/2: k' = n - i),
// so its largest value is at an end of each side's range.
LoopBound BinomVertSummeBound(std::int32_t n, std::int32_t k, extended p)
{
    if (p == 0.0L || p == 1.0L) return {0.0, -kInf};
    const std::int64_t top = std::min<std::int64_t>(k, n);
    const std::int64_t half = n / 2;  // i <= half: unreduced (n >= 2i)
    const BinomialDeviations d = Deviations(p);
    double lambda = BinomialLambda(n, 0, 0.0, d.plainQ);
    lambda = std::max(lambda, BinomialLambda(n, std::min(top, half), 0.0, d.plainQ));
    if (top > half) {
        lambda = std::max(lambda, BinomialLambda(n, n - top, d.reducedP, d.reducedQ));
        lambda = std::max(lambda, BinomialLambda(n, n - (half + 1), d.reducedP, d.reducedQ));
    }
    const double m = static_cast<double>(top + 1);
    const double e = ExpBound(lambda);
    const double g = Gamma(m - 1);
    return {(e + g * (1 + e)) * (1 + 1e-12), std::log2(m + 1) + kLog2HalfDenormal};
}

// The Poisson term: PoissonVert = RoundedValue((g * w) / f), g 2^u = e^(-mu)
// as Exp forms it, w = mu^k by the binary method, f = k! by its loop. Against
// x = e^(-mu) mu^k / k! at the extended mu (0 <= mu < 2^32, 0 <= k <= 1754):
//  - e^(-mu): y = fl(-mu * L) with L = log2(e) as fldl2e loads it, within
//    2^-64 (1 + 2^-66) of it absolutely (the constant is held to 66 bits and
//    rounded to nearest), so within u relatively; so ln 2 |y + mu log2(e)| <=
//    mu (2u + u^2). f = y - round(y) is exact (|f| <= 1/2, a multiple of
//    y's last place). f2xm1 gives 2^f - 1 within one unit in the last place
//    of the exact value, that is within |2^f - 1| 2^-63 (Intel 64 and IA-32
//    Architectures Software Developer's Manual, vol. 1, 8.3.10,
//    "Transcendental Instruction Accuracy": less than 1 ulp when rounding to
//    nearest, on the Pentium and later processors; checked against MPFR in
//    tests/x87_exponential_test.cpp). Added to 1 that is within
//    |1 - 2^-f| 2^-63 <= (sqrt(2) - 1) 2^-63 < 0.83 u of 2^f, and the
//    addition rounds within u more: g = 2^f (1 + d), |ln(1 + d)| < 2 u'. The
//    scaling by 2^u is exact.
//  - w: the binary method's k - 1 roundings (as for GeoVert's power; mu^0 = 1
//    and mu^1 = mu exactly); f: k - 2 roundings (2! is exact); the product
//    and the quotient: 2 more.
//   |ln(loop / x)| <= Lambda = 2 mu u (1 + u) + (2 + 2 (k - 1)+ + 2) u'.
// The result rounds once into extended: eta = 2^-16446.
LoopBound PoissonVertBound(std::int32_t k, extended mu)
{
    const double m = static_cast<double>(mu) * (1 + 1e-15);
    const double rest = 4 + 2 * std::max(0.0, static_cast<double>(k) - 1);
    return {ExpBound(2 * m * kU * (1 + kU) * (1 + 1e-15) + rest * kUPrime), kLog2HalfDenormal};
}

// The Poisson sum adds the terms i = 0 .. k in order (its kernel gives the
// same bits); Lambda_i grows with i, so every term is within Lambda_k, and
// the in-order sum of k + 1 terms within gamma_k: as the binomial sum.
LoopBound PoissonVertSummeBound(std::int32_t k, extended mu)
{
    const double e = PoissonVertBound(k, mu).rel;
    const double g = Gamma(static_cast<double>(k));
    return {(e + g * (1 + e)) * (1 + 1e-12), std::log2(static_cast<double>(k) + 2) + kLog2HalfDenormal};
}

// The geometric term: GeoVert = Power(Q, k - 1) * p with Q = fl(1 - p). The
// binary method for Q^m (m = k - 1) makes squarings X_(j+1) = X_j^2 and
// products into the result; X_j carries 2^j - 1 roundings and the result
// sum over its bits (2^j - 1) + (bits - 1) = m - 1 (the first product 1 * X
// is exact), the final product by p one more: m in all (0 for m = 0, where
// the power is 1 and 1 * p is exact). Against x = p (1 - p)^m:
//   |ln(loop / x)| <= Lambda = m L(dQ) + m u'.
// All factors are at most 1, so a rounding into the denormal range (at most
// 2^-16446, at most 64 operations) reaches the result at most undiminished:
// eta = 64 * 2^-16446.
LoopBound GeoVertBound(std::int32_t k, extended p)
{
    if (p == 0.0L || p == 1.0L) return {0.0, -kInf};
    const double m = static_cast<double>(std::int64_t{k} - 1);
    const double dQ = DeviationFromOneMinus(1.0L - p, p);
    return {ExpBound(m * (LogFactor(dQ) + kUPrime)), 6 + kLog2HalfDenormal};
}

// The geometric sum: GeoVertSumme adds the terms i = 1 .. k in order (its
// kernel gives the same bits); term i within Lambda_i <= Lambda_k, the sum
// within gamma_(k-1): |loop - x| <= (e^Lk - 1 + gamma (1 + e^Lk - 1)) x +
// k * 64 * 2^-16446 (1 + gamma).
LoopBound GeoVertSummeBound(std::int32_t k, extended p)
{
    if (p == 0.0L || p == 1.0L) return {0.0, -kInf};
    const LoopBound term = GeoVertBound(k, p);
    const double g = Gamma(static_cast<double>(k) - 1);
    return {(term.rel + g * (1 + term.rel)) * (1 + 1e-12),
            std::log2(static_cast<double>(k) + 1) + 6 + kLog2HalfDenormal};
}

// The hypergeometric term: HypGeoVert = (a / b) * c with a = C(M, k),
// b = C(NGr, n), c = C(NGr - M, n - k), each by BinomKoeff: with the reduced
// k' = min(k, n - k), k' = 0 gives 1 and k' = 1 gives n (exact); otherwise
// v = n - k' + 1 (exact) and k' - 1 passes of a product and a quotient, each
// rounded: 2 (k' - 1) roundings, every intermediate at least 1 (normal) and,
// where no guard refuses, below 10^4933 (no overflow). The quotient and the
// product: 2 more. a / b >= 1 / b is normal where b <= 10^4931 (checked; else
// no bound); the final product may round into the denormals (eta =
// 2^-16446). Against x = a c / b exactly: |ln(loop / x)| <= R u',
// R = 2 (k1' - 1)+ + 2 (k2' - 1)+ + 2 (k3' - 1)+ + 2.
namespace {

double CoefficientRoundings(std::int64_t n, std::int64_t k)
{
    const std::int64_t reduced = std::min(k, n - k);
    return reduced >= 2 ? 2.0 * static_cast<double>(reduced - 1) : 0.0;
}

constexpr double kLn10 = 2.302585092994045684;
// Log10Grenze = 4932.0414 less a margin far above the guard's own rounding
// (two logarithms and a sum, below 10^-12 at this size).
constexpr double kGuardSafeLog10 = 4932.04;

// Whether no guard of BinomKoeff(a, b) can refuse: before each pass, v times
// the factor is i C(a - b' + i, i) <= b' C(a, b') for the reduced b'. So if
// log10(b' C(a, b')) stays below the limit, so does the rounded sum of the
// two logarithms the guard compares. Up to a = 16000 that holds without
// the logarithms (which cost more than the rest of a small decision):
// C(a, b') <= 2^a and b' <= a / 2 give log10(b' C(a, b')) <= 16000 log10 2 +
// log10 8000 < 4821.
// The same bound, 4816.5 < 4931, answers QuotientNormal there.
constexpr std::int64_t kCoefficientsSurelyInRange = 16000;

bool CoefficientGuardSilent(std::int64_t a, std::int64_t b)
{
    const std::int64_t reduced = std::min(b, a - b);
    if (reduced < 2 || a <= kCoefficientsSurelyInRange) return true;
    const double lnProduct =
        bounded::LnChooseUpper(a, reduced) + std::log(static_cast<double>(reduced)) * (1 + 1e-15);
    return lnProduct / kLn10 < kGuardSafeLog10;
}

// b = C(NGr, n) at most 10^4931, so that a / b (a >= 1) is normal.
bool QuotientNormal(std::int64_t NGr, std::int64_t n)
{
    if (NGr <= kCoefficientsSurelyInRange) return true;
    return bounded::LnChooseUpper(NGr, n) / kLn10 < 4931.0;
}

}  // namespace

LoopBound HypGeoVertBound(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    if (!QuotientNormal(NGr, n)) return {kInf, kLog2HalfDenormal};
    const double r = CoefficientRoundings(M, k) + CoefficientRoundings(NGr, n) +
                     CoefficientRoundings(std::int64_t{NGr} - M, std::int64_t{n} - k) + 2;
    return {ExpBound(r * kUPrime), kLog2HalfDenormal};
}

// The hypergeometric sum, where every term i = 0 .. k is accepted: the terms'
// R_i at most 2 (min(k, M/2) - 1)+ + 2 (min(n, (NGr - M)/2) - 1)+ +
// 2 (min(n, NGr - n) - 1)+ + 2 (each reduced count at most its cap), the
// in-order sum of k + 1 terms gamma_k: (e^L - 1) + gamma_k e^L, eta =
// (k + 2) 2^-16446.
LoopBound HypGeoVertSummeBound(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    if (!QuotientNormal(NGr, n)) return {kInf, kLog2HalfDenormal};
    const std::int64_t rest = std::int64_t{NGr} - M;
    const auto cap = [](std::int64_t reduced) {
        return reduced >= 2 ? 2.0 * static_cast<double>(reduced - 1) : 0.0;
    };
    const double r = cap(std::min<std::int64_t>(k, M / 2)) + cap(std::min<std::int64_t>(n, rest / 2)) +
                     cap(std::min<std::int64_t>(n, std::int64_t{NGr} - n)) + 2;
    const double e = ExpBound(r * kUPrime);
    const double g = Gamma(static_cast<double>(k));
    return {(e + g * (1 + e)) * (1 + 1e-12), std::log2(static_cast<double>(k) + 2) + kLog2HalfDenormal};
}

namespace {

std::string Text(extended v)
{
    return ReellAlsText(v, 12, 11);
}

}  // namespace

// The digit's unit is taken at the lowest value the loop can give, A (1 - a)
// (1 - s) - eta rounded down to extended (every value the loop gives is an
// extended at least as large), and its decade decided exactly: just below 1
// or a power of ten a rounded logarithm lands in the decade above, whose unit
// is ten times the one the loop's lower values are written with. The upper
// end of the interval multiplies s. The margin below 1 covers the double
// logarithms and powers of the comparison itself (far below 10^-9).
bool LoopBoundProvesText(const accurate::Value& a, const LoopBound& b)
{
    if (!(a.relError < 1e-6) || !std::isfinite(b.rel)) return false;
    const extended lowest = bounded::LowerExtended(a, b.rel, b.log2Eta);
    // Below the smallest normal extended the loop's texts are "0" and its
    // relative bound says nothing; such a value is never settled here.
    if (!(lowest >= LDBL_MIN) || !(lowest <= LDBL_MAX)) return false;
    const int e = DecimalExponent(lowest);  // 10^(e-1) <= lowest < 10^e
    const double lg = bounded::Log10Of(a.value);
    const double h = std::log10(0.5) + e - 12;  // log10 of half a unit
    const double relPart =
        b.rel == 0 ? 0.0 : std::pow(10.0, std::log10(b.rel) + lg + std::log10(1 + a.relError) - h);
    const double etaPart = std::pow(10.0, b.log2Eta * std::log10(2.0) - h);
    return relPart + etaPart <= 1.0 - 1e-9;
}

namespace {

// What one accurate value decides (steps 1 to 3), or nothing where a value
// of the fast stage is not enough. A fast value settles the loop's text
// (1.), or gives the accurate text (3.) where its own interval shows the
// loop unsound and lies within that one text; where it would run the loop
// (2.), the wide value is asked first, whose narrower interval may settle
// the text without it. The last stage's value always decides. A loop whose
// counted work is above kLoopWorkLimit never runs where its text is only
// known to be right: the correctly rounded text stands in for it.
struct Outcome {
    DecidedBy by;
    extended value;
};
std::optional<Outcome> DecideFrom(const accurate::Value& a, const LoopBound& b, double work, bool last)
{
    // The wide arithmetic may leave x87 flags behind (libgcc raises some
    // through the x87 status word); none of them is a fault of the run.
    ClearFaultFlags();
    if (std::isfinite(b.rel) && std::isfinite(a.relError)) {
        const extended lo = bounded::LowerExtended(a, b.rel, b.log2Eta);
        const extended hi = bounded::UpperExtended(a, b.rel, b.log2Eta);
        ClearFaultFlags();
        if (Text(lo) == Text(hi)) return Outcome{DecidedBy::LoopText, lo};
    }
    const bool sound = LoopBoundProvesText(a, b);
    ClearFaultFlags();
    const bool shortLoop = work <= kLoopWorkLimit;
    const bool usable = a.relError < 1e-6;
    if (!last && (sound || !usable)) return std::nullopt;
    if (!usable || (sound && shortLoop)) return Outcome{DecidedBy::Loop, 0};
    // The accurate value's text, rounded once from the exact value's digits
    // (not through ReellAlsText's 18 digits, which can move a value just
    // below a tie point up): where the loop is not provably right, and where
    // it is but would run too long (its text is then within one unit of this
    // one, and differs only where it is not correctly rounded itself).
    const std::optional<AccurateText> text = CorrectlyRoundedText(a);
    ClearFaultFlags();
    const DecidedBy by = sound ? DecidedBy::RoundedText : DecidedBy::AccurateText;
    if (text) return Outcome{by, text->value};
    if (!last) return std::nullopt;
    // A tie point of the text within the accurate bound (the exact value
    // within about 10^-25 of it): the loop's own text (see the docs' limits)
    // where its work is small; else the accurate value's text as ReellAlsText
    // writes it, right within one unit of its last digit.
    if (shortLoop) return Outcome{DecidedBy::Loop, 0};
    const extended v = bounded::ToExtended(a.value);
    ClearFaultFlags();
    return Outcome{by, v};
}

// evaluate(enough) gives the accurate value, staged where the evaluator has
// stages: `enough` tells it whether a first stage's value decides.
template <class Evaluate, class Loop>
Decided Decide(const Evaluate& evaluate, const LoopBound& b, double work, const Loop& loop)
{
    std::optional<Outcome> outcome;
    const accurate::Value a = evaluate([&](const accurate::Value& v) {
        outcome = DecideFrom(v, b, work, false);
        return outcome.has_value();
    });
    if (!outcome) outcome = DecideFrom(a, b, work, true);
    if (outcome->by == DecidedBy::Loop) return {loop(), DecidedBy::Loop};
    return {outcome->value, outcome->by};
}

}  // namespace

Decided DecideBinomVert(std::int32_t n, std::int32_t k, extended p, bool runLoop)
{
    const auto loop = [&] {
        return runLoop ? BinomVert(n, k, p) : std::numeric_limits<extended>::quiet_NaN();
    };
    if (!InUnitInterval(p) || k < 0 || k > n) return {loop(), DecidedBy::Outside};
    return Decide([&](const accurate::Enough& enough) { return accurate::BinomialTerm(n, k, p, enough); },
                  BinomVertBound(n, k, p), BinomVertWork(n, k), loop);
}

Decided DecideBinomVertSumme(std::int32_t n, std::int32_t k, extended p, bool runLoop)
{
    const auto loop = [&] {
        return runLoop ? BinomVertSumme(n, k, p) : std::numeric_limits<extended>::quiet_NaN();
    };
    if (!InUnitInterval(p) || k < 0 || n < 0) return {loop(), DecidedBy::Outside};
    return Decide([&](const accurate::Enough& enough) { return accurate::BinomialSum(n, k, p, enough); },
                  BinomVertSummeBound(n, k, p), BinomVertSummeWork(n, k), loop);
}

Decided DecideHypGeoVert(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k, bool runLoop)
{
    const auto loop = [&] {
        return runLoop ? HypGeoVert(n, NGr, M, k) : std::numeric_limits<extended>::quiet_NaN();
    };
    // No refusal (which also gives k <= M, n - k <= NGr - M, n <= NGr), all
    // counts in range, and no guard near its limit.
    const bool domain = n >= 0 && M >= 0 && M <= NGr && n <= NGr && k >= 0 && k <= n &&
                        HypGeoRefusal(n, NGr, M, k) == HypRefusal::None;
    if (!domain || !CoefficientGuardSilent(M, k) || !CoefficientGuardSilent(NGr, n) ||
        !CoefficientGuardSilent(std::int64_t{NGr} - M, std::int64_t{n} - k)) {
        ClearFaultFlags();
        return {loop(), DecidedBy::Outside};
    }
    return Decide(
        [&](const accurate::Enough& enough) { return accurate::HypergeometricTerm(n, NGr, M, k, enough); },
        HypGeoVertBound(n, NGr, M, k), HypGeoVertWork(n, NGr, M, k), loop);
}

Decided DecideHypGeoVertSumme(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k, bool runLoop)
{
    const auto loop = [&] {
        return runLoop ? HypGeoVertSumme(n, NGr, M, k) : std::numeric_limits<extended>::quiet_NaN();
    };
    // Every term i = 0 .. k accepted: i <= k <= M, n - i <= n <= NGr - M.
    const std::int64_t rest = std::int64_t{NGr} - M;
    bool domain = n >= 0 && M >= 0 && M <= NGr && n <= rest && k >= 0 && k <= n && k <= M;
    if (domain) {
        // The largest of each coefficient over the terms: C(M, i) at
        // i = min(k, M/2); C(NGr - M, n - i) at n - i nearest (NGr - M)/2.
        const std::int64_t j = std::clamp<std::int64_t>(rest / 2, std::int64_t{n} - k, n);
        domain = CoefficientGuardSilent(M, std::min<std::int64_t>(k, M / 2)) &&
                 CoefficientGuardSilent(rest, j) && CoefficientGuardSilent(NGr, n);
    }
    if (!domain) {
        ClearFaultFlags();
        return {loop(), DecidedBy::Outside};
    }
    return Decide(
        [&](const accurate::Enough& enough) { return accurate::HypergeometricSum(n, NGr, M, k, enough); },
        HypGeoVertSummeBound(n, NGr, M, k), HypGeoVertSummeWork(n, NGr, M, k), loop);
}

namespace {

// The Poisson domain: no refused mean, a mean below the loop's shortcut to 0
// (2^32, where the exact value is far below the denormals as well), and no
// refused factorial (k <= 1754).
bool InPoissonDomain(std::int32_t k, extended mu)
{
    return mu >= 0.0L && mu < kPoissonNegligibleMu && k >= 0 && k <= 1754;
}

}  // namespace

Decided DecidePoissonVert(std::int32_t k, extended mu, bool runLoop)
{
    const auto loop = [&] {
        return runLoop ? PoissonVert(k, mu) : std::numeric_limits<extended>::quiet_NaN();
    };
    if (!InPoissonDomain(k, mu)) return {loop(), DecidedBy::Outside};
    return Decide([&](const accurate::Enough&) { return accurate::PoissonTerm(k, mu); },
                  PoissonVertBound(k, mu), PoissonVertWork(k), loop);
}

Decided DecidePoissonVertSumme(std::int32_t k, extended mu, bool runLoop)
{
    const auto loop = [&] {
        return runLoop ? PoissonVertSumme(k, mu) : std::numeric_limits<extended>::quiet_NaN();
    };
    if (!InPoissonDomain(k, mu)) return {loop(), DecidedBy::Outside};
    return Decide([&](const accurate::Enough& enough) { return accurate::PoissonSum(k, mu, enough); },
                  PoissonVertSummeBound(k, mu), PoissonVertSummeWork(k), loop);
}

Decided DecideGeoVert(std::int32_t k, extended p, bool runLoop)
{
    const auto loop = [&] { return runLoop ? GeoVert(k, p) : std::numeric_limits<extended>::quiet_NaN(); };
    if (!InUnitInterval(p) || k < 1) return {loop(), DecidedBy::Outside};
    return Decide([&](const accurate::Enough& enough) { return accurate::GeometricTerm(k, p, enough); },
                  GeoVertBound(k, p), GeoVertWork(k), loop);
}

Decided DecideGeoVertSumme(std::int32_t k, extended p, bool runLoop)
{
    const auto loop = [&] {
        return runLoop ? GeoVertSumme(k, p) : std::numeric_limits<extended>::quiet_NaN();
    };
    if (!InUnitInterval(p) || k < 1) return {loop(), DecidedBy::Outside};
    return Decide([&](const accurate::Enough& enough) { return accurate::GeometricSum(k, p, enough); },
                  GeoVertSummeBound(k, p), GeoVertSummeWork(k), loop);
}

}  // namespace kalmira
