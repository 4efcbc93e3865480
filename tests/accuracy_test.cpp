// SPDX-License-Identifier: GPL-3.0-or-later
// Every result text of the run against the exact mathematics (MPFR at 256
// bits, tests/exact_reference), evaluated at the extended values the run read
// from the same texts: right to within one unit of its last significant digit,
// or, for an exact value below the normal range, between 0 and the smallest
// normal. The run is driven through its field texts, so what is checked is
// what the user sees.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/run_control.h"
#include "distributions/UStetigeVerteilungen.h"
#include "distributions/accurate_functions.h"
#include "exact_reference.h"
#include "numbertext/number_texts.h"
#include "run/calculation_run.h"
#include "run/fields.h"
#include "test_support.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace kalmira {
namespace {

using exact::Real;

// The 14 results in the order the run writes them, with their field and the
// precision they are written with.
enum Output {
    Mean,
    Deviation,
    BinomTerm,
    BinomSum,
    HypTerm,
    HypSum,
    PoissonTerm,
    PoissonSum,
    GeoTerm,
    GeoSum,
    NormalDensity,
    NormalPhi,
    ExpoDensity,
    ExpoDistribution,
    kOutputs
};
const char* const kField[kOutputs] = {"Edit_mue_BinVert",    "Edit_sigma_BinVert",  "Edit_BinBnpkErg",
                                      "Edit_BinFnpkErg",     "Edit_HypergeoErg",    "Edit_HypoFMNnkErg",
                                      "Edit_PoissonErg",     "Edit_PoissFmuekErg",  "Edit_GeometrErg",
                                      "Edit_GeoFpkErg",      "Edit_NormalvertErg",  "Edit_PhiNormalVErg",
                                      "Edit_ExponentialErg", "Edit_ExpoFxLambdaErg"};
int PrecisionOf(Output o)
{
    return o == Mean || o == Deviation ? 8 : 12;
}

// The window's fields with the initial texts; asks the run to stop once the
// last result a case looks at is written, so a case about one result does not
// wait for a heavy sum after it.
class ReferenceFields : public FieldTexts {
public:
    ReferenceFields(const std::vector<std::pair<const char*, const char*>>& changed, Output last,
                    RunControl& control)
        : stopAfter(kField[last]), control(control)
    {
        texts = {{"Edit_n_BinVert", "20"},
                 {"Edit_p_BinVert", "0,7"},
                 {"Edit_k_BinVert", "8"},
                 {"Edit_M_Hyp", "30"},
                 {"Edit_NGross_Hyp", "50"},
                 {"Edit_nHyp", "5"},
                 {"Edit_kHyp", "3"},
                 {"Edit_MuePoisson", "4"},
                 {"Edit_kPoisson", "8"},
                 {"Edit_p_GeoVert", "0,03"},
                 {"Edit_k_GeoVert", "35"},
                 {"Edit_xNormalVert", "1,5"},
                 {"Edit_MueNormalVert", "0,7"},
                 {"Edit_SigmNormalVert", "2,5"},
                 {"Edit_LambdaExpoVert", "0,02"},
                 {"Edit_xExpoVert", "20"}};
        for (const auto& [field, text] : changed) texts.at(field) = text;
    }
    std::string Text(Field field) const override { return texts.at(std::string(Facts(field).name)); }
    void SetText(Field field, const std::string& text) override
    {
        written[std::string(Facts(field).name)] = text;
        if (Facts(field).name == stopAfter) control.RequestCancel();
    }
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> written;

private:
    std::string stopAfter;
    RunControl& control;
};

// The exact value of one result at the values the run read from `f`.
Real ExactResult(Output o, const ReferenceFields& f)
{
    const auto ganz = [&](const char* field) { return GanzAusText(f.texts.at(field)); };
    const auto reell = [&](const char* field) { return ReellAusText(f.texts.at(field)); };
    switch (o) {
        case Mean:
            return exact::Mean(ganz("Edit_n_BinVert"), reell("Edit_p_BinVert"));
        case Deviation:
            return exact::Deviation(ganz("Edit_n_BinVert"), reell("Edit_p_BinVert"));
        case BinomTerm:
            return exact::BinomialTerm(ganz("Edit_n_BinVert"), ganz("Edit_k_BinVert"),
                                       reell("Edit_p_BinVert"));
        case BinomSum:
            return exact::BinomialSum(ganz("Edit_n_BinVert"), ganz("Edit_k_BinVert"),
                                      reell("Edit_p_BinVert"));
        case HypTerm:
            return exact::HypergeometricTerm(ganz("Edit_nHyp"), ganz("Edit_NGross_Hyp"), ganz("Edit_M_Hyp"),
                                             ganz("Edit_kHyp"));
        case HypSum:
            return exact::HypergeometricSum(ganz("Edit_nHyp"), ganz("Edit_NGross_Hyp"), ganz("Edit_M_Hyp"),
                                            ganz("Edit_kHyp"));
        case PoissonTerm:
            return exact::PoissonTerm(ganz("Edit_kPoisson"), reell("Edit_MuePoisson"));
        case PoissonSum:
            return exact::PoissonSum(ganz("Edit_kPoisson"), reell("Edit_MuePoisson"));
        case GeoTerm:
            return exact::GeometricTerm(ganz("Edit_k_GeoVert"), reell("Edit_p_GeoVert"));
        case GeoSum:
            return exact::GeometricSum(ganz("Edit_k_GeoVert"), reell("Edit_p_GeoVert"));
        case NormalDensity:
            return exact::NormalDensity(reell("Edit_xNormalVert"), reell("Edit_MueNormalVert"),
                                        reell("Edit_SigmNormalVert"));
        case NormalPhi:
            return exact::NormalDistribution(reell("Edit_xNormalVert"), reell("Edit_MueNormalVert"),
                                             reell("Edit_SigmNormalVert"));
        case ExpoDensity:
            return exact::ExponentialDensity(reell("Edit_LambdaExpoVert"), reell("Edit_xExpoVert"));
        case ExpoDistribution:
            return exact::ExponentialDistribution(reell("Edit_LambdaExpoVert"), reell("Edit_xExpoVert"));
        case kOutputs:
            break;
    }
    return Real();
}

struct AccuracyCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> texts;  // changed from the initial ones
    std::vector<Output> checked;
};

