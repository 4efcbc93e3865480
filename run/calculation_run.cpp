// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/calculation_run.h"

#include "common/helper_threads.h"
#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UStetigeVerteilungen.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "run/decided_results.h"
#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace kalmira {

namespace {

// A read-out's text in the form the table gives it.
void WriteResult(FieldTexts& fields, Field field, extended value)
{
    const FieldFacts& facts = Facts(field);
    fields.SetText(field, ReellAlsText(value, facts.precision, facts.exponentDigits));
}

// Computes one result and writes it the moment it is ready, after telling
// whoever watches the run which result comes next.
template <class Compute>
void Result(FieldTexts& fields, Field field, const Compute& compute)
{
    if (RunControl* control = CurrentRunControl()) control->BeginResult(ResultIndex(field));
    WaitWhileHeld(ResultIndex(field));
    WriteResult(fields, field, compute());
}

}  // namespace

void RunCalculation(FieldTexts& fields, char separator)
{
    using enum Field;
    // Start from a clean floating-point state whatever ran before.
    EstablishFloatingPointSetting();
    const RunSeparator runSeparator(separator);
    // The helper threads of every sum of the run, started once, by the first
    // sum with work for them; a run of small sums starts none.
    HelperThreads helpers;
    const ScopedHelperThreads useHelpers(&helpers);

    // The binomial parameters, read n, p, k.
    const std::int32_t n = GanzAusText(fields.Text(Edit_n_BinVert));
    const extended p = ReellAusText(fields.Text(Edit_p_BinVert));
    const std::int32_t k = GanzAusText(fields.Text(Edit_k_BinVert));
    // The mean n p.
    const extended m = Checked::Mul(static_cast<extended>(n), p);
    // The standard deviation sqrt(n p (1 - p)), with n p formed again.
    const extended np = Checked::Mul(static_cast<extended>(n), p);
    const extended q = Checked::Sub(1.0L, p);
    const extended s = Sqrt(Checked::Mul(np, q));
    // Mean and deviation are both computed before either is written.
    WriteResult(fields, Edit_mue_BinVert, m);
    WriteResult(fields, Edit_sigma_BinVert, s);
    // P(X = k) and P(X <= k), each decided on its own (decided_results.h):
    // the text the loop gives wherever its bound proves it right, the
    // accurate one where not; the loop itself runs only where nothing else
    // settles the text.
    Result(fields, Edit_BinBnpkErg, [&] { return DecideBinomVert(n, k, p).value; });
    Result(fields, Edit_BinFnpkErg, [&] { return DecideBinomVertSumme(n, k, p).value; });

    // The hypergeometric parameters, read M, NGr, n, k.
    const std::int32_t hypM = GanzAusText(fields.Text(Edit_M_Hyp));
    const std::int32_t hypNGr = GanzAusText(fields.Text(Edit_NGross_Hyp));
    const std::int32_t hypN = GanzAusText(fields.Text(Edit_nHyp));
    const std::int32_t hypK = GanzAusText(fields.Text(Edit_kHyp));
    // P(X = k) and P(X <= k), decided as the binomial ones.
    Result(fields, Edit_HypergeoErg, [&] { return DecideHypGeoVert(hypN, hypNGr, hypM, hypK).value; });
    Result(fields, Edit_HypoFMNnkErg, [&] { return DecideHypGeoVertSumme(hypN, hypNGr, hypM, hypK).value; });

    // The Poisson parameters, read mu, k.
    const extended mu = ReellAusText(fields.Text(Edit_MuePoisson));
    const std::int32_t poissonK = GanzAusText(fields.Text(Edit_kPoisson));
    // P(X = k) and P(X <= k), decided as the binomial ones.
    Result(fields, Edit_PoissonErg, [&] { return DecidePoissonVert(poissonK, mu).value; });
    Result(fields, Edit_PoissFmuekErg, [&] { return DecidePoissonVertSumme(poissonK, mu).value; });

    // The geometric parameters, read p, k.
    const extended geoP = ReellAusText(fields.Text(Edit_p_GeoVert));
    const std::int32_t geoK = GanzAusText(fields.Text(Edit_k_GeoVert));
    // P(X = k) and P(X <= k), decided as the binomial ones.
    Result(fields, Edit_GeometrErg, [&] { return DecideGeoVert(geoK, geoP).value; });
    Result(fields, Edit_GeoFpkErg, [&] { return DecideGeoVertSumme(geoK, geoP).value; });

    // The normal parameters, read x, mu, sigma.
    const extended x = ReellAusText(fields.Text(Edit_xNormalVert));
    const extended normalMu = ReellAusText(fields.Text(Edit_MueNormalVert));
    const extended sigma = ReellAusText(fields.Text(Edit_SigmNormalVert));
    // The density at x and P(X <= x).
    Result(fields, Edit_NormalvertErg, [&] { return NormalVertDichte(x, normalMu, sigma); });
    Result(fields, Edit_PhiNormalVErg, [&] { return NormalVertPhi(x, normalMu, sigma); });

    // The exponential parameters, read lambda, x.
    const extended lambda = ReellAusText(fields.Text(Edit_LambdaExpoVert));
    const extended expoX = ReellAusText(fields.Text(Edit_xExpoVert));
    // The density at x and P(X <= x).
    Result(fields, Edit_ExponentialErg, [&] { return ExpoVertDichte(lambda, expoX); });
    Result(fields, Edit_ExpoFxLambdaErg, [&] { return ExpoVertVerteilung(lambda, expoX); });
}

}  // namespace kalmira
