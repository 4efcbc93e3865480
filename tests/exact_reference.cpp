// SPDX-License-Identifier: GPL-3.0-or-later
#include "exact_reference.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalmira::exact {

namespace {

Real FromInt(std::int64_t i)
{
    Real r;
    mpfr_set_si(r.get(), static_cast<long>(i), MPFR_RNDN);
    return r;
}

// ln C(n, k) by the logarithm of the gamma function.
Real LnChoose(std::int64_t n, std::int64_t k)
{
    Real a = FromInt(n + 1), b = FromInt(k + 1), c = FromInt(n - k + 1);
    mpfr_lngamma(a.get(), a.get(), MPFR_RNDN);
    mpfr_lngamma(b.get(), b.get(), MPFR_RNDN);
    mpfr_lngamma(c.get(), c.get(), MPFR_RNDN);
    mpfr_sub(a.get(), a.get(), b.get(), MPFR_RNDN);
    mpfr_sub(a.get(), a.get(), c.get(), MPFR_RNDN);
    return a;
}

Real Exp(Real x)
{
    mpfr_exp(x.get(), x.get(), MPFR_RNDN);
    return x;
}

Real OneMinus(extended p)
{
    Real q(p);
    mpfr_ui_sub(q.get(), 1, q.get(), MPFR_RNDN);
    return q;
}

}  // namespace

std::string Real::Decimal(int digits) const
{
    char buffer[128];
    mpfr_snprintf(buffer, sizeof buffer, "%.*RNe", digits - 1, v);
    return buffer;
}

Real Mean(std::int32_t n, extended p)
{
    Real r(p);
    mpfr_mul_si(r.get(), r.get(), n, MPFR_RNDN);
    return r;
}

Real Deviation(std::int32_t n, extended p)
{
    Real r = Mean(n, p);
    Real q = OneMinus(p);
    mpfr_mul(r.get(), r.get(), q.get(), MPFR_RNDN);
    mpfr_sqrt(r.get(), r.get(), MPFR_RNDN);
    return r;
}

Real BinomialTerm(std::int32_t n, std::int32_t k, extended p)
{
    if (k < 0 || k > n) return Real();
    if (p == 0.0L || p == 1.0L) return Real((k == 0 && p == 0.0L) || (k == n && p == 1.0L) ? 1.0L : 0.0L);
    Real lnP(p), lnQ = OneMinus(p);
    mpfr_log(lnP.get(), lnP.get(), MPFR_RNDN);
    mpfr_log(lnQ.get(), lnQ.get(), MPFR_RNDN);
    mpfr_mul_si(lnP.get(), lnP.get(), k, MPFR_RNDN);
    mpfr_mul_si(lnQ.get(), lnQ.get(), n - k, MPFR_RNDN);
    Real s = LnChoose(n, k);
    mpfr_add(s.get(), s.get(), lnP.get(), MPFR_RNDN);
    mpfr_add(s.get(), s.get(), lnQ.get(), MPFR_RNDN);
    return Exp(s);
}

Real BinomialSum(std::int32_t n, std::int32_t k, extended p)
{
    if (k < 0) return Real();
    if (k >= n || p == 0.0L) return Real(1.0L);
    if (p == 1.0L) return Real();
    // Term by term: t(i + 1) = t(i) (n - i) p / ((i + 1) (1 - p)).
    Real q = OneMinus(p), ratio(p);
    mpfr_div(ratio.get(), ratio.get(), q.get(), MPFR_RNDN);
    Real t, s;
    mpfr_pow_si(t.get(), q.get(), n, MPFR_RNDN);
    mpfr_set(s.get(), t.get(), MPFR_RNDN);
    for (std::int32_t i = 0; i < k; ++i) {
        mpfr_mul(t.get(), t.get(), ratio.get(), MPFR_RNDN);
        mpfr_mul_si(t.get(), t.get(), n - i, MPFR_RNDN);
        mpfr_div_si(t.get(), t.get(), i + 1, MPFR_RNDN);
        mpfr_add(s.get(), s.get(), t.get(), MPFR_RNDN);
    }
    return s;
}

