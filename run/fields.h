// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fields of the window, one table for everything that knows them: the
// calculation run, the window and kalmira-calc. 16 parameter fields in the
// order the run reads them, then 14 read-out fields in the order it writes
// them; and the interface through which the run reads and writes their texts.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kalmira {

// Every field, by its object name.
enum class Field {
    // Parameters, in reading order.
    Edit_n_BinVert,
    Edit_p_BinVert,
    Edit_k_BinVert,
    Edit_M_Hyp,
    Edit_NGross_Hyp,
    Edit_nHyp,
    Edit_kHyp,
    Edit_MuePoisson,
    Edit_kPoisson,
    Edit_p_GeoVert,
    Edit_k_GeoVert,
    Edit_xNormalVert,
    Edit_MueNormalVert,
    Edit_SigmNormalVert,
    Edit_LambdaExpoVert,
    Edit_xExpoVert,
    // Read-outs, in writing order.
    Edit_mue_BinVert,
    Edit_sigma_BinVert,
    Edit_BinBnpkErg,
    Edit_BinFnpkErg,
    Edit_HypergeoErg,
    Edit_HypoFMNnkErg,
    Edit_PoissonErg,
    Edit_PoissFmuekErg,
    Edit_GeometrErg,
    Edit_GeoFpkErg,
    Edit_NormalvertErg,
    Edit_PhiNormalVErg,
    Edit_ExponentialErg,
    Edit_ExpoFxLambdaErg,
};

inline constexpr std::size_t kFieldCount = 30;
inline constexpr std::size_t kParameterCount = 16;

// What a parameter field accepts (its key filter and its check follow from
// it); read-out fields are written by the run only.
enum class FieldKind { Ganzzahl, ReellPositiv, ReellMitVorzeichen, ReadOut };

// The distribution a field belongs to, one group box each.
enum class FieldGroup { Binomial, Hypergeometric, Poisson, Geometric, Normal, Exponential };

struct FieldFacts {
    Field field;
    std::string_view name;
    FieldKind kind;
    FieldGroup group;
    std::string_view initialText;  // with a comma, as the window starts; empty for read-outs
    // A read-out's text is ReellAlsText(value, precision, exponentDigits).
    int precision = 0;
    int exponentDigits = 0;
};

