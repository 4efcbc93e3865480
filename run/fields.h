// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fields of the window as the calculation sees them: 16 parameter fields
// in the order the run reads them, 14 read-out fields in the order it writes
// them, and the interface through which it reads and writes their texts.

#include <array>
#include <string>
#include <string_view>

namespace kalmira {

enum class FieldKind { Ganzzahl, ReellPositiv, ReellMitVorzeichen };

struct ParameterField {
    std::string_view name;
    FieldKind kind;
    std::string_view initialText;  // with a comma, as the window starts
};

inline constexpr std::array<ParameterField, 16> kParameterFields = {{
    {"Edit_n_BinVert", FieldKind::Ganzzahl, "20"},
    {"Edit_p_BinVert", FieldKind::ReellPositiv, "0,7"},
    {"Edit_k_BinVert", FieldKind::Ganzzahl, "8"},
    {"Edit_M_Hyp", FieldKind::Ganzzahl, "30"},
    {"Edit_NGross_Hyp", FieldKind::Ganzzahl, "50"},
    {"Edit_nHyp", FieldKind::Ganzzahl, "5"},
    {"Edit_kHyp", FieldKind::Ganzzahl, "3"},
    {"Edit_MuePoisson", FieldKind::ReellPositiv, "4"},
    {"Edit_kPoisson", FieldKind::Ganzzahl, "8"},
    {"Edit_p_GeoVert", FieldKind::ReellPositiv, "0,03"},
    {"Edit_k_GeoVert", FieldKind::Ganzzahl, "35"},
    {"Edit_xNormalVert", FieldKind::ReellMitVorzeichen, "1,5"},
    {"Edit_MueNormalVert", FieldKind::ReellMitVorzeichen, "0,7"},
    {"Edit_SigmNormalVert", FieldKind::ReellPositiv, "2,5"},
    {"Edit_LambdaExpoVert", FieldKind::ReellPositiv, "0,02"},
    {"Edit_xExpoVert", FieldKind::ReellPositiv, "20"},
}};

inline constexpr std::array<std::string_view, 14> kResultFields = {
    "Edit_mue_BinVert",   "Edit_sigma_BinVert", "Edit_BinBnpkErg",    "Edit_BinFnpkErg",
    "Edit_HypergeoErg",   "Edit_HypoFMNnkErg",  "Edit_PoissonErg",    "Edit_PoissFmuekErg",
    "Edit_GeometrErg",    "Edit_GeoFpkErg",     "Edit_NormalvertErg", "Edit_PhiNormalVErg",
    "Edit_ExponentialErg", "Edit_ExpoFxLambdaErg"};

// The parameter field of that name, or nullptr.
const ParameterField* FindParameterField(std::string_view name);

// Reading and replacing the whole text of a field, by its name. Texts are
// Windows-1252.
class FieldTexts {
public:
    virtual ~FieldTexts() = default;
    virtual std::string Text(std::string_view field) const = 0;
    virtual void SetText(std::string_view field, const std::string& text) = 0;
};

}  // namespace kalmira
