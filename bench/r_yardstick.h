// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// R's distribution functions (libRmath, Debian's r-mathlib) as the yardstick
// of the outputs benchmark: the same outputs and questions in double
// precision, called on the same parameter sets in the same run. Where the
// build found no libRmath, Available() is false and every call gives NaN.
//
// Kalmira's geometric distribution starts at 1 (P(X = k) = p (1 - p)^(k - 1)),
// R's at 0: R is asked at k - 1. R's exponential takes the scale 1 / lambda.

namespace kalmira::bench::r {

bool Available();

double BinomialTerm(double n, double k, double p);
double BinomialSum(double n, double k, double p, bool lower = true);
double BinomialQuantile(double n, double p, double q);
double HypergeometricTerm(double n, double NGr, double M, double k);
double HypergeometricSum(double n, double NGr, double M, double k, bool lower = true);
double HypergeometricQuantile(double n, double NGr, double M, double q);
double PoissonTerm(double k, double mu);
double PoissonSum(double k, double mu, bool lower = true);
double PoissonQuantile(double mu, double q);
double GeometricTerm(double k, double p);
double GeometricSum(double k, double p, bool lower = true);
double GeometricQuantile(double p, double q);
double NormalDensity(double x, double mu, double sigma);
double NormalDistribution(double x, double mu, double sigma, bool lower = true);
double NormalQuantile(double mu, double sigma, double q);
double ExponentialDensity(double lambda, double x);
double ExponentialDistribution(double lambda, double x, bool lower = true);
double ExponentialQuantile(double lambda, double q);

}  // namespace kalmira::bench::r
