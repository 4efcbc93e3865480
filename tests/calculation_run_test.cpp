// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/calculation_run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/thread_start.h"
#include "encoding/cp1252_literal.h"
#include "initial_results.h"
#include "numbertext/decimal_separator.h"
#include "run/error_box_text.h"
#include "run/fields.h"
#include "test_support.h"
#include "x87/errors.h"

namespace kalmira {
namespace {

// The window's fields as a map, with every write and message recorded in the
// order it happened.
class RecordingFields : public FieldTexts {
public:
    RecordingFields()
    {
        for (const auto& f : kParameterFields) texts[std::string(f.name)] = std::string(f.initialText);
        for (const auto& f : kResultFields) texts[std::string(f.name)] = "old";
    }
    std::string Text(Field field) const override { return texts.at(std::string(Facts(field).name)); }
    void SetText(Field field, const std::string& text) override
    {
        texts[std::string(Facts(field).name)] = text;
        events.push_back(std::string(Facts(field).name) + "=" + text);
    }
    std::map<std::string, std::string> texts;
    std::vector<std::string> events;
};

class CalculationRunTest : public testing::Test {
protected:
    // Runs and records the Meldung texts and the error box text as events.
    void Run()
    {
        ScopedMeldungSink sink(
            [this](const std::string& text) { fields.events.push_back("Meldung: " + text); });
        try {
            RunCalculation(fields, DecimalSeparator());
        } catch (const Exception& e) {
            fields.events.push_back("Fehler: " + ErrorBoxText(e.Message()));
        }
    }
    test::SeparatorScope comma{','};
    RecordingFields fields;
};

using test::kInitialResults;

std::vector<std::string> FirstResults(std::size_t count)
{
    return {kInitialResults.begin(), kInitialResults.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST_F(CalculationRunTest, InitialTextsFillAllFourteenFieldsInOrder)
{
    Run();
    EXPECT_EQ(fields.events, kInitialResults);
}

// The separator a run starts with holds to its end: a change of the
// process-wide separator in the middle (the desktop's locale changing while
// the run reads its fields) takes effect with the next run.
TEST_F(CalculationRunTest, TheSeparatorIsReadOnceAtTheStart)
{
    class ChangingFields : public RecordingFields {
    public:
        std::string Text(Field field) const override
        {
            if (field == Field::Edit_MuePoisson) SetDecimalSeparator('.');
            return RecordingFields::Text(field);
        }
    } changing;
    ScopedMeldungSink sink([](const std::string&) {});
    RunCalculation(changing, ',');
    EXPECT_EQ(changing.events, kInitialResults);
    EXPECT_EQ(DecimalSeparator(), '.');
}

// Without a single helper thread, or without even a thread of its own for a
// sum, the run gives the same results.
TEST_F(CalculationRunTest, RefusedThreadStartsChangeNoResult)
{
    for (const int allowed : {0, 1}) {
        ScopedThreadStartLimit limit(allowed);
        fields = RecordingFields();
        fields.texts["Edit_n_BinVert"] = "3000";
        fields.texts["Edit_k_BinVert"] = "1400";
        fields.texts["Edit_k_GeoVert"] = "200000";
        Run();
        ASSERT_EQ(fields.events.size(), kInitialResults.size()) << allowed;
        // n = 3000, p = 0,7, k = 1400: computed with Python's fractions (and
        // again with mpmath at 80 digits at the extended p). 1 - 0,97^200000
        // is 1 to far more than 12 digits.
        EXPECT_EQ(fields.events[3], "Edit_BinFnpkErg=1,23556335046E-155") << allowed;
        EXPECT_EQ(fields.events[9], "Edit_GeoFpkErg=1") << allowed;
        EXPECT_EQ(std::vector<std::string>(fields.events.begin() + 4, fields.events.begin() + 8),
                  std::vector<std::string>(kInitialResults.begin() + 4, kInitialResults.begin() + 8));
    }
}

// "$14" is 1 * 16 + 4 = 20, the initial n.
TEST_F(CalculationRunTest, HexadecimalCountIsReadAsTwenty)
{
    fields.texts["Edit_n_BinVert"] = "$14";
    Run();
    EXPECT_EQ(fields.events, kInitialResults);
}

struct StopCase {
    const char* name;
    std::map<std::string, std::string> texts;
    std::size_t writtenBefore;  // how many of the initial results are written first
    std::string error;
};

// The error texts are the program's defined messages with the error box's
// closing period. How many results come first follows the run's defined
// order: each group's fields are read before its first result, the mean and
// the deviation are both computed before either is written (so a p that
// faults the deviation leaves none), sigma = 0 faults the eleventh result.
TEST_F(CalculationRunTest, StopsAtTheFirstErrorAndKeepsEarlierWrites)
{
    const StopCase cases[] = {
        {"empty k", {{"Edit_k_BinVert", ""}}, 0, "Fehler: '' ist kein gültiger Integerwert."_cp1252},
        {"p above 1", {{"Edit_p_BinVert", "1,5"}}, 0, "Fehler: Ungültige Gleitkommaoperation."_cp1252},
        {"point in p",
         {{"Edit_p_BinVert", "0.7"}},
         0,
         "Fehler: '0.7' ist kein gültiger Gleitkommawert."_cp1252},
        {"huge p overflows n*p", {{"Edit_p_BinVert", "1e4931"}}, 0, "Fehler: Gleitkommaüberlauf."_cp1252},
        {"bad hypergeometric n",
         {{"Edit_nHyp", "5 "}},
         4,
         "Fehler: '5 ' ist kein gültiger Integerwert."_cp1252},
        {"text is data",
         {{"Edit_kPoisson", "%s%n"}},
         6,
         "Fehler: '%s%n' ist kein gültiger Integerwert."_cp1252},
        {"sigma 0", {{"Edit_SigmNormalVert", "0"}}, 10, "Fehler: Gleitkommadivision durch Null."},
        {"sigma 0 at x = mu",
         {{"Edit_SigmNormalVert", "0"}, {"Edit_xNormalVert", "0,7"}},
         10,
         "Fehler: Ungültige Gleitkommaoperation."_cp1252},
        {"bad exponential x",
         {{"Edit_xExpoVert", "x"}},
         12,
         "Fehler: 'x' ist kein gültiger Gleitkommawert."_cp1252},
    };
    for (const auto& c : cases) {
        fields = RecordingFields();
        for (const auto& [field, text] : c.texts) fields.texts[field] = text;
        Run();
        std::vector<std::string> expected = FirstResults(c.writtenBefore);
        expected.push_back(c.error);
        EXPECT_EQ(fields.events, expected) << c.name;
        // Fields after the stop keep their old texts.
        for (std::size_t i = c.writtenBefore; i < kResultFields.size(); ++i)
            EXPECT_EQ(fields.texts[std::string(kResultFields[i].name)], "old") << c.name;
    }
}

TEST_F(CalculationRunTest, RefusedHypergeometricTermsShowBoxesAndTheRunGoesOn)
{
    fields.texts["Edit_kHyp"] = "31";
    Run();
    const std::string box =
        "Meldung: M=30  N=50  n=5  k=31#13(M >= k) und (NGr - M >= n - k) und (NGr >= n) nicht beachtet";
    std::vector<std::string> expected = FirstResults(4);
    expected.push_back(box);
    expected.push_back("Edit_HypergeoErg=0");
    expected.push_back(box);
    // Terms 6 .. 30 pass the check but lie above n, where the coefficient
    // C(NGr - M, n - k) is 0: the sum is that of the whole support, 1.
    expected.push_back("Edit_HypoFMNnkErg=1");
    expected.insert(expected.end(), kInitialResults.begin() + 6, kInitialResults.end());
    EXPECT_EQ(fields.events, expected);
}

// e^-2,5 2,5^8 / 8! and the sum of the terms up to 8, by Python's fractions
// and decimal at 60 digits (checked again with mpmath at 80).
TEST_F(CalculationRunTest, PoissonMeanIsReal)
{
    fields.texts["Edit_MuePoisson"] = "2,5";
    Run();
    ASSERT_EQ(fields.events.size(), 14u);
    EXPECT_EQ(fields.events[6], "Edit_PoissonErg=0,00310644265674");
    EXPECT_EQ(fields.events[7], "Edit_PoissFmuekErg=0,998859747167");
}

// n p = 1E-9 with two exponent digits; sqrt(1E-9 (1 - 1E-9)) = 3,16227764E-5
// (mpmath) to 8 digits with three.
TEST_F(CalculationRunTest, MeanAndDeviationPadTheirExponents)
{
    fields.texts["Edit_n_BinVert"] = "1";
    fields.texts["Edit_p_BinVert"] = "1e-9";
    fields.texts["Edit_k_BinVert"] = "0";
    Run();
    ASSERT_GE(fields.events.size(), 2u);
    EXPECT_EQ(fields.events[0], "Edit_mue_BinVert=1E-09");
    EXPECT_EQ(fields.events[1], "Edit_sigma_BinVert=3,1622777E-005");
}

TEST_F(CalculationRunTest, PointLocaleRefusesTheInitialRealTexts)
{
    test::SeparatorScope point('.');
    Run();
    EXPECT_EQ(fields.events,
              std::vector<std::string>{"Fehler: '0,7' ist kein gültiger Gleitkommawert."_cp1252});
}

// The defined rule (run/error_box_text.h) by hand: a period after a text
// whose last byte comes after "." in Windows-1252 (letters, digits, ":",
// umlauts); none after ".", " ", "'", ")", "!", "," or "-", nor after nothing.
TEST(ErrorBoxText, PeriodRule)
{
    EXPECT_EQ(ErrorBoxText("Gleitkommadivision durch Null"), "Gleitkommadivision durch Null.");
    EXPECT_EQ(ErrorBoxText("Ende 9"), "Ende 9.");
    EXPECT_EQ(ErrorBoxText("Doppelpunkt:"), "Doppelpunkt:.");
    EXPECT_EQ(ErrorBoxText("grüü"_cp1252), "grüü."_cp1252);
    for (const std::string ends : {".", " ", "'", ")", "!", ",", "-"})
        EXPECT_EQ(ErrorBoxText("Text" + ends), "Text" + ends) << ends;
    EXPECT_EQ(ErrorBoxText(""), "");
}

}  // namespace
}  // namespace kalmira
