// SPDX-License-Identifier: GPL-3.0-or-later
// The tooltips of the parameter fields and the lines "Ergebnisse kopieren"
// copies.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "form/field_texts.h"

namespace kalmira {
namespace {

// Every field's text set by hand; read-outs in Windows-1252 as the run writes
// them (0xB5 is µ in a text the run never writes, only to see it converted).
class TextsByHand : public FieldTexts {
public:
    std::string Text(Field field) const override { return texts.at(field); }
    void SetText(Field field, const std::string& text) override { texts[field] = text; }
    std::map<Field, std::string> texts;
};

TEST(ToolTips, SayWhatTheFieldIsAndItsRange)
{
    // The first is the text users asked for; the others as the help page
    // explains the parameters.
    EXPECT_EQ(ToolTipOf(Field::Edit_n_BinVert), "n: Anzahl der Versuche, 0 bis 2147483647");
    EXPECT_EQ(ToolTipOf(Field::Edit_kHyp),
              "kHyp: Anzahl der markierten unter den gezogenen Kugeln, 0 bis nHyp");
    EXPECT_EQ(ToolTipOf(Field::Edit_k_GeoVert),
              "k: Nummer des Versuchs mit dem ersten Treffer, 1 bis 2147483647");
    EXPECT_EQ(ToolTipOf(Field::Edit_SigmNormalVert), "σ: Standardabweichung, größer als 0");
    for (const FieldFacts& facts : kFields) {
        const std::string tip = ToolTipOf(facts.field);
        if (facts.kind == FieldKind::ReadOut) {
            EXPECT_EQ(tip, "") << facts.name;
        } else {
            // "<name>: <meaning>, <range>"
            const std::string caption(FieldCaption(facts.field));
            EXPECT_EQ(tip.rfind(caption + ": ", 0), 0u) << facts.name << ": " << tip;
            EXPECT_NE(tip.find(", ", caption.size() + 2), std::string::npos) << facts.name << ": " << tip;
        }
    }
}

TEST(ResultLines, EveryParameterAndResultWithItsCaptionTabSeparated)
{
    TextsByHand fields;
    for (const FieldFacts& facts : kFields)
        fields.SetText(facts.field, facts.initialText.empty() ? "r" + std::string(facts.name)
                                                              : std::string(facts.initialText));
    fields.SetText(Field::Edit_BinBnpkErg, "3,8E-0003");
    fields.SetText(Field::Edit_PoissonErg, "\xB5");

    // Written out from the window: groups top to bottom, fields left to right
    // and row by row, as the captions beside them read.
    const std::vector<std::string> expected = {
        "Binomialverteilung",
        "n\t20",
        "p\t0,7",
        "k\t8",
        "Erwartungswert μ\trEdit_mue_BinVert",
        "Standardabweichung σ\trEdit_sigma_BinVert",
        "P(X = k)\t3,8E-0003",
        "P(X ≤ k)\trEdit_BinFnpkErg",
        "",
        "Hypergeometrische Verteilung",
        "N\t50",
        "M\t30",
        "nHyp\t5",
        "kHyp\t3",
        "P(X = k)\trEdit_HypergeoErg",
        "P(X ≤ k)\trEdit_HypoFMNnkErg",
        "",
        "Poissonverteilung",
        "λ\t4",
        "k\t8",
        "P(X = k)\tµ",
        "P(X ≤ k)\trEdit_PoissFmuekErg",
        "",
        "Geometrische Verteilung",
        "p\t0,03",
        "k\t35",
        "P(X = k)\trEdit_GeometrErg",
        "P(X ≤ k)\trEdit_GeoFpkErg",
        "",
        "Normalverteilung",
        "x\t1,5",
        "μ\t0,7",
        "σ\t2,5",
        "Dichte φ(x)\trEdit_NormalvertErg",
        "Φ(x) = P(X ≤ x)\trEdit_PhiNormalVErg",
        "",
        "Exponentialverteilung",
        "λ\t0,02",
        "x\t20",
        "Dichte f(x)\trEdit_ExponentialErg",
        "P(X ≤ x)\trEdit_ExpoFxLambdaErg",
    };
    EXPECT_EQ(ResultLines(fields), expected);
}

}  // namespace
}  // namespace kalmira
