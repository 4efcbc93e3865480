// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/field_texts.h"

#include <array>

#include "encoding/codepage.h"

namespace kalmira {

namespace {

struct FieldText {
    Field field;
    std::string_view caption;
    std::string_view meaning;  // parameters only
    std::string_view range;    // parameters only
};

// The fields in the order the window shows them, group by group: parameters
// left to right, then the results. The ranges are where the distribution is
// defined (the window computes outside them too, as it always has); the
// Poisson bound is where "Tabelle und Diagramm" stops.
constexpr std::array<FieldText, kFieldCount> kFieldTexts = {{
    {Field::Edit_n_BinVert, "n", "Anzahl der Versuche", "0 bis 2147483647"},
    {Field::Edit_p_BinVert, "p", "Trefferwahrscheinlichkeit eines Versuchs", "0 bis 1"},
    {Field::Edit_k_BinVert, "k", "Anzahl der Treffer", "0 bis n"},
    {Field::Edit_mue_BinVert, "Erwartungswert μ", {}, {}},
    {Field::Edit_sigma_BinVert, "Standardabweichung σ", {}, {}},
    {Field::Edit_BinBnpkErg, "P(X = k)", {}, {}},
    {Field::Edit_BinFnpkErg, "P(X ≤ k)", {}, {}},
    {Field::Edit_NGross_Hyp, "N", "Anzahl aller Kugeln in der Urne", "0 bis 2147483647"},
    {Field::Edit_M_Hyp, "M", "Anzahl der markierten Kugeln in der Urne", "0 bis N"},
    {Field::Edit_nHyp, "nHyp", "Anzahl der gezogenen Kugeln (ohne Zurücklegen)", "0 bis N"},
    {Field::Edit_kHyp, "kHyp", "Anzahl der markierten unter den gezogenen Kugeln", "0 bis nHyp"},
    {Field::Edit_HypergeoErg, "P(X = k)", {}, {}},
    {Field::Edit_HypoFMNnkErg, "P(X ≤ k)", {}, {}},
    {Field::Edit_MuePoisson, "λ", "Erwartungswert (mittlere Anzahl der Ereignisse)", "0 bis 1000000000"},
    {Field::Edit_kPoisson, "k", "Anzahl der Ereignisse", "0 bis 2147483647"},
    {Field::Edit_PoissonErg, "P(X = k)", {}, {}},
    {Field::Edit_PoissFmuekErg, "P(X ≤ k)", {}, {}},
    {Field::Edit_p_GeoVert, "p", "Trefferwahrscheinlichkeit eines Versuchs", "größer als 0 bis 1"},
    {Field::Edit_k_GeoVert, "k", "Nummer des Versuchs mit dem ersten Treffer", "1 bis 2147483647"},
    {Field::Edit_GeometrErg, "P(X = k)", {}, {}},
    {Field::Edit_GeoFpkErg, "P(X ≤ k)", {}, {}},
    {Field::Edit_xNormalVert, "x", "Stelle, an der Dichte und Verteilungsfunktion berechnet werden",
     "jede reelle Zahl"},
    {Field::Edit_MueNormalVert, "μ", "Erwartungswert", "jede reelle Zahl"},
    {Field::Edit_SigmNormalVert, "σ", "Standardabweichung", "größer als 0"},
    {Field::Edit_NormalvertErg, "Dichte φ(x)", {}, {}},
    {Field::Edit_PhiNormalVErg, "Φ(x) = P(X ≤ x)", {}, {}},
    {Field::Edit_LambdaExpoVert, "λ", "Rate (Kehrwert des Erwartungswerts)", "größer als 0"},
    {Field::Edit_xExpoVert, "x", "Stelle (Wartezeit)", "0 oder größer"},
    {Field::Edit_ExponentialErg, "Dichte f(x)", {}, {}},
    {Field::Edit_ExpoFxLambdaErg, "P(X ≤ x)", {}, {}},
}};

const FieldText& TextOf(Field field)
{
    for (const FieldText& text : kFieldTexts)
        if (text.field == field) return text;
    return kFieldTexts.front();  // not reached: every field has a row
}

constexpr std::array<FieldGroup, 6> kGroupsInWindowOrder = {FieldGroup::Binomial, FieldGroup::Hypergeometric,
                                                            FieldGroup::Poisson,  FieldGroup::Geometric,
                                                            FieldGroup::Normal,   FieldGroup::Exponential};

}  // namespace

std::string_view FieldCaption(Field field)
{
    return TextOf(field).caption;
}

std::string ToolTipOf(Field field)
{
    const FieldText& text = TextOf(field);
    if (text.meaning.empty()) return {};
    return std::string(text.caption) + ": " + std::string(text.meaning) + ", " + std::string(text.range);
}

std::vector<std::string> ResultLines(const FieldTexts& fields)
{
    std::vector<std::string> lines;
    for (const FieldGroup group : kGroupsInWindowOrder) {
        if (!lines.empty()) lines.emplace_back();
        lines.emplace_back(DistributionName(group));
        for (const FieldText& text : kFieldTexts) {
            if (Facts(text.field).group != group) continue;
            lines.push_back(std::string(text.caption) + '\t' + Utf8FromCp1252(fields.Text(text.field)));
        }
    }
    return lines;
}

}  // namespace kalmira
