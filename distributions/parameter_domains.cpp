// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/parameter_domains.h"

#include <string>

#include "common/meldung.h"
#include "numbertext/number_texts.h"

namespace kalmira {

namespace {

// The constant true lets each check chain this after &&, so the box shows only when the range
// comparison holds.
bool Refuse(const char* name, extended value, const char* condition)
{
    Meldung(std::string(name) + "=" + ReellKurzText(value) + "  (" + condition + ") nicht beachtet");
    return true;
}

}  // namespace

bool RefusesPoissonMu(extended mu)
{
    return mu < 0.0L && Refuse("mu", mu, "mu >= 0");
}

bool RefusesGeoP(extended p)
{
    // A NaN makes both comparisons false and so passes without a box, as do 0 and 1 themselves.
    return (p < 0.0L || p > 1.0L) && Refuse("p", p, "0 <= p <= 1");
}

bool RefusesNormalSigma(extended sigma)
{
    return sigma < 0.0L && Refuse("sigma", sigma, "sigma > 0");
}

bool RefusesExpoLambda(extended lambda)
{
    // Negative zero is not below 0.0L, so it passes.
    return lambda < 0.0L && Refuse("lambda", lambda, "lambda >= 0");
}

}  // namespace kalmira
