// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's layout as its design gives it, written out once for the
// tests of both windows (Qt and Win32), apart from the form description they
// check: every control's name, kind, box, place, caption or initial text and
// font, and the tab chain. The numbers are copied by hand from the design's
// tables of the window, not from form/main_form.cpp, so a change of the form
// that the design does not make shows. What the layout's numbers must obey
// whatever they are (inside the parent, captions left of their fields, rows,
// the column of groups, the tab order in reading order) is checked apart, by
// window_geometry_rules.h.

#include <string>
#include <vector>

namespace kalmira::test {

// One control. face "Arial" at 15 pixels is the default of the controls
// inside a group.
struct ControlRow {
    const char* name;
    const char* kind;  // group, button, panel, label, param, readout, readonly
    const char* parent;
    int left, top, width, height;
    const char* text;  // UTF-8; captions in the Symbol face as that face encodes them ("m" shows mu)
    const char* face = "Arial";
    int pixels = 15;
};

inline const ControlRow kControls[] = {
    {"GroupBox_Verteilungen", "group", "", 4, 5, 885, 724, "  Verteilungen  ", "Arial", 19},
    {"Btn_Berechne_Verteilungen", "button", "GroupBox_Verteilungen", 744, 624, 121, 65, "S t a r t",
     "MS Serif", 20},
    {"GroupBoxBinVert", "group", "GroupBox_Verteilungen", 16, 30, 841, 105, "  BinomialVerteilung  "},
    {"GroupBoxHyperGeo", "group", "GroupBox_Verteilungen", 16, 145, 841, 105,
     "  Hypergeometrische Verteilung  "},
    {"GroupBoxPoissonVert", "group", "GroupBox_Verteilungen", 16, 260, 841, 105, "  PoissonVerteilung  "},
    {"GroupBoxGeometrischeV", "group", "GroupBox_Verteilungen", 16, 375, 841, 105,
     "  Geometrische Verteilung  "},
    {"GroupBoxNormalVert", "group", "GroupBox_Verteilungen", 16, 490, 841, 105, "  NormalVerteilung  "},
    {"GroupBoxExponentialVert", "group", "GroupBox_Verteilungen", 16, 605, 681, 105,
     "  ExponentialVerteilung  "},
    // Binomial
    {"PanelnBinV", "panel", "GroupBoxBinVert", 25, 24, 27, 25, "n ="},
    {"Edit_n_BinVert", "param", "GroupBoxBinVert", 58, 24, 49, 26, "20"},
    {"PanelpBinVert", "panel", "GroupBoxBinVert", 121, 24, 27, 25, "p ="},
    {"Edit_p_BinVert", "param", "GroupBoxBinVert", 152, 24, 57, 26, "0,7"},
    {"PanelkBinVert", "panel", "GroupBoxBinVert", 233, 24, 27, 25, "k ="},
    {"Edit_k_BinVert", "param", "GroupBoxBinVert", 264, 24, 49, 26, "8"},
    {"LabelMueBinV", "label", "GroupBoxBinVert", 376, 26, 25, 20, "m =", "Symbol", 16},
    {"Edit_mue_BinVert", "readout", "GroupBoxBinVert", 408, 24, 105, 26, ""},
    {"LabelSigmBinV", "label", "GroupBoxBinVert", 528, 26, 26, 20, "s =", "Symbol", 16},
    {"Edit_sigma_BinVert", "readout", "GroupBoxBinVert", 558, 24, 105, 26, ""},
    {"PanelBinVertErg", "panel", "GroupBoxBinVert", 16, 65, 73, 25, "B(n;p;k) ="},
    {"Edit_BinBnpkErg", "readonly", "GroupBoxBinVert", 88, 65, 185, 26, ""},
    {"PanelBinSummeErg", "panel", "GroupBoxBinVert", 328, 65, 73, 25, "P(X<=k) ="},
    {"Edit_BinFnpkErg", "readonly", "GroupBoxBinVert", 408, 65, 185, 26, ""},
    // Hypergeometric
    {"LabelNHyper", "label", "GroupBoxHyperGeo", 21, 28, 24, 18, "N ="},
    {"Edit_NGross_Hyp", "param", "GroupBoxHyperGeo", 48, 24, 49, 26, "50"},
    {"LabelMHyper", "label", "GroupBoxHyperGeo", 124, 28, 22, 18, "M="},
    {"Edit_M_Hyp", "param", "GroupBoxHyperGeo", 152, 24, 49, 26, "30"},
    {"LabelnHyp", "label", "GroupBoxHyperGeo", 240, 28, 45, 18, "nHyp="},
    {"Edit_nHyp", "param", "GroupBoxHyperGeo", 288, 24, 49, 26, "5"},
    {"LabelkHyp", "label", "GroupBoxHyperGeo", 383, 28, 44, 18, "kHyp="},
    {"Edit_kHyp", "param", "GroupBoxHyperGeo", 433, 24, 49, 26, "3"},
    {"LabelHypergeoVertErg", "label", "GroupBoxHyperGeo", 16, 68, 79, 18, "Phypgeo = "},
    {"Edit_HypergeoErg", "readout", "GroupBoxHyperGeo", 104, 65, 185, 26, ""},
    {"Panel2", "panel", "GroupBoxHyperGeo", 328, 65, 73, 25, "P(X<=k) ="},
    {"Edit_HypoFMNnkErg", "readout", "GroupBoxHyperGeo", 416, 65, 185, 26, ""},
    // Poisson
    {"LabelLambdaPoisson", "label", "GroupBoxPoissonVert", 44, 26, 25, 20, "l =", "Symbol", 16},
    {"Edit_MuePoisson", "param", "GroupBoxPoissonVert", 80, 24, 49, 26, "4"},
    {"Panel1", "panel", "GroupBoxPoissonVert", 233, 24, 27, 25, "k ="},
    {"Edit_kPoisson", "param", "GroupBoxPoissonVert", 264, 24, 49, 26, "8"},
    {"Label1", "label", "GroupBoxPoissonVert", 376, 26, 50, 20, " m = l ", "Symbol", 16},
    {"Label4", "label", "GroupBoxPoissonVert", 404, 26, 5, 20, "", "Symbol", 16},
    {"Label5", "label", "GroupBoxPoissonVert", 552, 26, 16, 20, "s ", "Symbol", 16},
    {"Panel7", "panel", "GroupBoxPoissonVert", 566, 24, 30, 25, "² = ", "Arial", 16},
    {"Label6", "label", "GroupBoxPoissonVert", 596, 26, 15, 20, "l ", "Symbol", 16},
    {"LabelPoissonVertErg", "label", "GroupBoxPoissonVert", 32, 68, 65, 18, "Ppoiss = "},
    {"Edit_PoissonErg", "readout", "GroupBoxPoissonVert", 104, 65, 185, 26, ""},
    {"Panel3", "panel", "GroupBoxPoissonVert", 328, 65, 73, 25, "P(X<=k) ="},
    {"Edit_PoissFmuekErg", "readout", "GroupBoxPoissonVert", 416, 65, 185, 26, ""},
    // Geometric
    {"PanelpGeoVert", "panel", "GroupBoxGeometrischeV", 121, 24, 27, 25, "p ="},
    {"Edit_p_GeoVert", "param", "GroupBoxGeometrischeV", 152, 24, 57, 26, "0,03"},
    {"PanelkGeoVert", "panel", "GroupBoxGeometrischeV", 233, 24, 27, 25, "k ="},
    {"Edit_k_GeoVert", "param", "GroupBoxGeometrischeV", 264, 24, 49, 26, "35"},
    {"LabelGeomVertErg", "label", "GroupBoxGeometrischeV", 24, 68, 50, 18, "Pgeo ="},
    {"Edit_GeometrErg", "readout", "GroupBoxGeometrischeV", 104, 65, 185, 26, ""},
    {"Panel4", "panel", "GroupBoxGeometrischeV", 328, 65, 73, 25, "P(X<=k) ="},
    {"Edit_GeoFpkErg", "readout", "GroupBoxGeometrischeV", 416, 65, 185, 26, ""},
    // Normal
    {"LabelNormalVertErg", "label", "GroupBoxNormalVert", 8, 28, 25, 18, "x = "},
    {"Edit_xNormalVert", "param", "GroupBoxNormalVert", 58, 24, 63, 26, "1,5"},
    {"LabelMueNormalV", "label", "GroupBoxNormalVert", 144, 26, 25, 20, "m =", "Symbol", 16},
    {"Edit_MueNormalVert", "param", "GroupBoxNormalVert", 176, 24, 57, 26, "0,7"},
    {"LabelSigmNormalV", "label", "GroupBoxNormalVert", 264, 26, 26, 20, "s =", "Symbol", 16},
    {"Edit_SigmNormalVert", "param", "GroupBoxNormalVert", 296, 24, 57, 26, "2,5"},
    {"PanelkleinPhiNormalV", "panel", "GroupBoxNormalVert", 13, 60, 23, 25, "j", "Symbol", 19},
    {"Label2", "label", "GroupBoxNormalVert", 35, 68, 35, 18, "(x) = "},
    {"Edit_NormalvertErg", "readout", "GroupBoxNormalVert", 70, 65, 185, 26, ""},
    {"PanelPhiNormalV", "panel", "GroupBoxNormalVert", 280, 64, 25, 26, "F", "Symbol", 19},
    {"Panel6", "panel", "GroupBoxNormalVert", 305, 65, 104, 25, "(x) = P(X<=x) ="},
    {"Edit_PhiNormalVErg", "readout", "GroupBoxNormalVert", 416, 65, 185, 26, ""},
    // Exponential
    {"LabellLambdaExp", "label", "GroupBoxExponentialVert", 44, 26, 25, 20, "l =", "Symbol", 16},
    {"Edit_LambdaExpoVert", "param", "GroupBoxExponentialVert", 82, 24, 49, 26, "0,02"},
    {"PanelxExpVert", "panel", "GroupBoxExponentialVert", 177, 24, 27, 25, "x ="},
    {"Edit_xExpoVert", "param", "GroupBoxExponentialVert", 210, 24, 63, 26, "20"},
    {"Label1ExponentialVertErg", "label", "GroupBoxExponentialVert", 40, 68, 53, 18, "Pexp = "},
    {"Edit_ExponentialErg", "readout", "GroupBoxExponentialVert", 96, 65, 185, 26, ""},
    {"Panel5", "panel", "GroupBoxExponentialVert", 328, 65, 73, 25, "P(X<=x) ="},
    {"Edit_ExpoFxLambdaErg", "readout", "GroupBoxExponentialVert", 400, 65, 185, 26, ""},
};

inline const std::vector<std::string> kTabSequence = {
    "Btn_Berechne_Verteilungen",
    "Edit_n_BinVert",
    "Edit_p_BinVert",
    "Edit_k_BinVert",
    "Edit_mue_BinVert",
    "Edit_sigma_BinVert",
    "Edit_BinBnpkErg",
    "Edit_BinFnpkErg",
    "Edit_NGross_Hyp",
    "Edit_M_Hyp",
    "Edit_nHyp",
    "Edit_kHyp",
    "Edit_HypergeoErg",
    "Edit_HypoFMNnkErg",
    "Edit_MuePoisson",
    "Edit_kPoisson",
    "Edit_PoissonErg",
    "Edit_PoissFmuekErg",
    "Edit_p_GeoVert",
    "Edit_k_GeoVert",
    "Edit_GeometrErg",
    "Edit_GeoFpkErg",
    "Edit_xNormalVert",
    "Edit_MueNormalVert",
    "Edit_SigmNormalVert",
    "Edit_NormalvertErg",
    "Edit_PhiNormalVErg",
    "Edit_LambdaExpoVert",
    "Edit_xExpoVert",
    "Edit_ExponentialErg",
    "Edit_ExpoFxLambdaErg",
};

// What a caption in the Symbol face shows where the face's Greek is drawn:
// m, s, l, j and F as mu, sigma, lambda, phi and Phi, the rest as it is.
inline std::string ShownInGreek(const std::string& symbolText)
{
    std::string shown;
    for (const char c : symbolText) {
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
                shown += "φ";
                break;
            case 'F':
                shown += "Φ";
                break;
            default:
                shown += c;
        }
    }
    return shown;
}

}  // namespace kalmira::test
