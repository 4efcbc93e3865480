// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exact mathematics of the run's 14 results, in MPFR at 256 bits (about
// 77 significant digits), evaluated at the extended values the run read, and
// the check of a result text against it. Nothing here calls the program's
// arithmetic.

#include <mpfr.h>

#include <cstdint>
#include <string>

#include "x87/extended.h"

namespace kalmira::exact {

inline constexpr mpfr_prec_t kBits = 256;

// An MPFR number at kBits that cleans up after itself.
class Real {
public:
    Real()
    {
        mpfr_init2(v, kBits);
        mpfr_set_zero(v, 1);
    }
    explicit Real(extended x) : Real() { mpfr_set_ld(v, x, MPFR_RNDN); }  // exact
    Real(const Real& o) : Real() { mpfr_set(v, o.v, MPFR_RNDN); }
    Real& operator=(const Real& o)
    {
        mpfr_set(v, o.v, MPFR_RNDN);
        return *this;
    }
    ~Real() { mpfr_clear(v); }
    mpfr_ptr get() { return v; }
    mpfr_srcptr get() const { return v; }
    std::string Decimal(int digits = 20) const;

private:
    mpfr_t v;
};

// The binomial group: n * p and sqrt(n p (1 - p)).
Real Mean(std::int32_t n, extended p);
Real Deviation(std::int32_t n, extended p);
// C(n, k) p^k (1 - p)^(n - k), 0 outside 0..n; and the sum up to k.
Real BinomialTerm(std::int32_t n, std::int32_t k, extended p);
Real BinomialSum(std::int32_t n, std::int32_t k, extended p);
// C(M, k) C(NGr - M, n - k) / C(NGr, n), 0 outside the support; and the sum.
Real HypergeometricTerm(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
Real HypergeometricSum(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k);
// e^(-mu) mu^k / k!, 0 for k < 0; and the sum.
Real PoissonTerm(std::int32_t k, extended mu);
Real PoissonSum(std::int32_t k, extended mu);
// p (1 - p)^(k - 1) for k >= 1; and 1 - (1 - p)^k.
Real GeometricTerm(std::int32_t k, extended p);
Real GeometricSum(std::int32_t k, extended p);
// The normal density and Phi((x - mu) / sigma) by erfc.
Real NormalDensity(extended x, extended mu, extended sigma);
Real NormalDistribution(extended x, extended mu, extended sigma);
// lambda e^(-lambda x) and -expm1(-lambda x) for x >= 0, 0 for x < 0.
Real ExponentialDensity(extended lambda, extended x);
Real ExponentialDistribution(extended lambda, extended x);

// Whether a result text of the given precision (12, or 8 for the mean and the
// deviation) is right: within one unit of its last significant digit (the
// precision-th, trailing zeros count) of the exact value; or, when the exact
// value is below the smallest normal extended, a text between 0 and that
// value. An empty answer means right; otherwise it says why not.
std::string CheckText(const std::string& text, const Real& exact, int precision);

// The exact value's text rounded once to 12 significant digits, ties away
// from zero, in the program's notation for results (fixed from 10^-4 up to
// below 10^12, else d,ddddE-x with no padded exponent; trailing zeros
// dropped; "0" below the smallest normal extended), written here from
// MPFR's digits without the program's formatting: what a correctly rounded
// text must be. The digits come from 40 truncated digits of the 256-bit
// value, which put every value more than 10^-40 of itself away from a tie
// on its side.
std::string RoundedText(const Real& exact, char separator);

// Correct significant digits of a value against the exact one:
// -log10(|value - exact| / |exact|), between 0 and 40; 40 for two zeros.
double CorrectDigits(extended value, const Real& exact);

// While it lives, MPFR's exponent range is the widest it has, so that exact
// values far outside the extended range (e^(-10^11)) stay representable.
class WideExponentRange {
public:
    WideExponentRange()
    {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
    }
    ~WideExponentRange()
    {
        mpfr_set_emin(savedMin);
        mpfr_set_emax(savedMax);
    }
    WideExponentRange(const WideExponentRange&) = delete;
    WideExponentRange& operator=(const WideExponentRange&) = delete;

private:
    mpfr_exp_t savedMin = mpfr_get_emin(), savedMax = mpfr_get_emax();
};

}  // namespace kalmira::exact