inline constexpr std::array<FieldFacts, kFieldCount> kFields = {{
    {Field::Edit_n_BinVert, "Edit_n_BinVert", FieldKind::Ganzzahl, FieldGroup::Binomial, "20"},
    {Field::Edit_p_BinVert, "Edit_p_BinVert", FieldKind::ReellPositiv, FieldGroup::Binomial, "0,7"},
    {Field::Edit_k_BinVert, "Edit_k_BinVert", FieldKind::Ganzzahl, FieldGroup::Binomial, "8"},
    {Field::Edit_M_Hyp, "Edit_M_Hyp", FieldKind::Ganzzahl, FieldGroup::Hypergeometric, "30"},
    {Field::Edit_NGross_Hyp, "Edit_NGross_Hyp", FieldKind::Ganzzahl, FieldGroup::Hypergeometric, "50"},
    {Field::Edit_nHyp, "Edit_nHyp", FieldKind::Ganzzahl, FieldGroup::Hypergeometric, "5"},
    {Field::Edit_kHyp, "Edit_kHyp", FieldKind::Ganzzahl, FieldGroup::Hypergeometric, "3"},
    {Field::Edit_MuePoisson, "Edit_MuePoisson", FieldKind::ReellPositiv, FieldGroup::Poisson, "4"},
    {Field::Edit_kPoisson, "Edit_kPoisson", FieldKind::Ganzzahl, FieldGroup::Poisson, "8"},
    {Field::Edit_p_GeoVert, "Edit_p_GeoVert", FieldKind::ReellPositiv, FieldGroup::Geometric, "0,03"},
    {Field::Edit_k_GeoVert, "Edit_k_GeoVert", FieldKind::Ganzzahl, FieldGroup::Geometric, "35"},
    {Field::Edit_xNormalVert, "Edit_xNormalVert", FieldKind::ReellMitVorzeichen, FieldGroup::Normal, "1,5"},
    {Field::Edit_MueNormalVert, "Edit_MueNormalVert", FieldKind::ReellMitVorzeichen, FieldGroup::Normal,
     "0,7"},
    {Field::Edit_SigmNormalVert, "Edit_SigmNormalVert", FieldKind::ReellPositiv, FieldGroup::Normal, "2,5"},
    {Field::Edit_LambdaExpoVert, "Edit_LambdaExpoVert", FieldKind::ReellPositiv, FieldGroup::Exponential,
     "0,02"},
    {Field::Edit_xExpoVert, "Edit_xExpoVert", FieldKind::ReellPositiv, FieldGroup::Exponential, "20"},
    // Mean and deviation are short; every probability has 12 digits.
    {Field::Edit_mue_BinVert, "Edit_mue_BinVert", FieldKind::ReadOut, FieldGroup::Binomial, "", 8, 2},
    {Field::Edit_sigma_BinVert, "Edit_sigma_BinVert", FieldKind::ReadOut, FieldGroup::Binomial, "", 8, 3},
    {Field::Edit_BinBnpkErg, "Edit_BinBnpkErg", FieldKind::ReadOut, FieldGroup::Binomial, "", 12, 11},
    {Field::Edit_BinFnpkErg, "Edit_BinFnpkErg", FieldKind::ReadOut, FieldGroup::Binomial, "", 12, 11},
    {Field::Edit_HypergeoErg, "Edit_HypergeoErg", FieldKind::ReadOut, FieldGroup::Hypergeometric, "", 12, 11},
    {Field::Edit_HypoFMNnkErg, "Edit_HypoFMNnkErg", FieldKind::ReadOut, FieldGroup::Hypergeometric, "", 12,
     11},
    {Field::Edit_PoissonErg, "Edit_PoissonErg", FieldKind::ReadOut, FieldGroup::Poisson, "", 12, 11},
    {Field::Edit_PoissFmuekErg, "Edit_PoissFmuekErg", FieldKind::ReadOut, FieldGroup::Poisson, "", 12, 11},
    {Field::Edit_GeometrErg, "Edit_GeometrErg", FieldKind::ReadOut, FieldGroup::Geometric, "", 12, 11},
    {Field::Edit_GeoFpkErg, "Edit_GeoFpkErg", FieldKind::ReadOut, FieldGroup::Geometric, "", 12, 11},
    {Field::Edit_NormalvertErg, "Edit_NormalvertErg", FieldKind::ReadOut, FieldGroup::Normal, "", 12, 11},
    {Field::Edit_PhiNormalVErg, "Edit_PhiNormalVErg", FieldKind::ReadOut, FieldGroup::Normal, "", 12, 11},
    {Field::Edit_ExponentialErg, "Edit_ExponentialErg", FieldKind::ReadOut, FieldGroup::Exponential, "", 12,
     11},
    {Field::Edit_ExpoFxLambdaErg, "Edit_ExpoFxLambdaErg", FieldKind::ReadOut, FieldGroup::Exponential, "", 12,
     11},
}};

// The facts of one field.
constexpr const FieldFacts& Facts(Field field)
{
    return kFields[static_cast<std::size_t>(field)];
}

// The parameter fields in reading order, the read-outs in writing order.
inline constexpr std::span<const FieldFacts> kParameterFields{kFields.data(), kParameterCount};
inline constexpr std::span<const FieldFacts> kResultFields{kFields.data() + kParameterCount,
                                                           kFieldCount - kParameterCount};

// A read-out's place in the writing order (what the run's progress counts).
constexpr int ResultIndex(Field field)
{
    return static_cast<int>(field) - static_cast<int>(kParameterCount);
}

// The distribution's German name, as its group box's caption says it and a
// screen reader names the group ("Binomialverteilung", "Hypergeometrische
// Verteilung", ...).
std::string_view DistributionName(FieldGroup group);

// The parameter field of that object name, for command lines read once
// before a run; nothing for read-outs and unknown names.
std::optional<Field> ParameterFieldNamed(std::string_view name);

// Reading and replacing the whole text of a field. Texts are Windows-1252.
class FieldTexts {
public:
    virtual ~FieldTexts() = default;
    virtual std::string Text(Field field) const = 0;
    virtual void SetText(Field field, const std::string& text) = 0;
};

}  // namespace kalmira