Real HypergeometricTerm(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    const std::int64_t low = std::max<std::int64_t>(0, std::int64_t{n} - (NGr - M));
    const std::int64_t high = std::min(n, M);
    if (k < low || k > high) return Real();
    Real s = LnChoose(M, k), b = LnChoose(NGr - M, n - k), c = LnChoose(NGr, n);
    mpfr_add(s.get(), s.get(), b.get(), MPFR_RNDN);
    mpfr_sub(s.get(), s.get(), c.get(), MPFR_RNDN);
    return Exp(s);
}

Real HypergeometricSum(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k)
{
    const std::int64_t low = std::max<std::int64_t>(0, std::int64_t{n} - (NGr - M));
    const std::int64_t high = std::min(n, M);
    if (k < low) return Real();
    if (k >= high) return Real(1.0L);
    // t(i + 1) = t(i) (M - i) (n - i) / ((i + 1) (NGr - M - n + i + 1)).
    Real t = HypergeometricTerm(n, NGr, M, static_cast<std::int32_t>(low)), s = t;
    for (std::int64_t i = low; i < k; ++i) {
        mpfr_mul_si(t.get(), t.get(), M - i, MPFR_RNDN);
        mpfr_mul_si(t.get(), t.get(), n - i, MPFR_RNDN);
        mpfr_div_si(t.get(), t.get(), i + 1, MPFR_RNDN);
        mpfr_div_si(t.get(), t.get(), std::int64_t{NGr} - M - n + i + 1, MPFR_RNDN);
        mpfr_add(s.get(), s.get(), t.get(), MPFR_RNDN);
    }
    return s;
}

Real PoissonTerm(std::int32_t k, extended mu)
{
    if (k < 0) return Real();
    if (mu == 0.0L) return Real(k == 0 ? 1.0L : 0.0L);
    Real s(mu), g = FromInt(std::int64_t{k} + 1);
    mpfr_log(s.get(), s.get(), MPFR_RNDN);
    mpfr_mul_si(s.get(), s.get(), k, MPFR_RNDN);
    Real m(mu);
    mpfr_sub(s.get(), s.get(), m.get(), MPFR_RNDN);
    mpfr_lngamma(g.get(), g.get(), MPFR_RNDN);
    mpfr_sub(s.get(), s.get(), g.get(), MPFR_RNDN);
    return Exp(s);
}

Real PoissonSum(std::int32_t k, extended mu)
{
    if (k < 0) return Real();
    // t(i + 1) = t(i) mu / (i + 1), from t(0) = e^(-mu).
    Real m(mu), t(-mu);
    mpfr_exp(t.get(), t.get(), MPFR_RNDN);
    Real s = t;
    for (std::int32_t i = 0; i < k; ++i) {
        mpfr_mul(t.get(), t.get(), m.get(), MPFR_RNDN);
        mpfr_div_si(t.get(), t.get(), i + 1, MPFR_RNDN);
        mpfr_add(s.get(), s.get(), t.get(), MPFR_RNDN);
    }
    return s;
}

Real GeometricTerm(std::int32_t k, extended p)
{
    if (k <= 0) return Real();
    Real q = OneMinus(p), r(p);
    mpfr_pow_ui(q.get(), q.get(), static_cast<unsigned long>(k - 1), MPFR_RNDN);
    mpfr_mul(r.get(), r.get(), q.get(), MPFR_RNDN);
    return r;
}