void PrintTo(const AccuracyCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<Output> kAll = {Mean,          Deviation,   BinomTerm,   BinomSum,        HypTerm,
                                  HypSum,        PoissonTerm, PoissonSum,  GeoTerm,         GeoSum,
                                  NormalDensity, NormalPhi,   ExpoDensity, ExpoDistribution};

class AccuracyTest : public testing::TestWithParam<AccuracyCase> {
protected:
    test::SeparatorScope comma{','};
    test::MeldungRecorder meldungen;
};

TEST_P(AccuracyTest, EveryShownDigitIsRight)
{
    const AccuracyCase& c = GetParam();
    Output last = c.checked.front();
    for (const Output o : c.checked) last = std::max(last, o);
    RunControl control;
    ReferenceFields fields(c.texts, last, control);
    std::string error;
    {
        ScopedRunControl scope(&control);
        try {
            RunCalculation(fields, DecimalSeparator());
        } catch (const RunCancelled&) {
        } catch (const Exception& e) {
            error = e.Message();
        }
    }
    for (const Output o : c.checked) {
        const auto it = fields.written.find(kField[o]);
        if (it == fields.written.end()) {
            ADD_FAILURE() << kField[o] << " not written; error: " << error;
            continue;
        }
        EstablishFloatingPointSetting();
        EXPECT_EQ(exact::CheckText(it->second, ExactResult(o, fields), PrecisionOf(o)), "") << kField[o];
    }
}

std::string CaseName(const testing::TestParamInfo<AccuracyCase>& info)
{
    return info.param.name;
}

// clang-format off
const AccuracyCase kContinuousAndGeneral[] = {
    {"InitialTexts", {}, kAll},
    // Normal distribution.
    {"PhiAtTheMean", {{"Edit_xNormalVert", "0,7"}}, {NormalDensity, NormalPhi}},
    {"PhiLeftTailMinus9_3", {{"Edit_xNormalVert", "-9,3"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"PhiMinusHalf", {{"Edit_xNormalVert", "-0,5"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"PhiNearZeroLeft", {{"Edit_xNormalVert", "-1E-15"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"PhiAtOneLeft", {{"Edit_xNormalVert", "-1,41421356237"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"PhiMinus2_5", {{"Edit_xNormalVert", "-3,2"}, {"Edit_MueNormalVert", "0,3"}, {"Edit_SigmNormalVert", "1,4"}}, {NormalDensity, NormalPhi}},
    {"PhiMinus37", {{"Edit_xNormalVert", "-37"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"PhiMinus106", {{"Edit_xNormalVert", "-106,3"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"PhiMinus150", {{"Edit_xNormalVert", "-150,6"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"PhiBelowTheNormalRange", {{"Edit_xNormalVert", "-151"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"PhiRightTail", {{"Edit_xNormalVert", "6,1"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"PhiFarRight", {{"Edit_xNormalVert", "40"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"NormalTinySigma", {{"Edit_xNormalVert", "3E-300"}, {"Edit_MueNormalVert", "1E-300"}, {"Edit_SigmNormalVert", "1E-300"}}, {NormalDensity, NormalPhi}},
    {"NormalDensityFromADenormalPower", {{"Edit_xNormalVert", "1,5E-4902"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1E-4904"}}, {NormalDensity, NormalPhi}},
    {"NormalDensityNearTheLargest", {{"Edit_xNormalVert", "0"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "5E-4933"}}, {NormalDensity, NormalPhi}},
    {"NormalDifferenceBeyondTheRange", {{"Edit_xNormalVert", "1E4932"}, {"Edit_MueNormalVert", "-1E4932"}, {"Edit_SigmNormalVert", "1E4932"}}, {NormalDensity, NormalPhi}},
    {"NormalScoreBeyondTheRange", {{"Edit_xNormalVert", "-1E-4900"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1E-4950"}}, {NormalDensity, NormalPhi}},
    {"NormalSquareBeyondTheRange", {{"Edit_xNormalVert", "1E3000"}, {"Edit_MueNormalVert", "0"}, {"Edit_SigmNormalVert", "1"}}, {NormalDensity, NormalPhi}},
    {"NormalHugeSigma", {{"Edit_xNormalVert", "-2E4000"}, {"Edit_MueNormalVert", "1E4000"}, {"Edit_SigmNormalVert", "7E3999"}}, {NormalDensity, NormalPhi}},
    // Exponential distribution.
    {"ExpoF1E_19", {{"Edit_LambdaExpoVert", "1"}, {"Edit_xExpoVert", "1E-19"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoFBelowSwitch", {{"Edit_LambdaExpoVert", "3"}, {"Edit_xExpoVert", "3,1234567E-9"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoFAboveSwitch", {{"Edit_LambdaExpoVert", "1"}, {"Edit_xExpoVert", "1,3E-8"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoFSmall", {{"Edit_LambdaExpoVert", "0,7"}, {"Edit_xExpoVert", "0,001"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoFLarge", {{"Edit_LambdaExpoVert", "3"}, {"Edit_xExpoVert", "15"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoTinyProduct", {{"Edit_LambdaExpoVert", "1E-2000"}, {"Edit_xExpoVert", "1E-2000"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoDensityFromADenormalPower", {{"Edit_LambdaExpoVert", "1E100"}, {"Edit_xExpoVert", "1,14E-96"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoProductBeyondTheRange", {{"Edit_LambdaExpoVert", "1E4000"}, {"Edit_xExpoVert", "1E4000"}}, {ExpoDensity, ExpoDistribution}},
    // lambda x between about 8,2E4931 and the largest extended: e^(-lambda x)
    // is 0, not an overflow of lambda x log2(e) (the rows once wrong at scale).
    {"ExpoProductInTheOverflowBand", {{"Edit_LambdaExpoVert", "1E4000"}, {"Edit_xExpoVert", "9E931"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoProductNearTheLargest", {{"Edit_LambdaExpoVert", "1,18E4932"}, {"Edit_xExpoVert", "1"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoProductAtTheBandsStart", {{"Edit_LambdaExpoVert", "8,3E4931"}, {"Edit_xExpoVert", "1"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoNegativeX", {{"Edit_LambdaExpoVert", "2"}, {"Edit_xExpoVert", "-3"}}, {ExpoDensity, ExpoDistribution}},
    {"ExpoLambdaZero", {{"Edit_LambdaExpoVert", "0"}, {"Edit_xExpoVert", "5"}}, {ExpoDensity, ExpoDistribution}},
    // Geometric distribution.
    {"GeoTypical", {{"Edit_p_GeoVert", "0,25"}, {"Edit_k_GeoVert", "7"}}, {GeoTerm, GeoSum}},
    {"GeoLongTail", {{"Edit_p_GeoVert", "0,5"}, {"Edit_k_GeoVert", "16000"}}, {GeoTerm, GeoSum}},
    {"GeoTinyP", {{"Edit_p_GeoVert", "1E-9"}, {"Edit_k_GeoVert", "100000"}}, {GeoTerm, GeoSum}},
    {"GeoPOne", {{"Edit_p_GeoVert", "1"}, {"Edit_k_GeoVert", "1"}}, {GeoTerm, GeoSum}},
    {"GeoPZero", {{"Edit_p_GeoVert", "0"}, {"Edit_k_GeoVert", "10"}}, {GeoTerm, GeoSum}},
    // The binomial mean and deviation.
    {"MeanAndDeviationLargeN", {{"Edit_n_BinVert", "2147483647"}, {"Edit_p_BinVert", "0,3"}}, {Mean, Deviation}},
    {"MeanAndDeviationTinyP", {{"Edit_n_BinVert", "7"}, {"Edit_p_BinVert", "1E-4000"}}, {Mean, Deviation}},
};

// The discrete distributions.
const AccuracyCase kDiscrete[] = {
    {"BinomTypical", {{"Edit_n_BinVert", "10"}, {"Edit_p_BinVert", "0,25"}, {"Edit_k_BinVert", "3"}}, {Mean, Deviation, BinomTerm, BinomSum}},
    {"BinomSmallP", {{"Edit_n_BinVert", "1000"}, {"Edit_p_BinVert", "0,001"}, {"Edit_k_BinVert", "2"}}, {Mean, Deviation, BinomTerm, BinomSum}},
    {"BinomFarTail", {{"Edit_n_BinVert", "1000"}, {"Edit_p_BinVert", "0,5"}, {"Edit_k_BinVert", "10"}}, {BinomTerm, BinomSum}},
    {"BinomReduced", {{"Edit_n_BinVert", "20"}, {"Edit_p_BinVert", "0,7"}, {"Edit_k_BinVert", "15"}}, {BinomTerm, BinomSum}},
    {"BinomMillionSmallP", {{"Edit_n_BinVert", "1000000"}, {"Edit_p_BinVert", "0,001"}, {"Edit_k_BinVert", "1000"}}, {BinomTerm, BinomSum}},
    {"HypLarger", {{"Edit_M_Hyp", "500"}, {"Edit_NGross_Hyp", "1000"}, {"Edit_nHyp", "100"}, {"Edit_kHyp", "50"}}, {HypTerm, HypSum}},
    {"HypExtreme", {{"Edit_M_Hyp", "10000"}, {"Edit_NGross_Hyp", "20000"}, {"Edit_nHyp", "3000"}, {"Edit_kHyp", "1400"}}, {HypTerm, HypSum}},
    {"HypFarTail", {{"Edit_M_Hyp", "900"}, {"Edit_NGross_Hyp", "2000"}, {"Edit_nHyp", "1000"}, {"Edit_kHyp", "10"}}, {HypTerm, HypSum}},
    {"PoissonTypical", {{"Edit_MuePoisson", "2,5"}, {"Edit_kPoisson", "3"}}, {PoissonTerm, PoissonSum}},
    {"PoissonMuZero", {{"Edit_MuePoisson", "0"}, {"Edit_kPoisson", "0"}}, {PoissonTerm, PoissonSum}},
    {"PoissonTinyMu", {{"Edit_MuePoisson", "1E-300"}, {"Edit_kPoisson", "2"}}, {PoissonTerm, PoissonSum}},
    {"PoissonThousand", {{"Edit_MuePoisson", "1000"}, {"Edit_kPoisson", "1000"}}, {PoissonTerm, PoissonSum}},
    // The rows of the reproduction table: products leaving the range, k outside the support.
    {"Binom80000", {{"Edit_n_BinVert", "80000"}, {"Edit_p_BinVert", "0,5"}, {"Edit_k_BinVert", "40000"}}, {BinomTerm}},
    {"Binom100000", {{"Edit_n_BinVert", "100000"}, {"Edit_p_BinVert", "0,5"}, {"Edit_k_BinVert", "50000"}}, {BinomTerm}},
    {"Binom79462", {{"Edit_n_BinVert", "79462"}, {"Edit_p_BinVert", "0,29"}, {"Edit_k_BinVert", "39731"}}, {BinomTerm}},
    {"BinomSum60000", {{"Edit_n_BinVert", "60000"}, {"Edit_p_BinVert", "0,5"}, {"Edit_k_BinVert", "30000"}}, {BinomTerm, BinomSum}},
    {"BinomMillion", {{"Edit_n_BinVert", "1000000"}, {"Edit_p_BinVert", "0,5"}, {"Edit_k_BinVert", "500000"}}, {BinomTerm}},
    {"BinomKAboveN", {{"Edit_n_BinVert", "20"}, {"Edit_k_BinVert", "25"}}, {BinomTerm, BinomSum}},
    {"BinomKNegative", {{"Edit_n_BinVert", "20"}, {"Edit_k_BinVert", "-3"}}, {BinomTerm, BinomSum}},
    {"HypKAboveN", {{"Edit_kHyp", "6"}}, {HypTerm, HypSum}},
    {"HypKAboveM", {{"Edit_kHyp", "31"}}, {HypTerm, HypSum}},
    {"Poisson1500At1553", {{"Edit_MuePoisson", "1500"}, {"Edit_kPoisson", "1553"}}, {PoissonTerm, PoissonSum}},
    {"Poisson11400At1000", {{"Edit_MuePoisson", "11400"}, {"Edit_kPoisson", "1000"}}, {PoissonTerm, PoissonSum}},
    {"PoissonKNegative", {{"Edit_MuePoisson", "4"}, {"Edit_kPoisson", "-2"}}, {PoissonTerm, PoissonSum}},
    // The rows once wrong at scale: where the defined arithmetic loses digits at scale,
    // the decision takes the accurate text.
    {"OnceWrongAtScaleRow1", {{"Edit_n_BinVert", "2147483647"}, {"Edit_p_BinVert", "3,1E-9"}, {"Edit_k_BinVert", "1"}}, {BinomTerm, BinomSum}},
    {"OnceWrongAtScaleRow2", {{"Edit_n_BinVert", "2147483647"}, {"Edit_p_BinVert", "1E-13"}, {"Edit_k_BinVert", "0"}}, {BinomTerm, BinomSum}},
    {"OnceWrongAtScaleRow3", {{"Edit_n_BinVert", "100000000"}, {"Edit_p_BinVert", "8,9E-7"}, {"Edit_k_BinVert", "89"}}, {BinomTerm}},
    {"OnceWrongAtScaleRow4", {{"Edit_p_GeoVert", "1,2E-9"}, {"Edit_k_GeoVert", "2147483647"}}, {GeoTerm, GeoSum}},
    {"OnceWrongAtScaleRow5", {{"Edit_p_GeoVert", "1E-9"}, {"Edit_k_GeoVert", "2147483647"}}, {GeoTerm, GeoSum}},
    // The ends of the ranges, answered without the loop.
    {"BinomLargestNHalf", {{"Edit_n_BinVert", "2147483647"}, {"Edit_p_BinVert", "0,5"}, {"Edit_k_BinVert", "1073741824"}}, {BinomTerm}},
    {"BinomLargestNSmallP", {{"Edit_n_BinVert", "2147483647"}, {"Edit_p_BinVert", "1E-6"}, {"Edit_k_BinVert", "1000"}}, {BinomTerm, BinomSum}},
    {"BinomPBeyondTheDoubles", {{"Edit_n_BinVert", "10"}, {"Edit_p_BinVert", "1E-4000"}, {"Edit_k_BinVert", "3"}}, {BinomTerm, BinomSum}},
    // BinomVert's reduction forms p again as 1 - (1 - p): the loop gives 0.
    {"BinomReducedTinyP", {{"Edit_n_BinVert", "1"}, {"Edit_p_BinVert", "1E-21"}, {"Edit_k_BinVert", "1"}}, {BinomTerm, BinomSum}},
    {"BinomReducedSmallP", {{"Edit_n_BinVert", "31"}, {"Edit_p_BinVert", "1,47E-7"}, {"Edit_k_BinVert", "31"}}, {BinomTerm}},
    {"GeoPBeyondTheDoubles", {{"Edit_p_GeoVert", "1E-4000"}, {"Edit_k_GeoVert", "2147483647"}}, {GeoTerm, GeoSum}},
    {"GeoLargestKHalf", {{"Edit_p_GeoVert", "0,5"}, {"Edit_k_GeoVert", "2147483647"}}, {GeoTerm, GeoSum}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Run, AccuracyTest, testing::ValuesIn(kContinuousAndGeneral), CaseName);
INSTANTIATE_TEST_SUITE_P(Discrete, AccuracyTest, testing::ValuesIn(kDiscrete), CaseName);

// The check itself can fail: texts off by a unit and a half, a 0 for a normal
// value, the old approximations' texts. The exact values are written out by
// hand around the unit of the last digit, or taken from elsewhere: Phi(0.32)
// as distributions_test.cpp has it (mpmath at 40 digits), 1,08420217249E-19 is
// 2^-63, Poisson(1000; 11400) = 2,20350183884E-3462 and the binomial term of
// n = 79462, k = 39731, p = 0.29 is 5,99351893266E-3352 (mpmath at 60 digits;
// "2,6E-1288" is a wrong text for it), 3,36E-4932 is the smallest normal.
// The deviation's value is sqrt(4.2) = 2,0493901531919196767 to 8 digits.
TEST(CheckText, RefusesWrongTexts)
{
    EstablishFloatingPointSetting();
    test::SeparatorScope comma{','};
    const auto decimal = [](const char* digits) {
        Real r;
        mpfr_set_str(r.get(), digits, 10, MPFR_RNDN);
        return r;
    };
    const Real phi = exact::NormalDistribution(1.5L, 0.7L, 2.5L);  // Phi(0.32) = 0.62551583472332...
    EXPECT_EQ(exact::CheckText("0,625515834723", phi, 12), "");
    EXPECT_NE(exact::CheckText("0,625515825952", phi, 12), "");  // the old approximation
    EXPECT_EQ(exact::CheckText("0,625515834724", phi, 12), "");  // one unit off is still right
    EXPECT_NE(exact::CheckText("0,625515834725", phi, 12), "");
    EXPECT_NE(exact::CheckText("1,08420217249E-19", decimal("1e-19"), 12), "");
    EXPECT_EQ(exact::CheckText("1E-19", decimal("1.0000000000004e-19"), 12), "");
    EXPECT_NE(exact::CheckText("1E-19", decimal("1.000000000012e-19"), 12), "");
    EXPECT_NE(exact::CheckText("0", decimal("7.02e-21"), 12), "");
    EXPECT_NE(exact::CheckText("0", decimal("2.2e-3462"), 12), "");  // Poisson(1000; 11400)
    EXPECT_EQ(exact::CheckText("0", decimal("3e-4932"), 12), "");    // below the smallest normal
    EXPECT_NE(exact::CheckText("0", decimal("3.5e-4932"), 12), "");
    EXPECT_NE(exact::CheckText("2,6E-1288", decimal("6.0e-3352"), 12), "");
    EXPECT_EQ(exact::CheckText("2,0493902", decimal("2.04939015319191978"), 8), "");
    EXPECT_NE(exact::CheckText("2,0493904", decimal("2.04939015319191978"), 8), "");
    EXPECT_EQ(exact::CheckText("224,852873147", decimal("224.8528731474"), 12), "");
}

// Relative error of v against e in units of 2^-64.
double Units(extended v, const Real& e)
{
    Real d(v);
    mpfr_sub(d.get(), d.get(), e.get(), MPFR_RNDN);
    mpfr_div(d.get(), d.get(), e.get(), MPFR_RNDN);
    mpfr_mul_2si(d.get(), d.get(), 64, MPFR_RNDN);
    return std::fabs(mpfr_get_d(d.get(), MPFR_RNDN));
}

// erfc stays within (4 + 2 a^2) units of 2^-64 over its whole normal range,
// on a fine grid and on a fixed random sample.
TEST(SpecialFunctions, ErfcWithinItsBound)
{
    EstablishFloatingPointSetting();
    std::mt19937_64 random(10);
    std::uniform_real_distribution<double> anywhere(0.0, 106.5);
    std::vector<extended> points;
    for (int i = 0; i <= 4000; ++i) points.push_back(static_cast<extended>(i) / 1000.0L);
    for (int i = 0; i < 2000; ++i) points.push_back(static_cast<extended>(anywhere(random)));
    int checked = 0;
    for (const extended a : points) {
        Real e(a);
        mpfr_erfc(e.get(), e.get(), MPFR_RNDN);
        const extended got = Erfc(a);
        ASSERT_LE(Units(got, e), 4.0 + 2.0 * static_cast<double>(a * a)) << "a = " << static_cast<double>(a);
        ++checked;
    }
    // 4001 grid points and 2000 random ones.
    EXPECT_EQ(checked, 6001);
    // erfc(0) = 1 by definition; erfc(108) is about 10^-5068 (mpmath), below
    // the smallest denormal, 3,6E-4951.
    EXPECT_EQ(Erfc(0.0L), 1.0L);
    EXPECT_EQ(Erfc(108.0L), 0.0L);
    EXPECT_EQ(Erfc(1E4000L), 0.0L);
}

// The exponential distribution function switches from 1 - e^(-y) to the
// series exactly where the subtraction stops keeping every digit: from 10^-8
// up its error stays below half a unit of the twelfth digit (at most 2^-65
// and a little for y < 2^-10, below 2^-63 beyond); in the decade below, the
// subtraction shows wrong texts. The series is within 2 units of 2^-64 over
// its domain.
TEST(SpecialFunctions, ExponentialSwitchOver)
{
    EstablishFloatingPointSetting();
    test::SeparatorScope comma{','};
    std::mt19937_64 random(6);
    const auto oneMinusExp = [](extended y) {
        Real e(-y);
        mpfr_expm1(e.get(), e.get(), MPFR_RNDN);
        mpfr_neg(e.get(), e.get(), MPFR_RNDN);
        return e;
    };
    const auto errorOfSubtraction = [&](extended y) {
        Real d(1.0L - Exp(-y));
        mpfr_sub(d.get(), d.get(), oneMinusExp(y).get(), MPFR_RNDN);
        return std::fabs(mpfr_get_d(d.get(), MPFR_RNDN));
    };
    std::uniform_real_distribution<double> logAbove(std::log(1.00000001e-8), std::log(60.0));
    for (int i = 0; i < 20000; ++i) {
        const extended y = static_cast<extended>(std::exp(logAbove(random)));
        const double bound = y < 0x1p-10L ? 0x1.04p-65 : 0x1p-63;
        ASSERT_LT(errorOfSubtraction(y), bound) << "y = " << static_cast<double>(y);
        ASSERT_EQ(exact::CheckText(ReellAlsText(ExpoVertVerteilung(1.0L, y), 12, 11), oneMinusExp(y), 12),
                  "");
    }
    int wrongTexts = 0;
    std::uniform_real_distribution<double> logBelow(std::log(1e-9), std::log(1e-8));
    for (int i = 0; i < 2000; ++i) {
        const extended y = static_cast<extended>(std::exp(logBelow(random)));
        const Real e = oneMinusExp(y);
        if (!exact::CheckText(ReellAlsText(1.0L - Exp(-y), 12, 11), e, 12).empty()) ++wrongTexts;
        ASSERT_EQ(exact::CheckText(ReellAlsText(ExpoVertVerteilung(1.0L, y), 12, 11), e, 12), "");
    }
    EXPECT_GT(wrongTexts, 200);
    std::uniform_real_distribution<double> logSeries(std::log(1e-4000L > 0 ? 1e-300 : 0.0),
                                                     std::log(0x1p-20));
    for (int i = 0; i < 20000; ++i) {
        const extended y = static_cast<extended>(std::exp(logSeries(random)));
        ASSERT_LE(Units(OneMinusExpOfSmall(y), oneMinusExp(y)), 2.0) << "y = " << static_cast<double>(y);
    }
}

// Parameters outside their domain, through the run: one box per function
// with the value and the condition, the result 0, and the run goes on. The
// boxes' texts are the program's defined ones, as docs/accuracy.md gives them.
TEST(ParameterDomains, RefusedWithABoxAndZero)
{
    test::SeparatorScope comma{','};
    test::MeldungRecorder boxes;
    RunControl control;
    ReferenceFields fields({{"Edit_MuePoisson", "-2,5"},
                            {"Edit_p_GeoVert", "1,5"},
                            {"Edit_SigmNormalVert", "-0,5"},
                            {"Edit_LambdaExpoVert", "-3"}},
                           ExpoDistribution, control);
    RunCalculation(fields, DecimalSeparator());
    const std::vector<std::string> expected = {
        "mu=-2,5  (mu >= 0) nicht beachtet",       "mu=-2,5  (mu >= 0) nicht beachtet",
        "p=1,5  (0 <= p <= 1) nicht beachtet",     "p=1,5  (0 <= p <= 1) nicht beachtet",
        "sigma=-0,5  (sigma > 0) nicht beachtet",  "sigma=-0,5  (sigma > 0) nicht beachtet",
        "lambda=-3  (lambda >= 0) nicht beachtet", "lambda=-3  (lambda >= 0) nicht beachtet"};
    EXPECT_EQ(boxes.texts, expected);
    for (const Output o :
         {PoissonTerm, PoissonSum, GeoTerm, GeoSum, NormalDensity, NormalPhi, ExpoDensity, ExpoDistribution})
        EXPECT_EQ(fields.written[kField[o]], "0") << kField[o];
}

}  // namespace
}  // namespace kalmira
