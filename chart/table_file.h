// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a file of the companion says about itself: the first line of a table
// (CSV or copied) naming the distribution and its parameters, and the name
// a save dialog suggests for a table or a chart of them. The number texts
// are written at the thread's decimal separator, as the fields show them.

#include <string>
#include <string_view>

#include "questions/questions.h"

namespace kalmira {

// The distribution's name and its parameters, "; " between them, UTF-8:
// "Binomialverteilung; n = 20; p = 0,7". Read by a spreadsheet as one cell
// each, above the table's header row.
std::string TableHeading(const questions::Parameters& parameters);

// A file name of plain letters for the parameters, with `extension`
// ("csv", "svg", "png"): "binomial-n20-p0,7.csv", "normal-mu0-sigma1.svg".
std::string SuggestedFileName(const questions::Parameters& parameters, std::string_view extension);

// `path` as it is when its name already ends in "." and `extension`
// (letters in either case), otherwise with that ending appended:
// "tabelle" becomes "tabelle.csv", "p0.7" "p0.7.csv", "a.CSV" stays.
std::string WithExtension(const std::string& path, std::string_view extension);

}  // namespace kalmira
