// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sixteen parameter fields by the kind of number each takes, written out
// once for the tests of both windows (Qt and Win32), apart from the table of
// fields (run/fields.h) the windows are built from and that these tests check.
// The kinds are those of the fields' key filters and checks: a count, a
// positive real (p, λ, σ, x of the exponential) or a real with a sign (x and μ
// of the normal).

namespace kalmira::test {

enum class NumberKind { Count, PositiveReal, SignedReal };

struct ParameterFieldKind {
    const char* name;
    NumberKind kind;
};

inline constexpr ParameterFieldKind kParameterFieldKinds[] = {
    {"Edit_n_BinVert", NumberKind::Count},
    {"Edit_p_BinVert", NumberKind::PositiveReal},
    {"Edit_k_BinVert", NumberKind::Count},
    {"Edit_NGross_Hyp", NumberKind::Count},
    {"Edit_M_Hyp", NumberKind::Count},
    {"Edit_nHyp", NumberKind::Count},
    {"Edit_kHyp", NumberKind::Count},
    {"Edit_MuePoisson", NumberKind::PositiveReal},
    {"Edit_kPoisson", NumberKind::Count},
    {"Edit_p_GeoVert", NumberKind::PositiveReal},
    {"Edit_k_GeoVert", NumberKind::Count},
    {"Edit_xNormalVert", NumberKind::SignedReal},
    {"Edit_MueNormalVert", NumberKind::SignedReal},
    {"Edit_SigmNormalVert", NumberKind::PositiveReal},
    {"Edit_LambdaExpoVert", NumberKind::PositiveReal},
    {"Edit_xExpoVert", NumberKind::PositiveReal},
};

// What typing "-1.5x" into an empty field leaves: a count takes the digits
// only; a positive real the digits and the point, which becomes the decimal
// comma; a real with a sign the minus as well.
inline const char* WhatTypingLeaves(NumberKind kind)
{
    switch (kind) {
        case NumberKind::Count:
            return "15";
        case NumberKind::PositiveReal:
            return "1,5";
        case NumberKind::SignedReal:
            break;
    }
    return "-1,5";
}

// Whether the field's check refuses "1,5" when it is left: a count does (at
// its second character, the comma), a real does not.
inline bool RefusesOneFive(NumberKind kind)
{
    return kind == NumberKind::Count;
}

}  // namespace kalmira::test
