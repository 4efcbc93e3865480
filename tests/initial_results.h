// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results of one run over the window's initial texts, as each front-end
// writes them: the tests of the run, the command line and the window expect
// these. The values were checked against MPFR at 256 bits (the accuracy
// tests hold the exact values of the same parameters) and are the texts the
// program has always shown for them; checked again with mpmath at 60 digits
// at the extended inputs, to the same texts. The mean is 20 * 0,7 = 14 and
// the deviation sqrt(4,2) = 2,0493901531919... by hand.

#include <string>
#include <vector>

namespace kalmira::test {

inline const std::vector<std::string> kInitialResults = {
    "Edit_mue_BinVert=14",
    "Edit_sigma_BinVert=2,0493902",
    "Edit_BinBnpkErg=0,0038592819309",
    "Edit_BinFnpkErg=0,00513816153512",
    "Edit_HypergeoErg=0,364080877494",
    "Edit_HypoFMNnkErg=0,674051803885",
    "Edit_PoissonErg=0,0297701813049",
    "Edit_PoissFmuekErg=0,978636565512",
    "Edit_GeometrErg=0,0106502602362",
    "Edit_GeoFpkErg=0,655641585696",
    "Edit_NormalvertErg=0,151612210461",
    "Edit_PhiNormalVErg=0,625515834723",
    "Edit_ExponentialErg=0,0134064009207",
    "Edit_ExpoFxLambdaErg=0,329679953964",
};

// The same as kalmira-calc prints them, one line each.
inline std::string InitialTranscript()
{
    std::string lines;
    for (const std::string& result : kInitialResults) lines += result + "\n";
    return lines;
}

}  // namespace kalmira::test
