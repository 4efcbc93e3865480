// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of a value that is known within a proven bound (bounded::Value)
// or exactly, rounded once from the exact value to the 12 significant
// digits every probability text shows: the text ReellAlsText(x, 12, 11)
// would give if it rounded the exact x itself. ReellAlsText rounds an
// extended to 18 digits first and those to 12, so an exact value a little
// below a tie (0.123456789012499999999...) can come out a unit too high;
// here the digits are decided against the tie point with exact integers.
// Ties go away from zero, as in every text; below the smallest normal
// extended the text is "0", as ReellAlsText writes such values.
//
// Table of contents (accurate_text.cpp, in this order):
//  1. The 12 digits and the decimal exponent of an exact rational.
//  2. The text of an exact value.
//  3. The text of a value within its bound: that of both ends of the
//     bound, where they have the same; open where a tie point of the text
//     lies within the bound.

#include <optional>
#include <string>

#include "bounded/natural.h"
#include "bounded/wide.h"
#include "x87/extended.h"

namespace kalmira {

struct AccurateText {
    std::string text;  // in the form of ReellAlsText(value, 12, 11)
    extended value;    // an extended whose ReellAlsText(value, 12, 11) is text
};

// The text of the exact value numerator / denominator (denominator > 0);
// nullopt only above the largest extended (which no text of the program
// reaches).
std::optional<AccurateText> ExactText(const bounded::Natural& numerator, const bounded::Natural& denominator);
// The same for an exact binary value.
std::optional<AccurateText> ExactText(const bounded::Wide& exact);

// The text of every value within v's bound, where they all have the same:
// nullopt where the bound holds a tie point of the 12-digit text (or reaches
// across the smallest normal extended, or beyond the largest), where only a
// sharper value or an exact one can tell. A bound of 0 is an exact value.
std::optional<AccurateText> CorrectlyRoundedText(const bounded::Value& v);

}  // namespace kalmira