Real GeometricSum(std::int32_t k, extended p)
{
    if (k <= 0) return Real();
    if (p < 0.0L || p > 1.0L) {
        Real q = OneMinus(p);
        mpfr_pow_ui(q.get(), q.get(), static_cast<unsigned long>(k), MPFR_RNDN);
        mpfr_ui_sub(q.get(), 1, q.get(), MPFR_RNDN);
        return q;
    }
    // -expm1(k log1p(-p)): keeps its relative accuracy for p far below
    // 2^-256, where 1 - p would round to 1.
    Real y(-p);
    mpfr_log1p(y.get(), y.get(), MPFR_RNDN);
    mpfr_mul_si(y.get(), y.get(), k, MPFR_RNDN);
    mpfr_expm1(y.get(), y.get(), MPFR_RNDN);
    mpfr_neg(y.get(), y.get(), MPFR_RNDN);
    return y;
}

namespace {
Real StandardScore(extended x, extended mu, extended sigma)
{
    Real z(x), m(mu), s(sigma);
    mpfr_sub(z.get(), z.get(), m.get(), MPFR_RNDN);
    mpfr_div(z.get(), z.get(), s.get(), MPFR_RNDN);
    return z;
}
}  // namespace

Real NormalDensity(extended x, extended mu, extended sigma)
{
    Real z = StandardScore(x, mu, sigma), c;
    mpfr_sqr(z.get(), z.get(), MPFR_RNDN);
    mpfr_div_si(z.get(), z.get(), -2, MPFR_RNDN);
    mpfr_exp(z.get(), z.get(), MPFR_RNDN);
    mpfr_const_pi(c.get(), MPFR_RNDN);
    mpfr_mul_si(c.get(), c.get(), 2, MPFR_RNDN);
    mpfr_sqrt(c.get(), c.get(), MPFR_RNDN);
    Real s(sigma);
    mpfr_mul(c.get(), c.get(), s.get(), MPFR_RNDN);
    mpfr_div(z.get(), z.get(), c.get(), MPFR_RNDN);
    return z;
}

Real NormalDistribution(extended x, extended mu, extended sigma)
{
    // Phi(z) = erfc(-z / sqrt 2) / 2.
    Real z = StandardScore(x, mu, sigma), r;
    mpfr_sqrt_ui(r.get(), 2, MPFR_RNDN);
    mpfr_div(z.get(), z.get(), r.get(), MPFR_RNDN);
    mpfr_neg(z.get(), z.get(), MPFR_RNDN);
    mpfr_erfc(z.get(), z.get(), MPFR_RNDN);
    mpfr_div_si(z.get(), z.get(), 2, MPFR_RNDN);
    return z;
}

Real ExponentialDensity(extended lambda, extended x)
{
    if (x < 0.0L) return Real();
    Real y(lambda), l(lambda), xx(x);
    mpfr_mul(y.get(), y.get(), xx.get(), MPFR_RNDN);
    mpfr_neg(y.get(), y.get(), MPFR_RNDN);
    mpfr_exp(y.get(), y.get(), MPFR_RNDN);
    mpfr_mul(y.get(), y.get(), l.get(), MPFR_RNDN);
    return y;
}

Real ExponentialDistribution(extended lambda, extended x)
{
    if (x < 0.0L) return Real();
    Real y(lambda), xx(x);
    mpfr_mul(y.get(), y.get(), xx.get(), MPFR_RNDN);
    mpfr_neg(y.get(), y.get(), MPFR_RNDN);
    mpfr_expm1(y.get(), y.get(), MPFR_RNDN);
    mpfr_neg(y.get(), y.get(), MPFR_RNDN);
    return y;
}

