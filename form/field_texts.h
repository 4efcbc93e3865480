// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main window says about its fields beyond the captions beside them:
// each field's name as a reader writes it, the tooltip of each parameter
// field (what it is and the values it takes), and the lines "Ergebnisse
// kopieren" puts on the clipboard. One table for every front end. Texts are
// UTF-8.

#include <string>
#include <string_view>
#include <vector>

#include "run/fields.h"

namespace kalmira {

// The field's name as the user reads it beside the field: "n", "λ", "nHyp",
// "Erwartungswert μ", "P(X ≤ k)".
std::string_view FieldCaption(Field field);

// A parameter field's tooltip, its name, what it means and its range:
// "n: Anzahl der Versuche, 0 bis 2147483647". Empty for a read-out.
std::string ToolTipOf(Field field);

// What "Ergebnisse kopieren" copies: for each distribution, in the window's
// order, a line with its name, then a line per field (its parameters, then
// its results) with the field's name and its text as the window shows it,
// separated by a tab, and an empty line between the distributions. So they
// paste into a spreadsheet as two columns, or into a worksheet as a list.
// The lines have no line ends; each window joins them with its own.
std::vector<std::string> ResultLines(const FieldTexts& fields);

}  // namespace kalmira
