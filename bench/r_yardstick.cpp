// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/r_yardstick.h"

#include <limits>

#ifdef KALMIRA_HAVE_RMATH
// The standalone library's names (dbinom, not Rf_dbinom).
#define MATHLIB_STANDALONE
#include <Rmath.h>
#endif

namespace kalmira::bench::r {

#ifdef KALMIRA_HAVE_RMATH

bool Available()
{
    return true;
}

double BinomialTerm(double n, double k, double p)
{
    return dbinom(k, n, p, 0);
}
double BinomialSum(double n, double k, double p, bool lower)
{
    return pbinom(k, n, p, lower ? 1 : 0, 0);
}
double BinomialQuantile(double n, double p, double q)
{
    return qbinom(q, n, p, 1, 0);
}
// R's hypergeometric counts: m marked, n unmarked, k drawn.
double HypergeometricTerm(double n, double NGr, double M, double k)
{
    return dhyper(k, M, NGr - M, n, 0);
}
double HypergeometricSum(double n, double NGr, double M, double k, bool lower)
{
    return phyper(k, M, NGr - M, n, lower ? 1 : 0, 0);
}
double HypergeometricQuantile(double n, double NGr, double M, double q)
{
    return qhyper(q, M, NGr - M, n, 1, 0);
}
double PoissonTerm(double k, double mu)
{
    return dpois(k, mu, 0);
}
double PoissonSum(double k, double mu, bool lower)
{
    return ppois(k, mu, lower ? 1 : 0, 0);
}
double PoissonQuantile(double mu, double q)
{
    return qpois(q, mu, 1, 0);
}
double GeometricTerm(double k, double p)
{
    return dgeom(k - 1, p, 0);
}
double GeometricSum(double k, double p, bool lower)
{
    return pgeom(k - 1, p, lower ? 1 : 0, 0);
}
double GeometricQuantile(double p, double q)
{
    return qgeom(q, p, 1, 0) + 1;
}
double NormalDensity(double x, double mu, double sigma)
{
    return dnorm(x, mu, sigma, 0);
}
double NormalDistribution(double x, double mu, double sigma, bool lower)
{
    return pnorm(x, mu, sigma, lower ? 1 : 0, 0);
}
double NormalQuantile(double mu, double sigma, double q)
{
    return qnorm(q, mu, sigma, 1, 0);
}
double ExponentialDensity(double lambda, double x)
{
    return dexp(x, 1 / lambda, 0);
}
double ExponentialDistribution(double lambda, double x, bool lower)
{
    return pexp(x, 1 / lambda, lower ? 1 : 0, 0);
}
double ExponentialQuantile(double lambda, double q)
{
    return qexp(q, 1 / lambda, 1, 0);
}

#else

namespace {
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
}

bool Available()
{
    return false;
}
double BinomialTerm(double, double, double)
{
    return kNone;
}
double BinomialSum(double, double, double, bool)
{
    return kNone;
}
double BinomialQuantile(double, double, double)
{
    return kNone;
}
double HypergeometricTerm(double, double, double, double)
{
    return kNone;
}
double HypergeometricSum(double, double, double, double, bool)
{
    return kNone;
}
double HypergeometricQuantile(double, double, double, double)
{
    return kNone;
}
double PoissonTerm(double, double)
{
    return kNone;
}
double PoissonSum(double, double, bool)
{
    return kNone;
}
double PoissonQuantile(double, double)
{
    return kNone;
}
double GeometricTerm(double, double)
{
    return kNone;
}
double GeometricSum(double, double, bool)
{
    return kNone;
}
double GeometricQuantile(double, double)
{
    return kNone;
}
double NormalDensity(double, double, double)
{
    return kNone;
}
double NormalDistribution(double, double, double, bool)
{
    return kNone;
}
double NormalQuantile(double, double, double)
{
    return kNone;
}
double ExponentialDensity(double, double)
{
    return kNone;
}
double ExponentialDistribution(double, double, bool)
{
    return kNone;
}
double ExponentialQuantile(double, double)
{
    return kNone;
}

#endif

}  // namespace kalmira::bench::r