std::string CheckText(const std::string& text, const Real& exact, int precision)
{
    // The text's value, read by MPFR with "." for the separator.
    std::string plain = text;
    std::replace(plain.begin(), plain.end(), ',', '.');
    Real shown;
    if (mpfr_set_str(shown.get(), plain.c_str(), 10, MPFR_RNDN) != 0) return "not a number text";
    Real smallestNormal(std::numeric_limits<extended>::min());
    if (mpfr_cmpabs(exact.get(), smallestNormal.get()) < 0) {
        // Below the normal range: 0 or a value no larger than the smallest
        // normal (its text rounded up in the twelfth digit).
        Real limit = smallestNormal;
        mpfr_mul_d(limit.get(), limit.get(), 1.0 + 1e-11, MPFR_RNDN);
        if (mpfr_sgn(shown.get()) >= 0 && mpfr_cmp(shown.get(), limit.get()) <= 0) return "";
        return "exact " + exact.Decimal() + " is below the normal range, shown " + text;
    }
    if (mpfr_zero_p(shown.get())) return "0 shown for exact " + exact.Decimal();
    // The decimal exponent of the first significant digit, from the text.
    const std::size_t e = plain.find('E');
    const std::string mantissa = plain.substr(0, e);
    long exponent = e == std::string::npos ? 0 : std::stol(plain.substr(e + 1));
    const std::size_t dot = mantissa.find('.');
    const std::string whole = mantissa.substr(mantissa[0] == '-' ? 1 : 0, dot);
    if (whole.find_first_not_of('0') != std::string::npos) {
        exponent += static_cast<long>(whole.size() - whole.find_first_not_of('0')) - 1;
    } else {
        const std::string fraction = mantissa.substr(dot + 1);
        exponent -= static_cast<long>(fraction.find_first_not_of('0')) + 1;
    }
    // One unit of the last significant digit, and the distance to the exact
    // value in that unit.
    Real unit, distance;
    mpfr_set_si(unit.get(), exponent - precision + 1, MPFR_RNDN);
    mpfr_exp10(unit.get(), unit.get(), MPFR_RNDN);
    mpfr_sub(distance.get(), shown.get(), exact.get(), MPFR_RNDN);
    mpfr_div(distance.get(), distance.get(), unit.get(), MPFR_RNDN);
    if (mpfr_cmpabs_ui(distance.get(), 1) <= 0) return "";
    return "shown " + text + ", exact " + exact.Decimal() + ", off by " + distance.Decimal(3) + " units";
}

std::string RoundedText(const Real& exact, char separator)
{
    Real smallestNormal(std::numeric_limits<extended>::min());
    if (mpfr_cmpabs(exact.get(), smallestNormal.get()) < 0) return "0";
    mpfr_exp_t exponent = 0;  // exact = 0.digits * 10^exponent
    char* raw = mpfr_get_str(nullptr, &exponent, 10, 40, exact.get(), MPFR_RNDZ);
    std::string all = raw;
    mpfr_free_str(raw);
    std::string sign;
    if (all[0] == '-') {
        sign = "-";
        all.erase(0, 1);
    }
    std::string digits = all.substr(0, 12);
    if (all[12] >= '5') {
        int i = 11;
        for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
            digits[static_cast<std::size_t>(i)] = '0';
        if (i < 0) {
            digits = "1" + digits.substr(0, 11);
            exponent += 1;
        } else {
            digits[static_cast<std::size_t>(i)] += 1;
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    const long e = static_cast<long>(exponent);
    std::string out = sign;
    if (e > 12 || e < -3) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += separator + digits.substr(1);
        out += "E" + std::to_string(e - 1);
    } else if (e <= 0) {
        out += "0" + std::string(1, separator) + std::string(static_cast<std::size_t>(-e), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(e);
        out += digits.substr(0, whole);
        if (digits.size() < whole) out += std::string(whole - digits.size(), '0');
        if (digits.size() > whole) out += separator + digits.substr(whole);
    }
    return out;
}

double CorrectDigits(extended value, const Real& exact)
{
    Real v(value), d;
    if (mpfr_zero_p(exact.get())) return value == 0.0L ? 40.0 : 0.0;
    mpfr_sub(d.get(), v.get(), exact.get(), MPFR_RNDN);
    mpfr_div(d.get(), d.get(), exact.get(), MPFR_RNDN);
    if (mpfr_zero_p(d.get())) return 40.0;
    mpfr_abs(d.get(), d.get(), MPFR_RNDN);
    mpfr_log10(d.get(), d.get(), MPFR_RNDN);
    return std::clamp(-mpfr_get_d(d.get(), MPFR_RNDN), 0.0, 40.0);
}

}  // namespace kalmira::exact
