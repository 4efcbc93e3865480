// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/main_form.h"

#include <array>

namespace kalmira {

namespace {

constexpr Font kGroupFont{"Arial", 15, FontStyle::Bold};
constexpr Font kSymbolFont{"Symbol", 16, FontStyle::Bold};
constexpr Font kBigSymbolFont{"Symbol", 19, FontStyle::Bold};
constexpr Font kSquareFont{"Arial", 16, FontStyle::Bold};

constexpr std::string_view kOuterBox = "GroupBox_Verteilungen";

// The box each distribution's fields sit in.
constexpr std::string_view GroupBoxOf(FieldGroup group)
{
    switch (group) {
        case FieldGroup::Binomial:
            return "GroupBoxBinVert";
        case FieldGroup::Hypergeometric:
            return "GroupBoxHyperGeo";
        case FieldGroup::Poisson:
            return "GroupBoxPoissonVert";
        case FieldGroup::Geometric:
            return "GroupBoxGeometrischeV";
        case FieldGroup::Normal:
            return "GroupBoxNormalVert";
        case FieldGroup::Exponential:
            break;
    }
    return "GroupBoxExponentialVert";
}

// What a screen reader says for a field: the caption beside it as it would
// be read aloud, the group, and for a read-out that it is a result.
constexpr std::string_view AccessibleNameOf(Field field)
{
    switch (field) {
        case Field::Edit_n_BinVert:
            return "n, Binomialverteilung";
        case Field::Edit_p_BinVert:
            return "p, Binomialverteilung";
        case Field::Edit_k_BinVert:
            return "k, Binomialverteilung";
        case Field::Edit_mue_BinVert:
            return "Erwartungswert μ, Binomialverteilung, Ergebnis";
        case Field::Edit_sigma_BinVert:
            return "Standardabweichung σ, Binomialverteilung, Ergebnis";
        case Field::Edit_BinBnpkErg:
            return "P(X = k), Binomialverteilung, Ergebnis";
        case Field::Edit_BinFnpkErg:
            return "P(X ≤ k), Binomialverteilung, Ergebnis";
        case Field::Edit_NGross_Hyp:
            return "N, Hypergeometrische Verteilung";
        case Field::Edit_M_Hyp:
            return "M, Hypergeometrische Verteilung";
        case Field::Edit_nHyp:
            return "n, Hypergeometrische Verteilung";
        case Field::Edit_kHyp:
            return "k, Hypergeometrische Verteilung";
        case Field::Edit_HypergeoErg:
            return "P(X = k), Hypergeometrische Verteilung, Ergebnis";
        case Field::Edit_HypoFMNnkErg:
            return "P(X ≤ k), Hypergeometrische Verteilung, Ergebnis";
        case Field::Edit_MuePoisson:
            return "λ, Poissonverteilung";
        case Field::Edit_kPoisson:
            return "k, Poissonverteilung";
        case Field::Edit_PoissonErg:
            return "P(X = k), Poissonverteilung, Ergebnis";
        case Field::Edit_PoissFmuekErg:
            return "P(X ≤ k), Poissonverteilung, Ergebnis";
        case Field::Edit_p_GeoVert:
            return "p, Geometrische Verteilung";
        case Field::Edit_k_GeoVert:
            return "k, Geometrische Verteilung";
        case Field::Edit_GeometrErg:
            return "P(X = k), Geometrische Verteilung, Ergebnis";
        case Field::Edit_GeoFpkErg:
            return "P(X ≤ k), Geometrische Verteilung, Ergebnis";
        case Field::Edit_xNormalVert:
            return "x, Normalverteilung";
        case Field::Edit_MueNormalVert:
            return "μ, Normalverteilung";
        case Field::Edit_SigmNormalVert:
            return "σ, Normalverteilung";
        case Field::Edit_NormalvertErg:
            return "Dichte φ(x), Normalverteilung, Ergebnis";
        case Field::Edit_PhiNormalVErg:
            return "Φ(x) = P(X ≤ x), Normalverteilung, Ergebnis";
        case Field::Edit_LambdaExpoVert:
            return "λ, Exponentialverteilung";
        case Field::Edit_xExpoVert:
            return "x, Exponentialverteilung";
        case Field::Edit_ExponentialErg:
            return "Dichte f(x), Exponentialverteilung, Ergebnis";
        case Field::Edit_ExpoFxLambdaErg:
            return "P(X ≤ x), Exponentialverteilung, Ergebnis";
    }
    return {};
}

// A field's control: its name, box and initial text come from the field
// table, its colour from whether it is a parameter or a read-out.
constexpr Control EditOf(Field field, Geometry place)
{
    const FieldFacts& facts = Facts(field);
    const Colour colour = facts.kind == FieldKind::ReadOut ? Colour::clCream : Colour::clWindow;
    return {ControlKind::Edit,
            facts.name,
            GroupBoxOf(facts.group),
            place,
            facts.initialText,
            kGroupFont,
            colour,
            field,
            false,
            AccessibleNameOf(field)};
}

// A group box or button with the name a screen reader says for it.
constexpr Control Named(Control control, std::string_view accessibleName)
{
    control.accessibleName = accessibleName;
    return control;
}

constexpr Control ReadOnly(Control edit)
{
    edit.readOnly = true;
    return edit;
}

constexpr auto kControls = std::to_array<Control>({
    // The outer box is the one with the light blue everything inside it
    // shows.
    Named({ControlKind::GroupBox,
           kOuterBox,
           "",
           {4, 5, 885, 724},
           "  Verteilungen  ",
           {"Arial", 19, FontStyle::Bold},
           Colour::GroupColour},
          "Verteilungen"),
    // Spoken as the word, not letter by letter as its spaced caption would be.
    Named({ControlKind::Button,
           "Btn_Berechne_Verteilungen",
           kOuterBox,
           {744, 624, 121, 65},
           "S t a r t",
           {"MS Serif", 20, FontStyle::Bold}},
          "Start"),
    Named({ControlKind::GroupBox,
           "GroupBoxBinVert",
           kOuterBox,
           {16, 30, 841, 105},
           "  BinomialVerteilung  ",
           kGroupFont},
          "Binomialverteilung"),
    Named({ControlKind::GroupBox,
           "GroupBoxHyperGeo",
           kOuterBox,
           {16, 145, 841, 105},
           "  Hypergeometrische Verteilung  ",
           kGroupFont},
          "Hypergeometrische Verteilung"),
    Named({ControlKind::GroupBox,
           "GroupBoxPoissonVert",
           kOuterBox,
           {16, 260, 841, 105},
           "  PoissonVerteilung  ",
           kGroupFont},
          "Poissonverteilung"),
    Named({ControlKind::GroupBox,
           "GroupBoxGeometrischeV",
           kOuterBox,
           {16, 375, 841, 105},
           "  Geometrische Verteilung  ",
           kGroupFont},
          "Geometrische Verteilung"),
    Named({ControlKind::GroupBox,
           "GroupBoxNormalVert",
           kOuterBox,
           {16, 490, 841, 105},
           "  NormalVerteilung  ",
           kGroupFont},
          "Normalverteilung"),
    Named({ControlKind::GroupBox,
           "GroupBoxExponentialVert",
           kOuterBox,
           {16, 605, 681, 105},
           "  ExponentialVerteilung  ",
           kGroupFont},
          "Exponentialverteilung"),

    // Binomial.
    {ControlKind::Panel, "PanelnBinV", "GroupBoxBinVert", {25, 24, 27, 25}, "n =", kGroupFont},
    EditOf(Field::Edit_n_BinVert, {58, 24, 49, 26}),
    {ControlKind::Panel, "PanelpBinVert", "GroupBoxBinVert", {121, 24, 27, 25}, "p =", kGroupFont},
    EditOf(Field::Edit_p_BinVert, {152, 24, 57, 26}),
    {ControlKind::Panel, "PanelkBinVert", "GroupBoxBinVert", {233, 24, 27, 25}, "k =", kGroupFont},
    EditOf(Field::Edit_k_BinVert, {264, 24, 49, 26}),
    {ControlKind::Label, "LabelMueBinV", "GroupBoxBinVert", {376, 26, 25, 20}, "m =", kSymbolFont},
    EditOf(Field::Edit_mue_BinVert, {408, 24, 105, 26}),
    {ControlKind::Label, "LabelSigmBinV", "GroupBoxBinVert", {528, 26, 26, 20}, "s =", kSymbolFont},
    EditOf(Field::Edit_sigma_BinVert, {558, 24, 105, 26}),
    {ControlKind::Panel, "PanelBinVertErg", "GroupBoxBinVert", {16, 65, 73, 25}, "B(n;p;k) =", kGroupFont},
    ReadOnly(EditOf(Field::Edit_BinBnpkErg, {88, 65, 185, 26})),
    {ControlKind::Panel, "PanelBinSummeErg", "GroupBoxBinVert", {328, 65, 73, 25}, "P(X<=k) =", kGroupFont},
    ReadOnly(EditOf(Field::Edit_BinFnpkErg, {408, 65, 185, 26})),

    // Hypergeometric.
    {ControlKind::Label, "LabelNHyper", "GroupBoxHyperGeo", {21, 28, 24, 18}, "N =", kGroupFont},
    EditOf(Field::Edit_NGross_Hyp, {48, 24, 49, 26}),
    {ControlKind::Label, "LabelMHyper", "GroupBoxHyperGeo", {124, 28, 22, 18}, "M=", kGroupFont},
    EditOf(Field::Edit_M_Hyp, {152, 24, 49, 26}),
    {ControlKind::Label, "LabelnHyp", "GroupBoxHyperGeo", {240, 28, 45, 18}, "nHyp=", kGroupFont},
    EditOf(Field::Edit_nHyp, {288, 24, 49, 26}),
    {ControlKind::Label, "LabelkHyp", "GroupBoxHyperGeo", {383, 28, 44, 18}, "kHyp=", kGroupFont},
    EditOf(Field::Edit_kHyp, {433, 24, 49, 26}),
    {ControlKind::Label,
     "LabelHypergeoVertErg",
     "GroupBoxHyperGeo",
     {16, 68, 79, 18},
     "Phypgeo = ",
     kGroupFont},
    EditOf(Field::Edit_HypergeoErg, {104, 65, 185, 26}),
    {ControlKind::Panel, "Panel2", "GroupBoxHyperGeo", {328, 65, 73, 25}, "P(X<=k) =", kGroupFont},
    EditOf(Field::Edit_HypoFMNnkErg, {416, 65, 185, 26}),

    // Poisson: λ = [field] k = [field] μ = λ σ² = λ.
    {ControlKind::Label, "LabelLambdaPoisson", "GroupBoxPoissonVert", {44, 26, 25, 20}, "l =", kSymbolFont},
    EditOf(Field::Edit_MuePoisson, {80, 24, 49, 26}),
    {ControlKind::Panel, "Panel1", "GroupBoxPoissonVert", {233, 24, 27, 25}, "k =", kGroupFont},
    EditOf(Field::Edit_kPoisson, {264, 24, 49, 26}),
    {ControlKind::Label, "Label1", "GroupBoxPoissonVert", {376, 26, 50, 20}, " m = l ", kSymbolFont},
    {ControlKind::Label, "Label4", "GroupBoxPoissonVert", {404, 26, 5, 20}, "", kSymbolFont},
    {ControlKind::Label, "Label5", "GroupBoxPoissonVert", {552, 26, 16, 20}, "s ", kSymbolFont},
    {ControlKind::Panel, "Panel7", "GroupBoxPoissonVert", {566, 24, 30, 25}, "² = ", kSquareFont},
    {ControlKind::Label, "Label6", "GroupBoxPoissonVert", {596, 26, 15, 20}, "l ", kSymbolFont},
    {ControlKind::Label,
     "LabelPoissonVertErg",
     "GroupBoxPoissonVert",
     {32, 68, 65, 18},
     "Ppoiss = ",
     kGroupFont},
    EditOf(Field::Edit_PoissonErg, {104, 65, 185, 26}),
    {ControlKind::Panel, "Panel3", "GroupBoxPoissonVert", {328, 65, 73, 25}, "P(X<=k) =", kGroupFont},
    EditOf(Field::Edit_PoissFmuekErg, {416, 65, 185, 26}),

    // Geometric.
    {ControlKind::Panel, "PanelpGeoVert", "GroupBoxGeometrischeV", {121, 24, 27, 25}, "p =", kGroupFont},
    EditOf(Field::Edit_p_GeoVert, {152, 24, 57, 26}),
    {ControlKind::Panel, "PanelkGeoVert", "GroupBoxGeometrischeV", {233, 24, 27, 25}, "k =", kGroupFont},
    EditOf(Field::Edit_k_GeoVert, {264, 24, 49, 26}),
    {ControlKind::Label, "LabelGeomVertErg", "GroupBoxGeometrischeV", {24, 68, 50, 18}, "Pgeo =", kGroupFont},
    EditOf(Field::Edit_GeometrErg, {104, 65, 185, 26}),
    {ControlKind::Panel, "Panel4", "GroupBoxGeometrischeV", {328, 65, 73, 25}, "P(X<=k) =", kGroupFont},
    EditOf(Field::Edit_GeoFpkErg, {416, 65, 185, 26}),

    // Normal: φ(x) = [field] Φ(x) = P(X<=x) = [field].
    {ControlKind::Label, "LabelNormalVertErg", "GroupBoxNormalVert", {8, 28, 25, 18}, "x = ", kGroupFont},
    EditOf(Field::Edit_xNormalVert, {58, 24, 63, 26}),
    {ControlKind::Label, "LabelMueNormalV", "GroupBoxNormalVert", {144, 26, 25, 20}, "m =", kSymbolFont},
    EditOf(Field::Edit_MueNormalVert, {176, 24, 57, 26}),
    {ControlKind::Label, "LabelSigmNormalV", "GroupBoxNormalVert", {264, 26, 26, 20}, "s =", kSymbolFont},
    EditOf(Field::Edit_SigmNormalVert, {296, 24, 57, 26}),
    {ControlKind::Panel, "PanelkleinPhiNormalV", "GroupBoxNormalVert", {13, 60, 23, 25}, "j", kBigSymbolFont},
    {ControlKind::Label, "Label2", "GroupBoxNormalVert", {35, 68, 35, 18}, "(x) = ", kGroupFont},
    EditOf(Field::Edit_NormalvertErg, {70, 65, 185, 26}),
    {ControlKind::Panel, "PanelPhiNormalV", "GroupBoxNormalVert", {280, 64, 25, 26}, "F", kBigSymbolFont},
    {ControlKind::Panel, "Panel6", "GroupBoxNormalVert", {305, 65, 104, 25}, "(x) = P(X<=x) =", kGroupFont},
    EditOf(Field::Edit_PhiNormalVErg, {416, 65, 185, 26}),

    // Exponential.
    {ControlKind::Label, "LabellLambdaExp", "GroupBoxExponentialVert", {44, 26, 25, 20}, "l =", kSymbolFont},
    EditOf(Field::Edit_LambdaExpoVert, {82, 24, 49, 26}),
    {ControlKind::Panel, "PanelxExpVert", "GroupBoxExponentialVert", {177, 24, 27, 25}, "x =", kGroupFont},
    EditOf(Field::Edit_xExpoVert, {210, 24, 63, 26}),
    {ControlKind::Label,
     "Label1ExponentialVertErg",
     "GroupBoxExponentialVert",
     {40, 68, 53, 18},
     "Pexp = ",
     kGroupFont},
    EditOf(Field::Edit_ExponentialErg, {96, 65, 185, 26}),
    {ControlKind::Panel, "Panel5", "GroupBoxExponentialVert", {328, 65, 73, 25}, "P(X<=x) =", kGroupFont},
    EditOf(Field::Edit_ExpoFxLambdaErg, {400, 65, 185, 26}),
});

// Label4, the empty strip overlapping Label1, goes beneath it: with the free
// faces Label1's text runs wider, so the strip would fall on the lambda of
// " mu = lambda " and erase part of it. The others keep the order in which
// the window has always declared them.
constexpr auto kLabelsBottomUp = std::to_array<std::string_view>({
    "LabelMueBinV",
    "LabelSigmBinV",
    "LabelnHyp",
    "LabelkHyp",
    "LabelMHyper",
    "LabelNHyper",
    "LabelHypergeoVertErg",
    "LabelPoissonVertErg",
    "LabelGeomVertErg",
    "LabelNormalVertErg",
    "Label1ExponentialVertErg",
    "Label4",
    "Label1",
    "LabellLambdaExp",
    "LabelMueNormalV",
    "LabelSigmNormalV",
    "Label2",
    "LabelLambdaPoisson",
    "Label5",
    "Label6",
});

// A front end looks parents up among the controls made before: each parent
// must come first. Every field has exactly one control, and every label one
// place in the painting order.
constexpr bool ParentsComeFirst()
{
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].parent.empty()) continue;
        bool found = false;
        for (std::size_t j = 0; j < i; ++j)
            found = found ||
                    (kControls[j].name == kControls[i].parent && kControls[j].kind == ControlKind::GroupBox);
        if (!found) return false;
    }
    return true;
}
static_assert(ParentsComeFirst());

