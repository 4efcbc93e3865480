// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/calculation_run.h"

#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UStetigeVerteilungen.h"
#include "x87/primitives.h"
#include "common/helper_threads.h"
#include "numbertext/decimal_separator.h"
#include "x87/fpu_setting.h"
#include "numbertext/number_texts.h"
#include "run/decided_results.h"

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
    if (RunControl* control = CurrentRunControl())
        control->BeginResult(ResultIndex(field));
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

    // 1. Binomial parameters.
    const std::int32_t n = GanzAusText(fields.Text(Edit_n_BinVert));
    const extended p = ReellAusText(fields.Text(Edit_p_BinVert));
    const std::int32_t k = GanzAusText(fields.Text(Edit_k_BinVert));
    // 2. Mean.
    const extended m = Checked::Mul(static_cast<extended>(n), p);
    // 3. Standard deviation, n * p formed again.
    const extended np = Checked::Mul(static_cast<extended>(n), p);
    const extended q = Checked::Sub(1.0L, p);
    const extended s = Sqrt(Checked::Mul(np, q));
    // 4. Both computed before either is written.
    WriteResult(fields, Edit_mue_BinVert, m);
    WriteResult(fields, Edit_sigma_BinVert, s);
    // 5. and 6. Decided per result (run/decided_results.h): the text the
    // loop gives wherever its bound proves it right, the accurate one where
    // not; the loop itself runs only where nothing else settles the text.
    Result(fields, Edit_BinBnpkErg, [&] { return DecideBinomVert(n, k, p).value; });
    Result(fields, Edit_BinFnpkErg, [&] { return DecideBinomVertSumme(n, k, p).value; });

    // 7. Hypergeometric parameters, read M, NGr, n, k.
    const std::int32_t hypM = GanzAusText(fields.Text(Edit_M_Hyp));
    const std::int32_t hypNGr = GanzAusText(fields.Text(Edit_NGross_Hyp));
    const std::int32_t hypN = GanzAusText(fields.Text(Edit_nHyp));
    const std::int32_t hypK = GanzAusText(fields.Text(Edit_kHyp));
    // 8. Decided as 5. and 6.
    Result(fields, Edit_HypergeoErg, [&] { return DecideHypGeoVert(hypN, hypNGr, hypM, hypK).value; });
    Result(fields, Edit_HypoFMNnkErg, [&] { return DecideHypGeoVertSumme(hypN, hypNGr, hypM, hypK).value; });

    // 9. Poisson parameters.
    const extended mu = ReellAusText(fields.Text(Edit_MuePoisson));
    const std::int32_t poissonK = GanzAusText(fields.Text(Edit_kPoisson));
    // 10.
    Result(fields, Edit_PoissonErg, [&] { return PoissonVert(poissonK, mu); });
    Result(fields, Edit_PoissFmuekErg, [&] { return PoissonVertSumme(poissonK, mu); });

    // 11. Geometric parameters.
    const extended geoP = ReellAusText(fields.Text(Edit_p_GeoVert));
    const std::int32_t geoK = GanzAusText(fields.Text(Edit_k_GeoVert));
    // 12. Decided as 5. and 6.
    Result(fields, Edit_GeometrErg, [&] { return DecideGeoVert(geoK, geoP).value; });
    Result(fields, Edit_GeoFpkErg, [&] { return DecideGeoVertSumme(geoK, geoP).value; });

    // 13. Normal parameters.
    const extended x = ReellAusText(fields.Text(Edit_xNormalVert));
    const extended normalMu = ReellAusText(fields.Text(Edit_MueNormalVert));
    const extended sigma = ReellAusText(fields.Text(Edit_SigmNormalVert));
    // 14.
    Result(fields, Edit_NormalvertErg, [&] { return NormalVertDichte(x, normalMu, sigma); });
    Result(fields, Edit_PhiNormalVErg, [&] { return NormalVertPhi(x, normalMu, sigma); });

    // 15. Exponential parameters.
    const extended lambda = ReellAusText(fields.Text(Edit_LambdaExpoVert));
    const extended expoX = ReellAusText(fields.Text(Edit_xExpoVert));
    // 16.
    Result(fields, Edit_ExponentialErg, [&] { return ExpoVertDichte(lambda, expoX); });
    Result(fields, Edit_ExpoFxLambdaErg, [&] { return ExpoVertVerteilung(lambda, expoX); });
}

}  // namespace kalmira