constexpr bool EveryFieldOnce()
{
    for (const FieldFacts& facts : kFields) {
        int controls = 0;
        for (const Control& control : kControls)
            if (control.field == facts.field) ++controls;
        if (controls != 1) return false;
    }
    return true;
}
static_assert(EveryFieldOnce());

constexpr bool EveryLabelOnceBottomUp()
{
    std::size_t labels = 0;
    for (const Control& control : kControls) {
        if (control.kind != ControlKind::Label) continue;
        ++labels;
        int listed = 0;
        for (std::string_view name : kLabelsBottomUp)
            if (name == control.name) ++listed;
        if (listed != 1) return false;
    }
    return labels == kLabelsBottomUp.size();
}
static_assert(EveryLabelOnceBottomUp());

constexpr FormDescription kMainForm{
    {"Form1",
     "   Kalmira 2019   ",
     {"MS Sans Serif", 11, FontStyle::Regular},
     Colour::clWhite,
     889,
     729,
     366,
     135},
    kControls,
    kLabelsBottomUp,
};

}  // namespace

FieldHandlers HandlersFor(FieldKind kind)
{
    switch (kind) {
        case FieldKind::Ganzzahl:
            return {TasteGanzzahl, PruefeGanzFeld};
        case FieldKind::ReellPositiv:
            return {TasteReellPositiv, PruefeReellFeld};
        case FieldKind::ReellMitVorzeichen:
            return {TasteReellMitVorzeichen, PruefeReellFeld};
        case FieldKind::ReadOut:
            break;
    }
    return {nullptr, nullptr};
}

const FormDescription& MainForm()
{
    return kMainForm;
}

std::string CaptionAsShown(std::string_view caption, const Font& font)
{
    std::string shown;
    for (const char c : caption) {
        if (font.face != "Symbol") {
            shown += c;
            continue;
        }
        switch (c) {
            case 'm':
                shown += "μ";
                break;
            case 's':
                shown += "σ";
                break;
            case 'l':
                shown += "λ";
                break;
            case 'j':
                shown += "φ";  // the open form, as the Symbol face draws it
                break;
            case 'F':
                shown += "Φ";
                break;
            default:
                shown += c;
                break;
        }
    }
    return shown;
}

std::string SpokenNameOf(const Control& control)
{
    if (!control.accessibleName.empty()) return std::string(control.accessibleName);
    return CaptionAsShown(control.caption, control.font);
}

}  // namespace kalmira
